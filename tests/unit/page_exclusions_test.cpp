// Exclusion clipping: the clip each exclusion writes, the cutting of filled
// rectangles by the active holes, and how the levels close.
#include <gtest/gtest.h>

#include <vector>

#include "tests/unit/page_player.h"

namespace {

using zq::host::EmfBuilder;
namespace rop = zq::host::rop;

// The region mode that replaces the clip; used without a region, it removes the exclusions made
// since the last saved level.
constexpr uint32_t kRgnCopy = 5;

// Pieces are compared as a list, so their order counts as well as their edges.
struct CutCase {
  const char* name;
  TwipsRect hole;
  TwipsRect rect;
  std::vector<TwipsRect> pieces;
};

// What remains is described as strips beside the hole, and these overlap: for the hole in the
// middle, the left and right strips run the full height and so share the corners with those above
// and below. An all-zero hole means there is none. A hole that reaches over the top leaves no
// strip above it.
TEST(PageExclusions, CutsARectangleByTheCurrentHole) {
  const CutCase cases[] = {
      {"NoHole", {0, 0, 0, 0}, {0, 0, 100, 100}, {{0, 0, 100, 100}}},
      {"HoleOnTheRightHalf", {1000, 0, 3000, 2000}, {0, 0, 2000, 1000}, {{0, 0, 1000, 1000}}},
      {"InsideTheHole", {0, 0, 3000, 3000}, {100, 100, 200, 200}, {}},
      {"HoleBelowShortensIt", {0, 500, 3000, 3000}, {0, 0, 1000, 1000}, {{0, 0, 1000, 500}}},
      {"HoleInTheMiddle",
       {400, 400, 600, 600},
       {0, 0, 1000, 1000},
       {{0, 0, 1000, 400}, {0, 0, 400, 1000}, {600, 0, 1000, 1000}, {0, 600, 1000, 1000}}},
      {"HoleAcrossTheTop",
       {400, -100, 600, 300},
       {0, 0, 1000, 1000},
       {{0, 300, 1000, 1000}, {0, 0, 400, 1000}, {600, 0, 1000, 1000}}},
      {"HoleWhollyRight", {2000, 0, 3000, 3000}, {0, 0, 1000, 1000}, {{0, 0, 1000, 1000}}},
      // The host's rectangles are inclusive: one twip left over is nothing.
      {"OneTwipBelowTheHole", {0, 0, 1000, 1000}, {0, 0, 1000, 1001}, {}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.PageStart(0, 0, 4000, 4000);
    PagePlayer player(emf);
    player.PlayAll();
    // The hole is set in the state directly, so the cutting is tested apart from the clip that an
    // exclusion would write.
    player.engine().state.exclusion = c.hole;
    // The result is true when nothing is left to fill, which must agree with an empty list of
    // pieces.
    EXPECT_EQ(player.e().SubtractExclusions(c.rect), c.pieces.empty());
    EXPECT_EQ(player.engine().pieces, c.pieces);
  }
}

// When the second exclusion is made, the first hole is no longer the current one and is found only
// on the stack. Each of the first two rectangles lies in one hole, the third in neither.
TEST(PageExclusions, OlderHolesOnTheStackCutToo) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  emf.ExcludeClipRect({0, 0, 100, 100}).SaveDc().ExcludeClipRect({1000, 1000, 1100, 1100});
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_TRUE(player.e().SubtractExclusions({10, 10, 20, 20}));
  EXPECT_TRUE(player.e().SubtractExclusions({1010, 1010, 1020, 1020}));
  EXPECT_FALSE(player.e().SubtractExclusions({2000, 2000, 2100, 2100}));
}

TEST(PageExclusions, ManyHolesDoNotMultiplyThePiecesWithoutEnd) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  // 39 separate holes of 50 by 50 twips along the diagonal. Cutting every piece by every hole
  // could multiply the pieces at each step, hence the bound of 4096 below. Each exclusion also
  // adds a level to the stack.
  for (int i = 0; i < 39; ++i) emf.ExcludeClipRect({i * 100 + 10, i * 100 + 10, i * 100 + 60, i * 100 + 60});
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.engine().stack.size(), 39u);
  EXPECT_FALSE(player.e().SubtractExclusions({0, 0, 4000, 4000}));
  EXPECT_LE(player.engine().pieces.size(), 4096u);
  // Every hole still clips: the levels' own clip paths stay in force.
  EXPECT_TRUE(player.e().SubtractExclusions({20, 20, 50, 50}));
}

// The clip is the union of the strips left, above, right and below the hole. "W" uses the nonzero
// winding rule, which keeps the corners where strips overlap. In the first case 2000 twips are 100
// points, and the hole covers x 25 to 50 and y 50 to 75. A hole over the whole page opens a level
// but leaves no strip to clip to, and one outside the page opens no level at all.
TEST(PageExclusions, ExclusionWritesTheStripsAroundTheHole) {
  struct Case {
    const char* name;
    TwipsRect page;
    RECT hole;
    const char* drawn;
  } cases[] = {
      {"Middle", {0, 0, 2000, 2000}, {500, 500, 1000, 1000},
       "q\n0 0 25 100 re\n0 75 100 25 re\n50 0 50 100 re\n0 0 100 50 re\nW n\n"},
      {"WholePage", {0, 0, 2000, 2000}, {0, 0, 2000, 2000}, "q\n"},
      {"BelowThePage", {0, 0, 2000, 2000}, {0, 2100, 100, 2200}, ""},
      // With the page box's left edge at 1440 the strips are placed as the
      // fills are, from that edge.
      {"PageBoxNotAtZero", {1440, 0, 3440, 2000}, {2000, 500, 2500, 1000},
       "q\n-72 0 100 100 re\n-72 75 172 25 re\n53 0 47 100 re\n-72 0 172 50 re\nW n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.PageStart(c.page.left, c.page.top, c.page.right, c.page.bottom).ExcludeClipRect(c.hole);
    PagePlayer player(emf);
    player.PlayAll();
    EXPECT_EQ(player.Drawn(), c.drawn);
  }
}

TEST(PageExclusions, FillBesideAHoleOnAPageBoxNotAtZeroMeetsItsStrips) {
  EmfBuilder emf;
  emf.PageStart(1440, 0, 3440, 2000).ExcludeClipRect({2000, 500, 2500, 1000});
  emf.BitBlt({2000, 500, 2500, 1000}, rop::kBlackness);  // the hole itself: nothing
  emf.BitBlt({1440, 500, 2000, 1000}, rop::kBlackness);  // left of it: x from 0 to 28
  PagePlayer player(emf);
  player.PlayAll();
  const std::string drawn = player.Drawn();
  // The fill ends at x = 28, exactly where the left strip of the clip ends. If fills and strips
  // were measured from different edges, the clip would cut into the fill or leave a gap.
  EXPECT_EQ(drawn.substr(drawn.find("W n\n") + 4), "0 0 0 scn\n0 50 28 25 re\nf\n");
}

// A hole contained in the current one changes nothing, so it must add neither a clip nor a level
// that would later need its own "Q".
TEST(PageExclusions, HoleInsideTheLastOneWritesNothing) {
  EmfBuilder one;
  one.PageStart(0, 0, 2000, 2000).ExcludeClipRect({500, 500, 1000, 1000});
  EmfBuilder two;
  two.PageStart(0, 0, 2000, 2000).ExcludeClipRect({500, 500, 1000, 1000}).ExcludeClipRect({600, 600, 900, 900});
  PagePlayer first(one);
  first.PlayAll();
  PagePlayer second(two);
  second.PlayAll();
  EXPECT_EQ(second.Content(), first.Content());
  EXPECT_EQ(second.engine().stack.size(), 1u);
}

// The -2 counts saved levels only. The exclusion above them has its own "q", so three "Q" are
// needed to keep the stream balanced.
TEST(PageExclusions, RestoreOfTwoLevelsClosesTheExclusionOnTheWay) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).SaveDc().SaveDc().ExcludeClipRect({0, 0, 2000, 2000}).RestoreDc(-2);
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.Drawn(), "q\nq\nq\nQ\nQ\nQ\n");
  EXPECT_TRUE(player.engine().stack.empty());
}

TEST(PageExclusions, RegionResetStopsAtTheSavedLevel) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).SaveDc();
  emf.ExcludeClipRect({0, 0, 2000, 1000}).ExcludeClipRect({0, 1500, 2000, 2000}).SelectClipRegion(kRgnCopy);
  PagePlayer player(emf);
  player.PlayAll();
  const std::string drawn = player.Drawn();
  // The strips of the two holes come before this, so only the end is compared. A third "Q" would
  // match as well; the stack size below rules that out.
  EXPECT_EQ(drawn.substr(drawn.size() - 4), "Q\nQ\n");
  ASSERT_EQ(player.engine().stack.size(), 1u);
  EXPECT_EQ(player.engine().stack[0].kind, GraphicsState::kSaved);
  EXPECT_EQ(player.engine().state.exclusion, TwipsRect());
}

TEST(PageExclusions, FillAfterTheLevelClosesIsGivenItsColourAgain) {
  // Black before the exclusion, white inside it: after "Q" the stream's
  // colour is black again, so white must be set anew.
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).BitBlt({0, 0, 100, 100}, rop::kBlackness);
  emf.ExcludeClipRect({1000, 1000, 1500, 1500}).BitBlt({0, 0, 100, 100}, rop::kWhiteness);
  emf.SelectClipRegion(kRgnCopy).BitBlt({0, 0, 100, 100}, rop::kWhiteness);
  PagePlayer player(emf);
  player.PlayAll();
  const std::string drawn = player.Drawn();
  // The search is case-sensitive and so skips the "q" of the exclusion, starting at the point
  // where its level closes. The 100 twip square is 5 points wide, with its lower edge at 100 - 5 =
  // 95.
  EXPECT_EQ(drawn.substr(drawn.find("Q\n")), "Q\n1 1 1 scn\n0 95 5 5 re\nf\n");
}

// The exclusion lies between two saved levels, so ending the page has to take it out of the middle
// of the stack. The new page opens one "q" for each of the two saved levels and starts without a
// hole, as the old hole's clip belonged to the page that ended.
TEST(PageExclusions, PageEndKeepsSavedLevelsOfTheDocumentMetafile) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).SaveDc().ExcludeClipRect({0, 0, 100, 100}).SaveDc().PageEnd();
  emf.PageStart(0, 0, 2000, 2000);
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.Content(), "/GS1 gs\n/CS1 cs\nq\nq\n");
  ASSERT_EQ(player.engine().stack.size(), 2u);
  EXPECT_EQ(player.engine().stack[0].kind, GraphicsState::kSaved);
  EXPECT_EQ(player.engine().stack[1].kind, GraphicsState::kSaved);
  EXPECT_EQ(player.engine().state.exclusion, TwipsRect());
}

}  // namespace
