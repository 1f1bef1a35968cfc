// The metafile's object table: storing, selecting and deleting objects,
// the stock objects, and the density of DIB pattern brushes.
#include <gtest/gtest.h>

#include "tests/unit/page_player.h"

namespace {

using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

constexpr uint32_t kSolid = 0;

// 32-bit aligned rows of a 1-bit pattern, `rows` of them, each row's bytes
// given by `row(i)`.
Bytes PatternRows(int rows, uint32_t stride, uint8_t (*row)(int, uint32_t)) {
  Bytes bits;
  for (int i = 0; i < rows; ++i)
    for (uint32_t b = 0; b < stride; ++b) bits.push_back(row(i, b));
  return bits;
}

TEST(PageObjectTable, SelectionFollowsDeletion) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000);
  emf.CreateBrush(1, kSolid, 0x0000FF).SelectObject(1);
  emf.CreateBrush(2, kSolid, 0x00FF00).DeleteObject(2).SelectObject(2);  // deleted: nothing
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.engine().state.brush, player.engine().objects[1]);

  EmfBuilder deleting;
  deleting.PageStart(0, 0, 2000, 2000).CreateBrush(1, kSolid, 0x0000FF).SelectObject(1).DeleteObject(1);
  PagePlayer second(deleting);
  second.PlayAll();
  EXPECT_EQ(second.engine().state.brush, nullptr);
}

TEST(PageObjectTable, StockObjects) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).CreatePen(1, 0, 0, 0x123456).SelectObject(1);
  emf.SelectStockObject(2);  // GRAY_BRUSH
  emf.SelectStockObject(9);  // not a stock object the page knows: nothing
  PagePlayer player(emf);
  player.PlayAll();
  const GraphicsState& state = player.engine().state;
  ASSERT_NE(state.brush, nullptr);
  EXPECT_EQ(EmfRecord(state.brush).type(), emr::kCreateBrushIndirect);
  EXPECT_EQ(EmfRecord(state.brush).U32(16), 0x808080u);
  EXPECT_EQ(state.pen, player.engine().objects[1]);

  EmfBuilder clearing;
  clearing.PageStart(0, 0, 2000, 2000).SelectStockObject(4).SelectStockObject(7);
  clearing.SelectStockObject(5).SelectStockObject(8);  // NULL_BRUSH, NULL_PEN
  PagePlayer second(clearing);
  second.PlayAll();
  EXPECT_EQ(second.engine().state.brush, nullptr);
  EXPECT_EQ(second.engine().state.pen, nullptr);
}

TEST(PageObjectTable, PatternBrushSetsOnlyTheDensity) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).CreateBrush(1, kSolid, 0x0000FF).SelectObject(1);
  const Bytes bits = PatternRows(8, 4, [](int i, uint32_t b) -> uint8_t { return i < 2 && b == 0 ? 0xFF : 0; });
  emf.CreateDibPatternBrush(2, MakeDib(8, 8, 1, std::vector<uint32_t>{0, 0xFFFFFF}, bits)).SelectObject(2);
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.engine().patternDensity, 192);  // 256 - 16 / 64 * 256
  EXPECT_EQ(player.engine().state.brush, player.engine().objects[1]);
}

// A pattern is measured once under its index: selected again it keeps its
// density; a new pattern under the same index is measured afresh.
TEST(PageObjectTable, APatternSelectedAgainKeepsItsDensity) {
  const std::vector<uint32_t> palette{0, 0xFFFFFF};
  const Bytes quarter = PatternRows(8, 4, [](int i, uint32_t b) -> uint8_t { return i < 2 && b == 0 ? 0xFF : 0; });
  const Bytes full = PatternRows(8, 4, [](int, uint32_t) -> uint8_t { return 0xFF; });
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).CreateDibPatternBrush(1, MakeDib(8, 8, 1, palette, quarter)).SelectObject(1);
  emf.CreateDibPatternBrush(2, MakeDib(8, 8, 1, palette, full)).SelectObject(2).SelectObject(1);
  PagePlayer first(emf);
  first.PlayAll();
  EXPECT_EQ(first.engine().patternDensity, 192);
  emf.CreateDibPatternBrush(1, MakeDib(8, 8, 1, palette, full)).SelectObject(1);
  PagePlayer second(emf);
  second.PlayAll();
  EXPECT_EQ(second.engine().patternDensity, 0);
}

TEST(PageObjectTable, PatternDensity) {
  struct Case {
    const char* name;
    int32_t width;
    int32_t height;
    uint16_t bitCount;
    Bytes bits;
    int16_t density;
  };
  const auto none = [](int, uint32_t) -> uint8_t { return 0; };
  const auto all = [](int, uint32_t) -> uint8_t { return 0xFF; };
  const auto firstByte = [](int, uint32_t b) -> uint8_t { return b == 0 ? 0xFF : 0; };
  const Case cases[] = {
      {"NoBitSet", 8, 8, 1, PatternRows(8, 4, none), 255},
      {"EveryBitSet", 8, 8, 1, PatternRows(8, 4, all), 0},
      {"TopDown", 8, -8, 1, PatternRows(8, 4, firstByte), 0},
      // Rows of 12 pixels: the padding after them is not counted.
      {"PaddingNotCounted", 12, 4, 1, PatternRows(4, 4, all), 0},
      {"PartialLastByte", 12, 4, 1, PatternRows(4, 4, [](int, uint32_t b) -> uint8_t { return b == 1 ? 0xFF : 0; }), 170},
      {"RowsBeyondTheBitsAreNotRead", 8, 8, 1, PatternRows(4, 4, firstByte), 128},
      {"NotOneBit", 8, 8, 4, Bytes(32, 0), 0},
      {"ZeroWidth", 0, 8, 1, Bytes(32, 0xFF), 0},
      {"ZeroHeight", 8, 0, 1, Bytes(32, 0xFF), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.PageStart(0, 0, 2000, 2000);
    emf.CreateDibPatternBrush(1, MakeDib(c.width, c.height, c.bitCount, std::vector<uint32_t>{0, 0xFFFFFF}, c.bits));
    emf.SelectObject(1);
    PagePlayer player(emf);
    player.PlayAll();
    EXPECT_EQ(player.engine().patternDensity, c.density);
  }
}

TEST(PageObjectTable, IndexesOutsideTheHandleTableAreRefused) {
  struct Case {
    const char* name;
    uint32_t create;
    uint32_t select;
  } cases[] = {
      {"IndexZero", 0, 0},
      {"AtTheHandleCount", 4, 0},
      {"Absurd", 0x7FFFFFFF, 0},
      {"SelectAboveTheHighest", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.SetHandleCount(4).PageStart(0, 0, 2000, 2000).CreateBrush(c.create, kSolid, 0);
    if (c.select != 0) emf.SelectObject(c.select);
    PagePlayer player(emf);
    EXPECT_EQ(RaisedCode([&] { player.PlayAll(); }), kErrorInternal);
    EXPECT_LE(player.engine().objects.size(), 4u);
  }
}

TEST(PageObjectTable, PatCopyWithAMonoBrushPaintsNothingAndForgetsTheColour) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).BitBlt({0, 0, 100, 100}, rop::kBlackness);
  emf.CreateMonoBrush(1, MakeDib(8, 8, 1)).SelectObject(1).BitBlt({0, 0, 100, 100}, rop::kPatCopy);
  emf.BitBlt({0, 0, 100, 100}, rop::kBlackness);
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.Drawn(), "0 0 0 scn\n0 95 5 5 re\nf\n0 0 0 scn\n0 95 5 5 re\nf\n");
}

}  // namespace

// One metafile for the whole document: objects created and deleted on
// every page, or created again under the same handle, leave no copies
// behind, while a saved state still gets back the pen it held.
TEST(PageObjectTable, CopiesGoWhenNoLaterRecordCanReachThem) {
  constexpr int kPages = 400;
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).CreatePen(1, 0, 0, 0x0000FF).SelectObject(1).SaveDc().DeleteObject(1);
  emf.PageEnd();
  for (int page = 0; page < kPages; ++page) {
    emf.PageStart(0, 0, 2000, 2000);
    emf.CreateBrush(2, kSolid, static_cast<COLORREF>(page)).SelectObject(2).DeleteObject(2);
    emf.CreateBrush(3, kSolid, static_cast<COLORREF>(page)).SelectObject(3);  // replaces the last page's
    emf.CreateFont(4, {-240, 400, 0, 0, 0, u"DejaVu Sans"}).SelectObject(4);
    emf.PageEnd();
  }
  emf.PageStart(0, 0, 2000, 2000).RestoreDc();
  PagePlayer player(emf);
  player.PlayAll();
  const PageEngine& engine = player.engine();
  // The named brush and font, and the pen the saved state holds, with at
  // most a sweep's worth waiting.
  EXPECT_LT(engine.objectCopies.held(), 3u + 2 * 64);
  ASSERT_NE(engine.state.pen, nullptr);
  EXPECT_EQ(EmfRecord(engine.state.pen).type(), emr::kCreatePen);
  EXPECT_EQ(EmfRecord(engine.state.pen).U32(24), 0x0000FFu);  // lopnColor
}
