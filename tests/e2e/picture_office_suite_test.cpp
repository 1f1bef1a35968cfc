// A picture as an office suite writes it (office.emf, written by libUEMF):
// fills under white pens of the style PS_NULL, a gradient of 256 adjacent
// strips, a translucent box of dots over them, a dashed grid and a Hebrew
// label. It renders as cairo draws the same geometry, with no seam between
// the strips and the label in reading order.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "office_scene.h"
#include "tests/e2e/fixture_pictures.h"
#include "tests/e2e/picture_render.h"

namespace {

using namespace office_scene;

double Pt(int32_t twips) { return twips / 20.0; }

void SetColour(cairo_t* cr, uint32_t colour, double alpha = 1) {
  cairo_set_source_rgba(cr, (colour & 0xFF) / 255.0, (colour >> 8 & 0xFF) / 255.0, (colour >> 16 & 0xFF) / 255.0,
                        alpha);
}

void DrawOffice(cairo_t* cr) {
  // Each pixel takes the strip under its centre, as pdftoppm fills adjacent
  // shapes; cairo's shading of shared edges would let the white ground show
  // between them.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (int i = 0; i < kStrips; ++i) {
    SetColour(cr, StripColour(i));
    cairo_rectangle(cr, Pt(kStripsLeft + i * kStripWidth), Pt(kStripsTop), Pt(kStripWidth),
                    Pt(kStripsBottom - kStripsTop));
    cairo_fill(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  SetColour(cr, kBoxColour, 128 / 255.0);
  cairo_rectangle(cr, Pt(kBoxLeft), Pt(kBoxTop), Pt(kBoxRight - kBoxLeft), Pt(kBoxBottom - kBoxTop));
  cairo_fill(cr);
  // Dashes of three widths and gaps of one, restarting with each line.
  const double dashes[] = {Pt(3 * kGridPenWidth), Pt(kGridPenWidth)};
  cairo_set_dash(cr, dashes, 2, 0);
  cairo_set_line_width(cr, Pt(kGridPenWidth));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_source_rgb(cr, 0, 0, 0);
  for (int32_t y = kGridTop; y <= kGridBottom; y += kGridStep) {
    cairo_move_to(cr, Pt(kGridLeft), Pt(y));
    cairo_line_to(cr, Pt(kGridRight), Pt(y));
    cairo_stroke(cr);
  }
  for (int32_t x = kGridLeft; x <= kGridRight; x += kGridStep) {
    cairo_move_to(cr, Pt(x), Pt(kGridTop));
    cairo_line_to(cr, Pt(x), Pt(kGridBottom));
    cairo_stroke(cr);
  }
}

// The label in visual order: its last character leftmost, each glyph where
// the advances of the characters right of it in the text end.
void DrawLabel(cairo_t* cr) {
  picture_test::UseOutlineFont(cr, "DejaVu Sans", Pt(-kLabelHeight));
  const char* letters[kLabelLength] = {"ש", "ל", "ו", "ם"};
  std::vector<cairo_glyph_t> placed;
  double x = Pt(kLabelX);
  for (int i = kLabelLength - 1; i >= 0; --i) {
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    cairo_scaled_font_text_to_glyphs(cairo_get_scaled_font(cr), x, Pt(kLabelY), letters[i],
                                     static_cast<int>(std::strlen(letters[i])), &glyphs, &count, nullptr, nullptr,
                                     nullptr);
    if (count == 1) placed.push_back(glyphs[0]);
    cairo_glyph_free(glyphs);
    x += Pt(kLabelAdvances[i]);
  }
  ASSERT_EQ(placed.size(), static_cast<size_t>(kLabelLength));
  SetColour(cr, kLabelColour);
  cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
}

class PictureOfficeSuite : public testing::Test {
 protected:
  void TearDown() override {
    // cairo's font caches hold fontconfig patterns until they are reset.
    cairo_debug_reset_static_data();
  }
};

TEST_F(PictureOfficeSuite, LooksAsItsProgramDrewIt) {
  const picture_test::ExportedPictures exported =
      picture_test::ExportPicture(picture_test::kWholePage, picture_test::FixturePage("office"), "picture-office");
  ASSERT_EQ(exported.forms.size(), 1u);
  const std::string drawing = picture_test::Drawing(exported.forms[0].content);
  // The PS_NULL pen strokes nothing: the strips and the box are filled
  // only, the grid's lines stroked.
  EXPECT_EQ(picture_test::CountOperators(drawing, {"f*"}), kStrips + 1);
  EXPECT_EQ(picture_test::CountOperators(drawing, {"b*", "s", "B*"}), 0);
  const int gridLines = (kGridBottom - kGridTop) / kGridStep + 1 + (kGridRight - kGridLeft) / kGridStep + 1;
  EXPECT_EQ(picture_test::CountOperators(drawing, {"S"}), gridLines);

  picture_test::Reference reference;
  DrawOffice(reference.cr());
  DrawLabel(reference.cr());
  picture_test::ExpectLooksLike(exported, reference, 24, 400);

  // Between the strips, above the box: every pixel of the ramp has the
  // strips' colours (no green, no white), each a little redder than the
  // one before.
  const page_test::Raster rendered = page_test::Render(exported.path, 1);
  const int row = static_cast<int>(Pt(kStripsTop + kStripsBottom) / 2) - 20;
  const int first = static_cast<int>(Pt(kStripsLeft)) + 1;
  const int last = static_cast<int>(Pt(kStripsLeft + kStrips * kStripWidth)) - 2;
  int previousRed = -1;
  for (int x = first; x <= last; ++x) {
    const uint32_t pixel = rendered.At(x, row);
    const int red = static_cast<int>(pixel >> 16 & 0xFF), green = static_cast<int>(pixel >> 8 & 0xFF);
    const int blue = static_cast<int>(pixel & 0xFF);
    EXPECT_LE(green, 8) << "a seam at x " << x;
    EXPECT_NEAR(red + blue, 255, 8) << "at x " << x;
    EXPECT_GE(red, previousRed - 2) << "at x " << x;
    previousRed = red;
  }

  // The label on its own, where glyph edges are shaded a little otherwise
  // by the two renderers: in reading order it matches, the same letters
  // left to right differ in some 50 pixels.
  const picture_test::Area label{static_cast<int>(Pt(kLabelX)) - 6, static_cast<int>(Pt(kLabelY)) - 24,
                                 static_cast<int>(Pt(kLabelX)) + 56, static_cast<int>(Pt(kGridTop)) - 2};
  EXPECT_LE(picture_test::Compare(rendered, reference, 100, label).differing, 10);
}

}  // namespace
