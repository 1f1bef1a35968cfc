// The checks shaping makes before it trusts the shaping services: the
// cluster map, and the character sets that decide the joining classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fonts/complex_shaping.h"

namespace {

struct MapCase {
  std::string label;
  std::vector<WORD> map;
  uint32_t glyphs;
  bool rightToLeft;
  bool usable;
};

class ClusterMaps : public ::testing::TestWithParam<MapCase> {};

TEST_P(ClusterMaps, AreTrustedOnlyInReadingOrderAndInsideTheGlyphs) {
  const MapCase& c = GetParam();
  EXPECT_EQ(IsClusterMapUsable(c.map.data(), static_cast<uint32_t>(c.map.size()), c.glyphs, c.rightToLeft), c.usable);
}

INSTANTIATE_TEST_SUITE_P(
    Maps, ClusterMaps,
    ::testing::Values(MapCase{"LeftToRight", {0, 1, 1, 3}, 4, false, true},
                      MapCase{"RightToLeft", {3, 2, 2, 0}, 4, true, true},
                      MapCase{"LeftToRightGoingBack", {0, 2, 1, 3}, 4, false, false},
                      MapCase{"RightToLeftGoingForward", {3, 1, 2, 0}, 4, true, false},
                      MapCase{"RightToLeftReadAsLeftToRight", {3, 2, 1, 0}, 4, false, false},
                      MapCase{"PastTheGlyphs", {0, 1, 4}, 4, false, false},
                      MapCase{"PastTheGlyphsRightToLeft", {5, 1, 0}, 5, true, false},
                      MapCase{"NoGlyphs", {0}, 0, false, false}),
    [](const auto& param) { return param.param.label; });

TEST(RtlCharsets, FollowTheSevenRanges) {
  const std::vector<std::pair<char16_t, uint8_t>> cases = {
      {0x058F, 0},   {0x0590, 177}, {0x05FF, 177}, {0x0600, 178}, {0x077F, 178}, {0x0780, 0},
      {0x08A0, 178}, {0x08FF, 178}, {0xFB1C, 0},   {0xFB1D, 177}, {0xFB4F, 177}, {0xFB50, 178},
      {0xFDCF, 178}, {0xFDD0, 0},   {0xFDF0, 178}, {0xFE70, 178}, {0xFEFE, 178}, {0xFEFF, 0},
      {u'A', 0},
  };
  for (const auto& [unit, charset] : cases) EXPECT_EQ(GetRtlCharset(unit), charset) << std::hex << static_cast<int>(unit);
}

}  // namespace
