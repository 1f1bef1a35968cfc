// What the page content paints, judged by pdftoppm's pixels at 72 dpi: one
// pixel is a point, 20 twips, and every shape lies on whole pixels.
#include <gtest/gtest.h>

#include "tests/e2e/page_export.h"

namespace {

using page_test::Export;
using page_test::ExpectSound;
using page_test::Raster;
using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

constexpr uint32_t kSolid = 0;
constexpr uint32_t kRgnCopy = 5;

// The first page of the export, rendered.
Raster Rendered(const EmfBuilder& emf, uint32_t background) {
  zq::host::SettingsBuilder settings;
  settings.SetBackground(background);
  const auto exported = Export(emf, &settings);
  EXPECT_EQ(exported.status, ZQ_OK);
  const std::string path = ExpectSound(exported.pdf, "page-render");
  return page_test::Render(path, 1);
}

// Twips of a 200-point square page.
RECT Px(int left, int top, int right, int bottom) { return {left * 20, top * 20, right * 20, bottom * 20}; }

TEST(PageRendering, BackgroundColour) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000).PageEnd();
  const Raster green = Rendered(emf, 0x00FF00);
  EXPECT_EQ(green.width, 200);
  EXPECT_EQ(green.height, 200);
  EXPECT_EQ(green.At(0, 0), 0x00FF00u);
  EXPECT_EQ(green.At(199, 199), 0x00FF00u);
  EXPECT_EQ(Rendered(emf, ZQ_BACKGROUND_NONE).At(100, 100), 0xFFFFFFu);
}

TEST(PageRendering, RasterFills) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  emf.BitBlt(Px(10, 10, 50, 50), rop::kBlackness);
  emf.BitBlt(Px(20, 20, 40, 40), rop::kWhiteness);
  emf.CreateBrush(1, kSolid, 0x0000FF).SelectObject(1).BitBlt(Px(60, 10, 100, 50), rop::kPatCopy);
  emf.SelectStockObject(2).BitBlt(Px(110, 10, 150, 50), rop::kPatCopy);  // GRAY_BRUSH
  // Half the pattern's pixels set: red at half strength over the background.
  Bytes half;
  for (int row = 0; row < 8; ++row) half.insert(half.end(), {static_cast<uint8_t>(row % 2 ? 0xAA : 0x55), 0, 0, 0});
  emf.SelectObject(1).CreateDibPatternBrush(2, MakeDib(8, 8, 1, std::vector<uint32_t>{0, 0xFFFFFF}, half));
  emf.SelectObject(2).BitBlt(Px(0, 0, 1, 1), rop::kDestAndPattern, Px(10, 60, 50, 100));
  emf.StretchBlt(Px(60, 60, 100, 100), Px(0, 0, 5, 5), rop::kBlackness);
  // PATCOPY under a DIB pattern brush keeps painting with the solid brush;
  // under a mono pattern brush it paints nothing.
  emf.BitBlt(Px(110, 60, 150, 100), rop::kPatCopy);
  emf.CreateMonoBrush(3, MakeDib(8, 8, 1)).SelectObject(3).BitBlt(Px(160, 60, 200, 100), rop::kPatCopy);
  emf.PageEnd();
  const Raster r = Rendered(emf, 0x00FF00);
  EXPECT_EQ(r.At(15, 15), 0x000000u);   // black square
  EXPECT_EQ(r.At(30, 30), 0xFFFFFFu);   // white inside it
  EXPECT_EQ(r.At(5, 5), 0x00FF00u);     // background outside
  EXPECT_EQ(r.At(80, 30), 0xFF0000u);   // solid brush
  EXPECT_EQ(r.At(130, 30), 0x808080u);  // stock brush
  const uint32_t blended = r.At(30, 80);
  EXPECT_NEAR(static_cast<int>(blended >> 16), 128, 2);  // red over green, half and half
  EXPECT_NEAR(static_cast<int>(blended >> 8 & 0xFF), 128, 2);
  EXPECT_EQ(blended & 0xFF, 0u);
  EXPECT_EQ(r.At(80, 80), 0x000000u);   // the StretchBlt's bounds, not its destination
  EXPECT_EQ(r.At(2, 2), 0x00FF00u);
  EXPECT_EQ(r.At(130, 80), 0xFF0000u);
  EXPECT_EQ(r.At(180, 80), 0x00FF00u);
}

TEST(PageRendering, ExclusionsLeaveHoles) {
  struct Case {
    const char* name;
    int32_t boxLeft;
  } cases[] = {{"PageBoxAtZero", 0}, {"PageBoxLeftAt72Points", 1440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t l = c.boxLeft;
    EmfBuilder emf;
    emf.PageStart(l, 0, l + 4000, 4000);
    emf.SaveDc().ExcludeClipRect({l + 1000, 1000, l + 2000, 2000}).ExcludeClipRect({l + 2400, 600, l + 2600, 3000});
    emf.BitBlt({l, 0, l + 4000, 4000}, rop::kBlackness);
    emf.RestoreDc().BitBlt({l + 3600, 3600, l + 4000, 4000}, rop::kWhiteness);
    emf.PageEnd();
    const Raster r = Rendered(emf, 0x0000FF);
    EXPECT_EQ(r.At(75, 75), 0xFF0000u);   // first hole: the background shows
    EXPECT_EQ(r.At(125, 50), 0xFF0000u);  // second hole
    EXPECT_EQ(r.At(25, 25), 0x000000u);
    EXPECT_EQ(r.At(160, 75), 0x000000u);
    EXPECT_EQ(r.At(125, 175), 0x000000u);
    EXPECT_EQ(r.At(190, 190), 0xFFFFFFu);  // after the restore nothing is cut out
  }
}

TEST(PageRendering, RegionResetEndsTheHoles) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000).ExcludeClipRect(Px(50, 50, 150, 150));
  emf.SelectClipRegion(kRgnCopy).BitBlt(Px(0, 0, 200, 200), rop::kBlackness).PageEnd();
  const Raster r = Rendered(emf, 0x0000FF);
  EXPECT_EQ(r.At(100, 100), 0x000000u);
}

}  // namespace
