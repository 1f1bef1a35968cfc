// EMF+ world transforms set, multiplied, saved and undone hundreds of times
// leave shapes where they belong: judged by pixels against cairo drawing
// the last transform alone, and by the content itself, whose "cm" lines
// multiply out to that transform and are never singular. The matrices
// churned have terms that six decimals cannot hold (a scale of
// 0.0012345678 is written 0.001235), so any undoing of the floats instead
// of the text drifts by some 0.035 % a round; and some are written as
// zeros (a scale of 4e-7), which must be skipped, never written.
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/content_matrices.h"
#include "tests/e2e/picture_render.h"
#include "tests/support/emfplus_bytes.h"

namespace {

using namespace picture_test;
using Bytes = std::vector<uint8_t>;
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

// The records of a picture, each round in an "EMF+" comment of its own.
class Records {
 public:
  Records& Add(uint16_t type, uint16_t flags, const Data& data = {}) {
    const Bytes record = zq::test::EmfPlusRecordBytes(type, flags, data);
    bytes_.insert(bytes_.end(), record.begin(), record.end());
    return *this;
  }
  Records& Set(const Matrix& m) { return Add(kSet, 0, Of(m)); }
  Records& Reset() { return Add(kReset, 0); }
  Records& Multiply(const Matrix& m, uint16_t flags = 0) { return Add(kMultiply, flags, Of(m)); }
  Records& Fill(uint32_t argb, float x, float y, float w, float h) {
    return Add(kFillRects, 0x8000, Data().U32(argb).U32(1).Rect(x, y, w, h));
  }
  void Comment(zq::host::EmfBuilder& emf) {
    Bytes data = {'E', 'M', 'F', '+'};
    data.insert(data.end(), bytes_.begin(), bytes_.end());
    emf.GdiComment(data);
    bytes_.clear();
  }

 private:
  static Data Of(const Matrix& m) {
    Data d;
    for (float v : m) d.F(v);
    return d;
  }
  Bytes bytes_;
};

struct DriftCase {
  const char* name;
  std::function<void(Records&)> round;  // one round; it leaves the identity
};
// ctest lists the case by its name.
void PrintTo(const DriftCase& c, std::ostream* out) { *out << c.name; }

class EmfPlusTransformDrift : public testing::TestWithParam<DriftCase> {};

TEST_P(EmfPlusTransformDrift, LeavesShapesWhereTheyBelong) {
  const float c = std::cos(static_cast<float>(M_PI / 6)), s = std::sin(static_cast<float>(M_PI / 6));
  const Matrix last{c, s, -s, c, 2000, 400};
  const auto draw = [&](zq::host::EmfBuilder& emf) {
    Records records;
    records.Add(0x4001, 0, Data().U32(0xDBC01002).U32(0).U32(96).U32(96)).Comment(emf);
    for (int i = 0; i < kRounds; ++i) {
      GetParam().round(records);
      records.Comment(emf);
    }
    // At the identity again (edges inside pixels, so that no renderer
    // snaps them by a whole pixel), then under the last transform.
    records.Fill(0xFFFF0000, 210, 3010, 800, 800).Set(last).Fill(0xFFFF0000, 0, 0, 1200, 800).Comment(emf);
  };
  const ExportedPictures exported = ExportPicture(kWholePage, draw, std::string("emfplus_drift_") + GetParam().name);
  ASSERT_EQ(exported.forms.size(), 1u);

  const ContentMatrices written = MultiplyOut(Drawing(exported.forms[0].content));
  EXPECT_FALSE(written.singular);
  const std::array<double, 6> expected{c, s, -s, c, 100, 20};  // the translation in points
  // What one change may be off by: the last digit of a linear term, and
  // that times the translation; drifting would be thousands of times more.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(written.inForce[i], expected[i], i < 4 ? 2e-6 : 1e-4) << "term " << i;

  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_rectangle(cr, 10.5, 150.5, 40, 40);
  cairo_fill(cr);
  cairo_matrix_t m;
  cairo_matrix_init(&m, c, s, -s, c, 100, 20);
  cairo_transform(cr, &m);
  cairo_rectangle(cr, 0, 0, 60, 40);
  cairo_fill(cr);
  // A transform a ten-millionth off the axes is shaded, not snapped to
  // whole pixels, by the renderer: edge pixels may differ by that much.
  ExpectLooksLike(exported, reference, 100, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Picture, EmfPlusTransformDrift,
    testing::Values(DriftCase{"SetThenReset", [](Records& r) { r.Set(kSmall).Reset(); }},
                    DriftCase{"SetOverSet", [](Records& r) { r.Set(kSmall).Set(kTurn).Set(Matrix{1, 0, 0, 1, 0, 0}); }},
                    DriftCase{"MultipliedBeforeAndBack", [](Records& r) { r.Multiply(kSmall).Multiply(kLarge).Reset(); }},
                    DriftCase{"MultipliedAfterAndBack",
                              [](Records& r) { r.Multiply(kTurn, kAfter).Multiply(kSmall, kAfter).Reset(); }},
                    DriftCase{"TranslatedScaledRotated",
                              [](Records& r) {
                                r.Add(kTranslate, 0, Data().F(123.4567f).F(89.0123f))
                                    .Add(kScale, kAfter, Data().F(0.0012345678f).F(0.0012345678f))
                                    .Add(kRotate, 0, Data().F(33.3f))
                                    .Add(kTranslate, kAfter, Data().F(-17.25f).F(23.75f))
                                    .Add(kScale, 0, Data().F(1 / 0.0012345678f).F(1 / 0.0012345678f))
                                    .Reset();
                              }},
                    // Restoring takes the content's transform back with the
                    // "Q": what is undone next is what it was at the save.
                    DriftCase{"SavedAndRestored",
                              [](Records& r) {
                                r.Set(kSmall)
                                    .Add(kSave, 0, Data().U32(0))
                                    .Multiply(kTurn, kAfter)
                                    .Add(kScale, 0, Data().F(0.0012345678f).F(3))
                                    .Add(kRestore, 0, Data().U32(0))
                                    .Reset();
                              }},
                    // Invertible in floats, but written as zeros, or undone
                    // by zeros: skipped, and the rest stays where it was.
                    DriftCase{"TooSmallToWrite", [](Records& r) {
                                r.Set(kSmall)
                                    .Add(kScale, 0, Data().F(4e-7f).F(4e-7f))
                                    .Add(kScale, kAfter, Data().F(4e-7f).F(4e-7f))
                                    .Multiply(Matrix{0, 4e-7f, -4e-7f, 0, 20, 0}, kAfter)
                                    .Set(Matrix{4e-7f, 0, 0, 4e-7f, 0, 0})
                                    .Set(Matrix{1e7f, 0, 0, 1e7f, 0, 0})
                                    .Reset();
                              }}),
    [](const testing::TestParamInfo<DriftCase>& c) { return c.param.name; });

}  // namespace
