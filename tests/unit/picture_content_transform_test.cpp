// The transform a picture's "cm" lines set, tracked from their text.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>

#include "picture/content_transform.h"

namespace {

struct WritableCase {
  const char* name;
  PictureMatrix matrix;
  bool writable;
};
// ctest lists the case by its name.
void PrintTo(const WritableCase& c, std::ostream* out) { *out << c.name; }

class ContentTransformWritable : public testing::TestWithParam<WritableCase> {};

TEST_P(ContentTransformWritable, OnlyWhatCanBeWrittenAndUndone) {
  const WritableCase& c = GetParam();
  // What cannot be written or undone is not written, and the transform in
  // force stays; the same in front of the one in force.
  for (const bool prepend : {false, true}) {
    ContentTransform transform;
    std::string content;
    EXPECT_EQ(prepend ? transform.Prepend(content, c.matrix) : transform.Replace(content, c.matrix), c.writable);
    if (c.writable) continue;
    EXPECT_EQ(content, "");
    EXPECT_EQ(transform.in_force(), (ContentTransform::Affine{1, 0, 0, 1, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Picture, ContentTransformWritable,
    testing::Values(WritableCase{"Identity", {}, true}, WritableCase{"SmallScale", {1e-5f, 0, 0, 1e-5f, 0, 0}, true},
                    WritableCase{"LargeScale", {1e5f, 0, 0, 1e5f, 0, 0}, true},
                    // Written as zeros.
                    WritableCase{"BelowTheDigits", {4e-7f, 0, 0, 4e-7f, 0, 0}, false},
                    WritableCase{"TurnBelowTheDigits", {0, 4e-7f, -4e-7f, 0, 20, 0}, false},
                    // Its undoing would be written as zeros.
                    WritableCase{"UndoBelowTheDigits", {1e7f, 0, 0, 1e7f, 0, 0}, false},
                    WritableCase{"Singular", {1, 2, 2, 4, 0, 0}, false},
                    WritableCase{"NotFinite", {1, 0, 0, 1, std::numeric_limits<float>::infinity(), 0}, false}),
    [](const testing::TestParamInfo<WritableCase>& c) { return c.param.name; });

TEST(ContentTransform, UndoesWhatTheTextSet) {
  // 0.0012345678 is written 0.001235: the undo is of that, 1 / 0.001235.
  ContentTransform transform;
  std::string content;
  ASSERT_TRUE(transform.Replace(content, {0.0012345678f, 0, 0, 0.0012345678f, 0, 0}));
  ASSERT_TRUE(transform.Reset(content));
  EXPECT_EQ(content,
            "1.000000 -0.000000 -0.000000 1.000000 0.000000 0.000000 cm\n"
            "0.001235 0.000000 0.000000 0.001235 0.000000 0.000000 cm\n"
            "809.716614 -0.000000 -0.000000 809.716614 0.000000 0.000000 cm\n");
  EXPECT_NEAR(transform.in_force()[0], 1, 1e-7);
  EXPECT_NEAR(transform.in_force()[3], 1, 1e-7);
}

TEST(ContentTransform, PrependsInPdfOrder) {
  ContentTransform transform;
  std::string content;
  ASSERT_TRUE(transform.Replace(content, {2, 0, 0, 2, 200, 0}));  // 10 points across
  ASSERT_TRUE(transform.Prepend(content, {1, 0, 0, 1, 0, 100}));  // then 5 points down, before it
  EXPECT_EQ(transform.in_force(), (ContentTransform::Affine{2, 0, 0, 2, 10, 10}));
}

}  // namespace
