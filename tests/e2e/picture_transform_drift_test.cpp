// World transforms set and undone hundreds of times leave shapes where they
// belong: judged by pixels against cairo drawing the last transform alone,
// and by the content itself, whose "cm" lines multiply out to that
// transform and are never singular. The matrices churned have terms that
// six decimals cannot hold (a scale of 0.0012345678 is written 0.001235),
// so any undoing of the floats instead of the text drifts by some 0.035 %
// a round.
#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/picture_render.h"

namespace {

using namespace picture_test;
using zq::host::EmfBuilder;
using zq::host::Xform;
namespace emr = ::emr;

constexpr uint32_t kIdentity = 1, kLeft = 2, kRight = 3;
constexpr int kRounds = 400;

// Small, shifted and hard to write; its inverse in floats.
constexpr Xform kSmall{0.0012345678f, 0, 0, 0.0012345678f, 123.4567f, 89.0123f};
constexpr Xform kLarge{1 / 0.0012345678f, 0, 0, 1 / 0.0012345678f, -123.4567f / 0.0012345678f,
                       -89.0123f / 0.0012345678f};
constexpr Xform kTurn{0.3333333f, 0.7777777f, -0.7777777f, 0.3333333f, 17.25f, 23.75f};

struct DriftCase {
  const char* name;
  std::function<void(EmfBuilder&)> round;  // one round; the last leaves the identity
};
// ctest lists the case by its name.
void PrintTo(const DriftCase& c, std::ostream* out) { *out << c.name; }

// The transform of every "cm" line multiplied out (PDF order: a line's
// matrix applies before those in force), with q and Q; and whether a line
// had no inverse.
struct ContentMatrices {
  std::array<double, 6> inForce{1, 0, 0, 1, 0, 0};
  bool singular = false;
};

ContentMatrices MultiplyOut(const std::string& content) {
  ContentMatrices out;
  std::vector<std::array<double, 6>> saved;
  std::vector<double> operands;
  std::istringstream tokens(content);
  for (std::string token; tokens >> token;) {
    if (token == "q") {
      saved.push_back(out.inForce);
    } else if (token == "Q") {
      if (!saved.empty()) out.inForce = saved.back(), saved.pop_back();
    } else if (token == "cm" && operands.size() >= 6) {
      const double* m = operands.data() + operands.size() - 6;
      if (m[0] * m[3] - m[1] * m[2] == 0) out.singular = true;
      const auto& b = out.inForce;
      out.inForce = {m[0] * b[0] + m[1] * b[2],        m[0] * b[1] + m[1] * b[3],        m[2] * b[0] + m[3] * b[2],
                     m[2] * b[1] + m[3] * b[3],        m[4] * b[0] + m[5] * b[2] + b[4], m[4] * b[1] + m[5] * b[3] + b[5]};
    }
    if (!token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '.'))
      operands.push_back(std::stod(token));
    else
      operands.clear();
  }
  return out;
}

class PictureTransformDrift : public testing::TestWithParam<DriftCase> {};

TEST_P(PictureTransformDrift, LeavesShapesWhereTheyBelong) {
  const float c = std::cos(static_cast<float>(M_PI / 6)), s = std::sin(static_cast<float>(M_PI / 6));
  const Xform last{c, s, -s, c, 2000, 400};
  const auto draw = [&](EmfBuilder& e) {
    e.CreateBrush(1, 0, 0x0000FF).SelectObject(1).SelectStockObject(8);
    for (int i = 0; i < kRounds; ++i) GetParam().round(e);
    // At the identity again (edges inside pixels, so that no renderer
    // snaps them by a whole pixel), then under the last transform.
    zq::host::BoxRecord(e, emr::kRectangle, {210, 3010, 1010, 3810});
    zq::host::SetWorldTransformRecord(e, last);
    zq::host::BoxRecord(e, emr::kRectangle, {0, 0, 1200, 800});
  };
  const ExportedPictures exported = ExportPicture(kWholePage, draw, std::string("picture_drift_") + GetParam().name);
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
    Picture, PictureTransformDrift,
    testing::Values(DriftCase{"SetThenIdentity",
                              [](EmfBuilder& e) {
                                zq::host::SetWorldTransformRecord(e, kSmall);
                                zq::host::ModifyWorldTransformRecord(e, Xform{}, kIdentity);
                              }},
                    DriftCase{"SetOverSet",
                              [](EmfBuilder& e) {
                                zq::host::SetWorldTransformRecord(e, kSmall);
                                zq::host::SetWorldTransformRecord(e, kTurn);
                                zq::host::SetWorldTransformRecord(e, Xform{});
                              }},
                    DriftCase{"LeftMultipliedAndBack",
                              [](EmfBuilder& e) {
                                zq::host::ModifyWorldTransformRecord(e, kSmall, kLeft);
                                zq::host::ModifyWorldTransformRecord(e, kLarge, kLeft);
                                zq::host::ModifyWorldTransformRecord(e, Xform{}, kIdentity);
                              }},
                    DriftCase{"RightMultipliedAndBack",
                              [](EmfBuilder& e) {
                                zq::host::ModifyWorldTransformRecord(e, kTurn, kRight);
                                zq::host::ModifyWorldTransformRecord(e, kSmall, kRight);
                                zq::host::ModifyWorldTransformRecord(e, Xform{}, kIdentity);
                              }}),
    [](const testing::TestParamInfo<DriftCase>& c) { return c.param.name; });

}  // namespace
