// Right-to-left text of pictures: characters come out in visual order,
// judged by their pixels against cairo showing the visual order itself
// left to right (Hebrew letters neither join nor change their shapes), and
// glyph indices in the order given. The allowance is tight: the same
// letters in reading order differ in some 330 pixels.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/picture_render.h"

namespace {

using namespace picture_test;
using zq::host::EmfBuilder;

constexpr uint32_t kRtlReadingOption = 0x0080;  // ETO_RTLREADING
constexpr uint32_t kGlyphIndexOption = 0x0010;  // ETO_GLYPH_INDEX
constexpr uint32_t kAdvancePairs = 0x2000;      // ETO_PDY
constexpr uint32_t kRtlReadingAlign = 0x0100;   // TA_RTLREADING
constexpr COLORREF kBlue = 0xFF0000;

struct RtlCase {
  const char* name;
  std::u16string text;    // as the record holds it, in reading order
  const char* utf8;       // the same text
  uint32_t options;       // of the record
  uint32_t align;         // of EMR_SETTEXTALIGN before it
  bool advances;          // the record carries the characters' advances
  const char* visual;     // what stands on the page, left to right
};
// ctest lists the case by its name.
void PrintTo(const RtlCase& c, std::ostream* out) { *out << c.name; }

// The glyphs cairo maps the UTF-8 text to, one per character.
std::vector<cairo_glyph_t> GlyphsOf(cairo_t* cr, const std::string& utf8) {
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), 0, 0, utf8.c_str(), static_cast<int>(utf8.size()),
                                   &glyphs, &count, nullptr, nullptr, nullptr);
  std::vector<cairo_glyph_t> out(glyphs, glyphs + count);
  cairo_glyph_free(glyphs);
  return out;
}

// Each character's advance in twips, in reading order.
std::vector<int32_t> Advances(cairo_t* cr, const std::string& utf8) {
  std::vector<int32_t> advances;
  for (cairo_glyph_t glyph : GlyphsOf(cr, utf8)) {
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(cairo_get_scaled_font(cr), &glyph, 1, &extents);
    advances.push_back(static_cast<int32_t>(std::lround(extents.x_advance * 20)));
  }
  return advances;
}

class PictureRtlText : public testing::TestWithParam<RtlCase> {
 protected:
  void TearDown() override {
    // cairo's font caches hold fontconfig patterns until they are reset.
    cairo_debug_reset_static_data();
  }
};

TEST_P(PictureRtlText, StandsInVisualOrder) {
  const RtlCase& c = GetParam();
  Reference reference;
  cairo_t* cr = reference.cr();
  UseOutlineFont(cr, "DejaVu Sans", 36);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);

  std::u16string recorded = c.text;
  if ((c.options & kGlyphIndexOption) != 0) {
    recorded.clear();
    for (const cairo_glyph_t& g : GlyphsOf(cr, c.utf8)) recorded += static_cast<char16_t>(g.index);
  }
  std::vector<int32_t> advances = c.advances ? Advances(cr, c.utf8) : std::vector<int32_t>{};
  if ((c.options & kAdvancePairs) != 0) {
    // Each x advance with a y advance of none.
    std::vector<int32_t> pairs;
    for (int32_t x : advances) pairs.insert(pairs.end(), {x, 0});
    advances = pairs;
  }
  const auto draw = [&](EmfBuilder& e) {
    zq::host::LogFont font;
    font.face = u"DejaVu Sans";
    font.height = -720;  // 36 points
    e.CreateFont(3, font).SelectObject(3).SetTextColor(kBlue);
    if (c.align != 0) e.SetTextAlign(c.align);
    e.ExtTextOutW(400, 1600, recorded, advances, c.options, RECT{0, 0, 0, 0});
  };
  // The reference point is the text's top-left corner (TA_TOP | TA_LEFT).
  cairo_set_source_rgb(cr, 0, 0, 1);
  cairo_move_to(cr, 20, 80 + extents.ascent);
  cairo_show_text(cr, c.visual);
  ExpectDrawsLike(draw, reference, std::string("picture_rtl_") + c.name, 100, 40);
}

INSTANTIATE_TEST_SUITE_P(
    Picture, PictureRtlText,
    testing::Values(
        // A run of a right-to-left script reads from the right in any paragraph.
        RtlCase{"HebrewRun", u"שלום", "שלום", 0, 0, false, "םולש"},
        RtlCase{"HebrewUnderRtlReading", u"שלום", "שלום", kRtlReadingOption, 0, false, "םולש"},
        // The advances belong to the characters in reading order.
        RtlCase{"HebrewWithAdvances", u"שלום", "שלום", 0, 0, true, "םולש"},
        RtlCase{"HebrewWithAdvancePairs", u"שלום", "שלום", kAdvancePairs, 0, true, "םולש"},
        // A left-to-right paragraph keeps its Latin run first.
        RtlCase{"MixedLeftToRight", u"ab שלום", "ab שלום", 0, 0, false, "ab םולש"},
        // A right-to-left paragraph by the option or the alignment.
        RtlCase{"MixedUnderRtlOption", u"ab שלום", "ab שלום", kRtlReadingOption, 0, true, "םולש ab"},
        RtlCase{"MixedUnderRtlAlign", u"ab שלום", "ab שלום", 0, kRtlReadingAlign, false, "םולש ab"},
        // Latin letters stay in order; the closing mark joins the paragraph.
        RtlCase{"LatinUnderRtlReading", u"Hi!", "Hi!", kRtlReadingOption, 0, false, "!Hi"},
        RtlCase{"LatinLeftToRight", u"Hi!", "Hi!", 0, 0, false, "Hi!"},
        // Glyph indices stand in drawing order: nothing is reordered.
        RtlCase{"GlyphIndicesAsGiven", u"שלום", "שלום", kGlyphIndexOption | kRtlReadingOption, 0, true, "שלום"}),
    [](const testing::TestParamInfo<RtlCase>& c) { return c.param.name; });

}  // namespace
