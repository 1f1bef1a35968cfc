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
constexpr uint32_t kRtlReadingAlign = 0x0100;   // TA_RTLREADING
constexpr COLORREF kBlue = 0xFF0000;

struct RtlCase {
  const char* name;
  std::u16string text;    // as the record holds it, in reading order
  uint32_t options;       // of the record
  uint32_t align;         // of EMR_SETTEXTALIGN before it
  bool advances;          // the record carries the characters' advances
  const char* visual;     // what stands on the page, left to right
};
// ctest lists the case by its name.
void PrintTo(const RtlCase& c, std::ostream* out) { *out << c.name; }

// cairo set up as the picture's font: DejaVu Sans of 36 points, unhinted.
void UseFont(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 36);
}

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

std::string Utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Each character's advance in twips, in reading order.
std::vector<int32_t> Advances(cairo_t* cr, const std::u16string& text) {
  std::vector<int32_t> advances;
  for (char16_t c : text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, Utf8(std::u16string(1, c)).c_str(), &extents);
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
  UseFont(cr);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);

  std::u16string recorded = c.text;
  if ((c.options & kGlyphIndexOption) != 0) {
    recorded.clear();
    for (const cairo_glyph_t& g : GlyphsOf(cr, Utf8(c.text))) recorded += static_cast<char16_t>(g.index);
  }
  const std::vector<int32_t> advances = c.advances ? Advances(cr, c.text) : std::vector<int32_t>{};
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
        RtlCase{"HebrewRun", u"שלום", 0, 0, false, "םולש"},
        RtlCase{"HebrewUnderRtlReading", u"שלום", kRtlReadingOption, 0, false, "םולש"},
        // The advances belong to the characters in reading order.
        RtlCase{"HebrewWithAdvances", u"שלום", 0, 0, true, "םולש"},
        // A left-to-right paragraph keeps its Latin run first.
        RtlCase{"MixedLeftToRight", u"ab שלום", 0, 0, false, "ab םולש"},
        // A right-to-left paragraph by the option or the alignment.
        RtlCase{"MixedUnderRtlOption", u"ab שלום", kRtlReadingOption, 0, true, "םולש ab"},
        RtlCase{"MixedUnderRtlAlign", u"ab שלום", 0, kRtlReadingAlign, false, "םולש ab"},
        // Latin letters stay in order; the closing mark joins the paragraph.
        RtlCase{"LatinUnderRtlReading", u"Hi!", kRtlReadingOption, 0, false, "!Hi"},
        RtlCase{"LatinLeftToRight", u"Hi!", 0, 0, false, "Hi!"},
        // Glyph indices stand in drawing order: nothing is reordered.
        RtlCase{"GlyphIndicesAsGiven", u"שלום", kGlyphIndexOption | kRtlReadingOption, 0, true, "שלום"}),
    [](const testing::TestParamInfo<RtlCase>& c) { return c.param.name; });

}  // namespace
