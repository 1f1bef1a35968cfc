// EMF+ world transforms set, multiplied, saved and undone hundreds of times
// leave shapes where they belong: judged by pixels against cairo drawing
// the last transform alone, and by the content itself, whose "cm" lines
// multiply out to that transform and are never singular. The matrices
// churned have terms that six decimals cannot hold (a scale of
// 0.0012345678 is written 0.001235), so any undoing of the floats instead
// of the text drifts by some 0.035 % a round; and some are written as
// zeros (a scale of 4e-7), which must be skipped, never written.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/transform_drift.h"
#include "tests/support/emfplus_bytes.h"

namespace {

using namespace picture_test;
using Data = zq::test::EmfPlusData;

constexpr uint16_t kFillRects = 0x400A;
constexpr uint16_t kSave = 0x4025, kRestore = 0x4026;
constexpr uint16_t kSet = 0x402A, kReset = 0x402B, kMultiply = 0x402C, kTranslate = 0x402D, kScale = 0x402E,
                   kRotate = 0x402F;
constexpr uint16_t kAfter = 0x2000;  // applies after the transform in force
constexpr int kRounds = 400;

using Matrix = std::array<float, 6>;  // XFORM order, translation in twips

// Small, shifted and hard to write; its inverse in floats.
constexpr Matrix kSmall{0.0012345678f, 0, 0, 0.0012345678f, 123.4567f, 89.0123f};
constexpr Matrix kLarge{1 / 0.0012345678f, 0, 0, 1 / 0.0012345678f, -123.4567f / 0.0012345678f,
                        -89.0123f / 0.0012345678f};
constexpr Matrix kTurn{0.3333333f, 0.7777777f, -0.7777777f, 0.3333333f, 17.25f, 23.75f};

using Records = zq::test::EmfPlusRecords;

Data Of(const Matrix& m) {
  Data d;
  for (float v : m) d.F(v);
  return d;
}

void Comment(zq::host::EmfBuilder& emf, const Records& records) {
  emf.GdiComment(zq::test::EmfPlusComment(records.bytes()));
}

Data Fill(const RECT& r) {
  return Data().U32(0xFFFF0000).U32(1).Rect(static_cast<float>(r.left), static_cast<float>(r.top),
                                             static_cast<float>(r.right - r.left), static_cast<float>(r.bottom - r.top));
}

struct DriftCase {
  const char* name;
  std::function<void(Records&)> round;  // one round; it leaves the identity
};
// ctest lists the case by its name.
void PrintTo(const DriftCase& c, std::ostream* out) { *out << c.name; }

class EmfPlusTransformDrift : public testing::TestWithParam<DriftCase> {};

TEST_P(EmfPlusTransformDrift, LeavesShapesWhereTheyBelong) {
  const auto draw = [&](zq::host::EmfBuilder& emf) {
    Comment(emf, Records().Add(0x4001, 0, Data().U32(0xDBC01002).U32(0).U32(96).U32(96)));
    for (int i = 0; i < kRounds; ++i) {
      Records round;
      GetParam().round(round);
      Comment(emf, round);
    }
    Comment(emf, Records()
                     .Add(kFillRects, 0x8000, Fill(kAtTheIdentity))
                     .Add(kSet, 0, Of(LastTransform()))
                     .Add(kFillRects, 0x8000, Fill(kUnderTheLast)));
  };
  ExpectShapesWhereTheyBelong(ExportPicture(kWholePage, draw, std::string("emfplus_drift_") + GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(
    Picture, EmfPlusTransformDrift,
    testing::Values(DriftCase{"SetThenReset", [](Records& r) { r.Add(kSet, 0, Of(kSmall)).Add(kReset, 0); }},
                    DriftCase{"SetOverSet", [](Records& r) { r.Add(kSet, 0, Of(kSmall)).Add(kSet, 0, Of(kTurn)).Add(kSet, 0, Of(Matrix{1, 0, 0, 1, 0, 0})); }},
                    DriftCase{"MultipliedBeforeAndBack", [](Records& r) { r.Add(kMultiply, 0, Of(kSmall)).Add(kMultiply, 0, Of(kLarge)).Add(kReset, 0); }},
                    DriftCase{"MultipliedAfterAndBack",
                              [](Records& r) { r.Add(kMultiply, kAfter, Of(kTurn)).Add(kMultiply, kAfter, Of(kSmall)).Add(kReset, 0); }},
                    DriftCase{"TranslatedScaledRotated",
                              [](Records& r) {
                                r.Add(kTranslate, 0, Data().F(123.4567f).F(89.0123f))
                                    .Add(kScale, kAfter, Data().F(0.0012345678f).F(0.0012345678f))
                                    .Add(kRotate, 0, Data().F(33.3f))
                                    .Add(kTranslate, kAfter, Data().F(-17.25f).F(23.75f))
                                    .Add(kScale, 0, Data().F(1 / 0.0012345678f).F(1 / 0.0012345678f))
                                    .Add(kReset, 0);
                              }},
                    // Restoring takes the content's transform back with the
                    // "Q": what is undone next is what it was at the save.
                    DriftCase{"SavedAndRestored",
                              [](Records& r) {
                                r.Add(kSet, 0, Of(kSmall))
                                    .Add(kSave, 0, Data().U32(0))
                                    .Add(kMultiply, kAfter, Of(kTurn))
                                    .Add(kScale, 0, Data().F(0.0012345678f).F(3))
                                    .Add(kRestore, 0, Data().U32(0))
                                    .Add(kReset, 0);
                              }},
                    // Invertible in floats, but written as zeros, or undone
                    // by zeros: skipped, and the rest stays where it was.
                    DriftCase{"TooSmallToWrite", [](Records& r) {
                                r.Add(kSet, 0, Of(kSmall))
                                    .Add(kScale, 0, Data().F(4e-7f).F(4e-7f))
                                    .Add(kScale, kAfter, Data().F(4e-7f).F(4e-7f))
                                    .Add(kMultiply, kAfter, Of(Matrix{0, 4e-7f, -4e-7f, 0, 20, 0}))
                                    .Add(kSet, 0, Of(Matrix{4e-7f, 0, 0, 4e-7f, 0, 0}))
                                    .Add(kSet, 0, Of(Matrix{1e7f, 0, 0, 1e7f, 0, 0}))
                                    .Add(kReset, 0);
                              }}),
    [](const testing::TestParamInfo<DriftCase>& c) { return c.param.name; });

}  // namespace
