// Text records rendered by pdftoppm: synthetic underline and strikeout,
// the opaque background of a record, and synthetic bold and italic.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/text_export.h"

namespace {

using namespace text_test;
using page_test::Export;
using page_test::ExpectSound;
using page_test::PlainSettings;
using page_test::Raster;
using page_test::Render;

constexpr uint32_t kOpaque = 2;  // ETO_OPAQUE

bool Dark(uint32_t rgb) { return (rgb >> 16 & 0xFF) < 128 && (rgb >> 8 & 0xFF) < 128 && (rgb & 0xFF) < 128; }

int DarkIn(const Raster& r, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += Dark(r.At(x, y)) ? 1 : 0;
  return count;
}

template <class Draw>
Raster Rendered(const std::string& stem, Draw draw) {
  const auto settings = PlainSettings();
  const auto exported = Export(Page(draw), &settings);
  EXPECT_EQ(exported.status, ZQ_OK);
  return Render(ExpectSound(exported.pdf, stem), 1);
}

// Four spaces at (72, 144) points in 24-point ZQ Test: only the lines show.
Raster Spaces(const std::string& stem, bool underline, bool strikeOut) {
  return Rendered(stem, [&](EmfBuilder& e) {
    LogicalFont font = Font(u"ZQ Test", -480);
    font.underline = underline;
    font.strikeOut = strikeOut;
    UseFont(e, 1, font);
    const int32_t advances[] = {240, 240, 240, 240};
    e.ExtTextOutW(1440, 2880, u"    ", advances);
  });
}

TEST(TextRendering, UnderlineAndStrikeoutAreDrawnOverTheAdvance) {
  const Raster plain = Spaces("text-plain-spaces", false, false);
  const Raster under = Spaces("text-underline", true, false);
  const Raster strike = Spaces("text-strikeout", false, true);
  // Below the baseline, over the 48 points of the four advances.
  EXPECT_EQ(DarkIn(plain, 60, 120, 140, 152), 0);
  EXPECT_GT(DarkIn(under, 74, 144, 118, 150), 40);
  EXPECT_EQ(DarkIn(under, 74, 120, 118, 143), 0);
  // Above the baseline, as high as a lower-case letter's middle.
  EXPECT_GT(DarkIn(strike, 74, 130, 118, 143), 40);
  EXPECT_EQ(DarkIn(strike, 74, 145, 118, 152), 0);
  // Neither passes the run's end.
  EXPECT_EQ(DarkIn(under, 122, 120, 200, 152), 0);
  EXPECT_EQ(DarkIn(strike, 122, 120, 200, 152), 0);
}

TEST(TextRendering, AnOpaqueRecordPaintsItsRectangleInTheBackgroundColour) {
  const Raster r = Rendered("text-opaque", [](EmfBuilder& e) {
    UseFont(e, 1, Font(u"ZQ Test", -480));
    e.SetBkColor(0x000000FF);  // red (COLORREF is 0x00BBGGRR)
    const int32_t advances[] = {240, 240};
    e.ExtTextOutW(1440, 4000, u"A ", advances, kOpaque, RECT{1440, 3400, 4320, 4200});
  });
  EXPECT_EQ(r.At(200, 190), 0xFF0000u);  // inside the rectangle, beside the letter
  EXPECT_EQ(r.At(200, 215), 0xFFFFFFu);  // below it
  EXPECT_TRUE(Dark(r.At(80, 195)));      // the letter over the background
}

// The dark pixels of a 72-point "B" (a solid box in ZQ Test) at (72, 216).
Raster Letter(const std::string& stem, int32_t weight, bool italic) {
  return Rendered(stem, [&](EmfBuilder& e) {
    LogicalFont font = Font(u"ZQ Test", -1440);
    font.weight = weight;
    font.italic = italic;
    UseFont(e, 1, font);
    e.ExtTextOutW(1440, 4320, u"B");
  });
}

// The summed darkness (255 − each channel) of a region.
long Ink(const Raster& r, int left, int top, int right, int bottom) {
  long ink = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t rgb = r.At(x, y);
      ink += 765 - static_cast<long>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF));
    }
  return ink;
}

int RightmostDark(const Raster& r, int row) {
  for (int x = 300; x >= 0; --x)
    if (Dark(r.At(x, row))) return x;
  return -1;
}

TEST(TextRendering, SyntheticBoldIsHeavierAndSyntheticItalicLeans) {
  const Raster regular = Letter("text-regular", 400, false);
  const Raster bold = Letter("text-bold", 700, false);
  const Raster italic = Letter("text-italic", 400, true);
  const int area = DarkIn(regular, 0, 100, 300, 230);
  ASSERT_GT(area, 1000);
  // The outline is stroked with a tenth of a point in the text colour.
  EXPECT_GT(Ink(bold, 0, 100, 300, 230), Ink(regular, 0, 100, 300, 230) + 1000);
  // The box's right edge: upright in the regular face, further right at the
  // top than at the bottom in the italic one (tan 20 degrees of the height).
  EXPECT_NEAR(RightmostDark(regular, 170), RightmostDark(regular, 212), 1);
  EXPECT_GT(RightmostDark(italic, 170) - RightmostDark(italic, 212), 10);
}

}  // namespace
