// World transforms set and undone hundreds of times leave shapes where they
// belong: judged by pixels against cairo drawing the last transform alone,
// and by the content itself, whose "cm" lines multiply out to that
// transform and are never singular. The matrices churned have terms that
// six decimals cannot hold (a scale of 0.0012345678 is written 0.001235),
// so any undoing of the floats instead of the text drifts by some 0.035 %
// a round.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <ostream>
#include <string>

#include "tests/e2e/transform_drift.h"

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

class PictureTransformDrift : public testing::TestWithParam<DriftCase> {};

TEST_P(PictureTransformDrift, LeavesShapesWhereTheyBelong) {
  const std::array<float, 6> t = LastTransform();
  const auto draw = [&](EmfBuilder& e) {
    e.CreateBrush(1, 0, 0x0000FF).SelectObject(1).SelectStockObject(8);
    for (int i = 0; i < kRounds; ++i) GetParam().round(e);
    zq::host::BoxRecord(e, emr::kRectangle, kAtTheIdentity);
    zq::host::SetWorldTransformRecord(e, Xform{t[0], t[1], t[2], t[3], t[4], t[5]});
    zq::host::BoxRecord(e, emr::kRectangle, kUnderTheLast);
  };
  ExpectShapesWhereTheyBelong(ExportPicture(kWholePage, draw, std::string("picture_drift_") + GetParam().name));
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
