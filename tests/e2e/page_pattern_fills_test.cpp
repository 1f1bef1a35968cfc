// The page's "destination AND pattern" fills under the DIB pattern brush
// selected last, through ZQ_Export: a 1-bit pattern is the host's dots for
// a translucent fill in the solid brush's colour; a pattern of colours
// paints opaque in the mean colour of its pixels (never at the opacity 0
// its missing dots would give). Each page is rendered by pdftoppm and
// compared with cairo's drawing of the same geometry, over white and over
// black so that any opacity shows.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <functional>
#include <ostream>

#include "tests/e2e/page_export.h"
#include "tests/e2e/pattern_bitmaps.h"
#include "tests/e2e/picture_render.h"

namespace {

using pattern_test::GreenWhitePattern;
using pattern_test::HalfPattern;
using pattern_test::RedBluePattern;
using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

constexpr uint32_t kSolid = 0;
constexpr uint32_t kRed = 0x0000FF;  // COLORREF

// Twips of the 200-point square page.
RECT Px(int left, int top, int right, int bottom) { return {left * 20, top * 20, right * 20, bottom * 20}; }

EmfBuilder& HalfDots(EmfBuilder& e, uint32_t index) {
  const uint32_t palette[] = {0, 0xFFFFFF};
  return e.CreateDibPatternBrush(index, MakeDib(8, 8, 1, palette, HalfPattern())).SelectObject(index);
}

// The pattern as an EMR_CREATEDIBPATTERNBRUSHPT record of colours given as
// palette indexes (DIB_PAL_COLORS), which the page keeps no palette for.
EmfBuilder& PaletteIndexPattern(EmfBuilder& e, uint32_t index) {
  EmfBuilder record;
  record.CreateDibPatternBrush(index, RedBluePattern());
  const Bytes all = record.FinishWithoutEof();
  Bytes bytes(all.begin() + zq::host::kEmfHeaderSize, all.end());
  const uint32_t palColours = 1;
  std::memcpy(bytes.data() + 12, &palColours, sizeof palColours);
  return e.SetHandleCount(static_cast<uint16_t>(index + 1)).RawBytes(bytes, 1).SelectObject(index);
}

struct FillCase {
  const char* name;
  std::function<void(EmfBuilder&)> select;  // after the red solid brush
  double red, green, blue, alpha;           // what cairo paints
};
// ctest lists the case by its name.
void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

const FillCase kFills[] = {
    {"Dots", [](EmfBuilder& e) { HalfDots(e, 2); }, 1, 0, 0, 128 / 255.0},
    {"Colours8Bit", [](EmfBuilder& e) { e.CreateDibPatternBrush(2, RedBluePattern()).SelectObject(2); },
     128 / 255.0, 0, 128 / 255.0, 1},
    {"Colours24Bit", [](EmfBuilder& e) { e.CreateDibPatternBrush(2, GreenWhitePattern()).SelectObject(2); },
     128 / 255.0, 1, 128 / 255.0, 1},
    // Only the last pattern counts.
    {"ColoursAfterDots",
     [](EmfBuilder& e) { HalfDots(e, 2).CreateDibPatternBrush(3, RedBluePattern()).SelectObject(3); }, 128 / 255.0,
     0, 128 / 255.0, 1},
    {"DotsAfterColours", [](EmfBuilder& e) { HalfDots(e.CreateDibPatternBrush(3, RedBluePattern()).SelectObject(3), 2); },
     1, 0, 0, 128 / 255.0},
    // Colours that cannot be read still paint opaque, in the solid brush's.
    {"PaletteIndexes", [](EmfBuilder& e) { PaletteIndexPattern(e, 2); }, 1, 0, 0, 1},
};

class PagePatternFills : public testing::TestWithParam<FillCase> {};

TEST_P(PagePatternFills, PaintAsCairoDoes) {
  const FillCase& c = GetParam();
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  emf.BitBlt(Px(0, 100, 200, 200), rop::kBlackness);
  emf.CreateBrush(1, kSolid, kRed).SelectObject(1);
  c.select(emf);
  // The fill covers the record's bounds, not its destination.
  emf.BitBlt(Px(0, 0, 1, 1), rop::kDestAndPattern, Px(40, 40, 160, 160));
  emf.PageEnd();
  const zq::host::SettingsBuilder settings = page_test::PlainSettings();
  const page_test::Exported exported = page_test::Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = page_test::ExpectSound(exported.pdf, std::string("page-pattern-") + c.name);

  picture_test::Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_rectangle(cr, 0, 100, 200, 100);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  cairo_rectangle(cr, 40, 40, 120, 120);
  cairo_fill(cr);
  const page_test::Raster rendered = page_test::Render(path, 1);
  ASSERT_EQ(rendered.width, 200);
  ASSERT_EQ(rendered.height, 200);
  // Every edge lies on whole pixels: the two agree everywhere.
  const picture_test::Difference d = picture_test::Compare(rendered, reference, 3);
  EXPECT_EQ(d.differing, 0) << "worst channel difference " << d.worst;
}

INSTANTIATE_TEST_SUITE_P(Page, PagePatternFills, testing::ValuesIn(kFills),
                         [](const testing::TestParamInfo<FillCase>& c) { return c.param.name; });

}  // namespace
