// The raster records that paint areas: BitBlt, StretchBlt and AlphaBlend.
#include <gtest/gtest.h>

#include <functional>

#include "tests/unit/page_player.h"

namespace {

using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
using zq::host::SettingsBuilder;
namespace rop = zq::host::rop;

constexpr uint32_t kSolid = 0;
constexpr uint8_t kSrcAlpha = 1;

// A page 100 points square, and the host's drawing on it.
std::string Drawn(const std::function<void(EmfBuilder&)>& draw, const SettingsBuilder* settings = nullptr) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000);
  draw(emf);
  PagePlayer player(emf, settings);
  player.PlayAll();
  return player.Drawn();
}

TEST(PageRasterFills, BitBltColours) {
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> draw;
    const char* drawn;
  } cases[] = {
      {"Blackness", [](EmfBuilder& e) { e.BitBlt({200, 400, 600, 1000}, rop::kBlackness); },
       "0 0 0 scn\n10 50 20 30 re\nf\n"},
      {"Whiteness", [](EmfBuilder& e) { e.BitBlt({200, 400, 600, 1000}, rop::kWhiteness); },
       "1 1 1 scn\n10 50 20 30 re\nf\n"},
      {"PatCopySolidBrush",
       [](EmfBuilder& e) { e.CreateBrush(1, kSolid, 0x0080FF).SelectObject(1).BitBlt({0, 0, 20, 20}, rop::kPatCopy); },
       "1 0.501 0 scn\n0 99 1 1 re\nf\n"},
      {"PatCopyStockBrush", [](EmfBuilder& e) { e.SelectStockObject(3).BitBlt({0, 0, 20, 20}, rop::kPatCopy); },
       "0.25 0.25 0.25 scn\n0 99 1 1 re\nf\n"},
      {"PatCopyWithoutBrush", [](EmfBuilder& e) { e.BitBlt({0, 0, 20, 20}, rop::kPatCopy); }, ""},
      {"SourceCopyIsNotDrawn", [](EmfBuilder& e) { e.BitBlt({0, 0, 20, 20}, rop::kSrcCopy); }, ""},
      {"NotUnderTheIdentityMapping",
       [](EmfBuilder& e) { e.SetWindowOrg(10, 0).BitBlt({0, 0, 20, 20}, rop::kBlackness); }, ""},
      {"NotUnderAnotherMapMode",
       [](EmfBuilder& e) { e.SetMapMode(8).BitBlt({0, 0, 20, 20}, rop::kBlackness); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Drawn(c.draw), c.drawn);
  }
}

TEST(PageRasterFills, NothingIsDrawnBeforeThePageStarts) {
  EmfBuilder emf;
  emf.BitBlt({0, 0, 20, 20}, rop::kBlackness).SaveDc().PageStart(0, 0, 2000, 2000);
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.Drawn(), "");
  EXPECT_TRUE(player.engine().stack.empty());
}

TEST(PageRasterFills, StretchBltFillsItsBounds) {
  EXPECT_EQ(Drawn([](EmfBuilder& e) { e.StretchBlt({0, 0, 200, 200}, {400, 400, 1000, 1000}, rop::kBlackness); }),
            "0 0 0 scn\n0 90 10 10 re\nf\n");
  EXPECT_EQ(Drawn([](EmfBuilder& e) { e.StretchBlt({0, 0, 200, 200}, {0, 0, 200, 200}, rop::kDestAndPattern); }), "");
}

TEST(PageRasterFills, StretchBltSourceCopyBecomesAStretchDiBitsLayout) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000);
  const zq::host::Dib dib = MakeDib(2, 3, 24);
  emf.StretchBlt({0, 0, 99, 99}, {10, 20, 110, 170}, rop::kSrcCopy, &dib);
  PagePlayer player(emf);
  player.PlayAll();
  const uint8_t* at = player.engine().windows.current();
  while (EmfRecord(at).type() != emr::kStretchBlt) at += EmfRecord(at).size();
  const EmfRecord record(at);
  EXPECT_EQ(record.I32(24), 10);   // xDest stays
  EXPECT_EQ(record.I32(28), 20);   // yDest stays
  EXPECT_EQ(record.I32(40), 2);    // cxSrc
  EXPECT_EQ(record.I32(44), 3);    // cySrc
  EXPECT_EQ(record.U32(48), 108u);  // offBmiSrc
  EXPECT_EQ(record.U32(52), 40u);   // cbBmiSrc
  EXPECT_EQ(record.U32(56), 148u);  // offBitsSrc
  EXPECT_EQ(record.U32(60), 24u);   // cbBitsSrc
  EXPECT_EQ(record.U32(68), rop::kSrcCopy);
  EXPECT_EQ(record.I32(72), 100);  // cxDest
  EXPECT_EQ(record.I32(76), 150);  // cyDest
}

TEST(PageRasterFills, DestinationAndPatternIsTranslucentOverTheBounds) {
  const Bytes bits(32, 0);
  const auto draw = [&](EmfBuilder& e) {
    e.CreateBrush(1, kSolid, 0x0000FF).SelectObject(1);
    e.CreateDibPatternBrush(2, MakeDib(8, 8, 1, std::vector<uint32_t>{0, 0xFFFFFF}, bits)).SelectObject(2);
    e.BitBlt({0, 0, 20, 20}, rop::kDestAndPattern, RECT{0, 0, 200, 200});
  };
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000);
  draw(emf);
  PagePlayer player(emf);
  player.PlayAll();
  EXPECT_EQ(player.Drawn(), "q\n/GSA255 gs\n1 0 0 scn\n0 90 10 10 re\nf\nQ\n");
  EXPECT_EQ(player.e().CurrentPage()->alphaStates, std::vector<uint32_t>{255});
  EXPECT_TRUE(player.engine().stack.empty());

  SettingsBuilder pdfa;
  pdfa.AddFlags(ZQ_FLAG_PDFA).SetBackground(ZQ_BACKGROUND_NONE);
  EXPECT_EQ(Drawn(draw, &pdfa), "1 0 0 scn\n0 90 10 10 re\nf\n");
}

TEST(PageRasterFills, DestinationAndAPatternOfColoursIsOpaqueInItsMeanColour) {
  // Red and blue pixels of 24 bits: a mean of (128, 0, 128), with no alpha
  // state and no level of its own.
  const Bytes bits = {0, 0, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0};
  EXPECT_EQ(Drawn([&](EmfBuilder& e) {
              e.CreateBrush(1, kSolid, 0x00FF00).SelectObject(1);
              e.CreateDibPatternBrush(2, MakeDib(2, 2, 24, {}, bits)).SelectObject(2);
              e.BitBlt({0, 0, 20, 20}, rop::kDestAndPattern, RECT{0, 0, 200, 200});
            }),
            "0.501 0 0.501 scn\n0 90 10 10 re\nf\n");
}

TEST(PageRasterFills, AlphaBlendPaintsTheFirstPixelTranslucently) {
  const uint32_t palette[] = {0x000000, 0x00FF00};
  struct Case {
    const char* name;
    uint8_t constantAlpha;
    uint8_t format;
    zq::host::Dib source;
    const char* drawn;
  } cases[] = {
      {"PixelAlpha", 255, kSrcAlpha, MakeDib(1, 1, 32, {}, Bytes{0xFF, 0x00, 0x00, 128}),
       "q\n/GSA128 gs\n0 0 1 scn\n0 90 10 10 re\nf\nQ\n"},
      {"ConstantAlphaOverAPalette", 100, 0, MakeDib(1, 1, 8, palette, Bytes{1, 0, 0, 0}),
       "q\n/GSA100 gs\n0 1 0 scn\n0 90 10 10 re\nf\nQ\n"},
      {"OneBitPalette", 100, 0, MakeDib(1, 1, 1, palette, Bytes{0x81, 0, 0, 0}),
       "q\n/GSA100 gs\n0 1 0 scn\n0 90 10 10 re\nf\nQ\n"},
      {"NoConstantAlpha", 0, 0, MakeDib(1, 1, 24, {}, Bytes{1, 2, 3, 0}), ""},
      {"PixelAlphaOfZero", 255, kSrcAlpha, MakeDib(1, 1, 32, {}, Bytes{1, 2, 3, 0}), ""},
      {"PixelAlphaNeeds32Bits", 255, kSrcAlpha, MakeDib(1, 1, 24, {}, Bytes{1, 2, 3, 0}), ""},
      {"SixteenBitsAreNotRead", 100, 0, MakeDib(1, 1, 16, {}, Bytes{1, 2, 0, 0}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Drawn([&](EmfBuilder& e) { e.AlphaBlend({0, 0, 200, 200}, c.constantAlpha, c.format, c.source); }),
              c.drawn);
  }

  SettingsBuilder pdfa;
  pdfa.AddFlags(ZQ_FLAG_PDFA).SetBackground(ZQ_BACKGROUND_NONE);
  const zq::host::Dib pixel = MakeDib(1, 1, 32, {}, Bytes{0xFF, 0x00, 0x00, 128});
  EXPECT_EQ(Drawn([&](EmfBuilder& e) { e.AlphaBlend({0, 0, 200, 200}, 255, kSrcAlpha, pixel); }, &pdfa),
            "0 0 1 scn\n0 90 10 10 re\nf\n");
}

}  // namespace
