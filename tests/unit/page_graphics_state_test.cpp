// The drawing state: its initial values, the state records, and the
// mapping from logical to device positions.
#include <gtest/gtest.h>

#include <limits>

#include "platform/gdi.h"
#include "tests/unit/page_player.h"

namespace {

using zq::host::EmfBuilder;

TEST(PageGraphicsState, InitialValues) {
  GraphicsState state;
  state.textAlign = 0;
  state.Init();
  EXPECT_EQ(state.textColour, GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(state.backgroundColour, kNoColour);
  EXPECT_EQ(state.textAlign, 24u);
  EXPECT_EQ(state.backgroundMode, 1u);
  EXPECT_TRUE(state.IsIdentityMapping());
  EXPECT_EQ(state.exclusion, TwipsRect());
}

TEST(PageGraphicsState, StateRecordsAndTheIdentityMapping) {
  EmfBuilder emf;
  emf.SetTextColor(0x112233).SetBkColor(0x445566).SetBkMode(2).SetTextAlign(6);
  emf.PageStart(0, 0, 2000, 2000);
  emf.SetMapMode(8).SetWindowOrg(1, 2).SetWindowExt(3, 4).SetViewportOrg(5, 6).SetViewportExt(7, 8);
  PagePlayer player(emf);
  player.PlayAll();
  const GraphicsState& s = player.engine().state;
  EXPECT_EQ(s.textColour, 0x112233u);
  EXPECT_EQ(s.backgroundColour, 0x445566u);
  EXPECT_EQ(s.backgroundMode, 2u);
  EXPECT_EQ(s.textAlign, 6u);
  EXPECT_EQ(s.mapMode, 8u);
  EXPECT_EQ(s.windowOrigin[1], 2);
  EXPECT_EQ(s.windowExtent[0], 3);
  EXPECT_EQ(s.viewportOrigin[0], 5);
  EXPECT_EQ(s.viewportExtent[1], 8);
  EXPECT_FALSE(player.e().IsIdentityMapping());

  EmfBuilder plain;
  plain.SetTextColor(1);
  PagePlayer noPage(plain);
  noPage.PlayAll();
  EXPECT_TRUE(noPage.engine().state.IsIdentityMapping());
  EXPECT_FALSE(noPage.e().IsIdentityMapping());  // no page is open
}

TEST(PageGraphicsState, Mapping) {
  GraphicsState s;
  s.Init();
  s.windowOrigin[0] = 100;
  s.viewportOrigin[0] = 10;
  s.windowExtent[0] = 1440;
  s.viewportExtent[0] = 96;
  EXPECT_EQ(s.MapPosition(0, 1540), 10 + 96);
  EXPECT_EQ(s.MapPosition(0, -1354), -86);  // 10 - 96.9, truncated toward zero
  EXPECT_EQ(s.MapLength(0, 1440), 96);
  EXPECT_EQ(s.MapLength(0, 7), 0);     // 0.47 rounds down
  EXPECT_EQ(s.MapLength(0, 8), 1);     // 0.53 rounds up
  EXPECT_EQ(s.MapLength(0, -8), -1);   // half away from zero on both sides

  // Products beyond 32 bits are computed in full.
  const int32_t max = std::numeric_limits<int32_t>::max();
  s.windowOrigin[1] = -max;
  s.windowExtent[1] = max;
  s.viewportExtent[1] = 2;
  EXPECT_EQ(s.MapPosition(1, 0), 2);
  EXPECT_EQ(s.MapLength(1, max), 2);
  // Results that leave 32 bits, and a zero window extent, give nothing.
  s.windowExtent[1] = 1;
  EXPECT_EQ(s.MapPosition(1, max), std::nullopt);
  EXPECT_EQ(s.MapLength(1, max), std::nullopt);
  s.windowExtent[1] = 0;
  EXPECT_EQ(s.MapPosition(1, 5), std::nullopt);
  EXPECT_EQ(s.MapLength(1, 5), std::nullopt);
}

}  // namespace
