// A picture as an office suite writes it (office_scene.h, written by
// libUEMF): white PS_NULL pens on every fill, a gradient of 256 adjacent
// strips, a dotted translucent-looking fill over a square, a dashed grid and
// a Hebrew label. Exported through ZQ_Export and rendered, it looks like
// cairo's drawing of the same geometry: no seam between the strips, dashes
// with their gaps, the label in reading order.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "office_scene.h"
#include "tests/e2e/picture_render.h"

namespace {

using namespace office_scene;

double Pt(int32_t twips) { return twips / 20.0; }

void SetColour(cairo_t* cr, uint32_t colourRef) {
  cairo_set_source_rgb(cr, (colourRef & 0xFF) / 255.0, ((colourRef >> 8) & 0xFF) / 255.0,
                       ((colourRef >> 16) & 0xFF) / 255.0);
}

void FillBox(cairo_t* cr, const Box& b) {
  cairo_rectangle(cr, Pt(b.left), Pt(b.top), Pt(b.right - b.left), Pt(b.bottom - b.top));
  cairo_fill(cr);
}

// The fixture's records between its header and its end, as the picture.
std::function<void(zq::host::EmfBuilder&)> FixtureDrawing() {
  std::ifstream in(ZQ_OFFICE_FIXTURE, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> records;
  uint32_t count = 0;
  for (size_t at = 0; at + 8 <= file.size();) {
    uint32_t type = 0, size = 0;
    std::memcpy(&type, file.data() + at, 4);
    std::memcpy(&size, file.data() + at + 4, 4);
    if (size < 8 || at + size > file.size()) break;
    if (type != 1 && type != 14) {  // not the header, not the end
      records.insert(records.end(), file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + size));
      ++count;
    }
    at += size;
  }
  EXPECT_GT(count, static_cast<uint32_t>(kStrips));
  return [records, count](zq::host::EmfBuilder& emf) { emf.RawBytes(records, count); };
}

void DrawReference(cairo_t* cr) {
  for (int i = 0; i < kStrips; ++i) {
    SetColour(cr, StripColour(i));
    FillBox(cr, Strip(i));
  }
  SetColour(cr, kSquareColour);
  FillBox(cr, kSquare);
  // The dots in their mean colour: half blue, half white.
  cairo_set_source_rgb(cr, 127.5 / 255, 127.5 / 255, 1);
  cairo_save(cr);
  cairo_translate(cr, Pt(kBubble.left + kBubble.right) / 2, Pt(kBubble.top + kBubble.bottom) / 2);
  cairo_scale(cr, Pt(kBubble.right - kBubble.left) / 2, Pt(kBubble.bottom - kBubble.top) / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_fill(cr);

  SetColour(cr, kGridColour);
  cairo_set_line_width(cr, Pt(kGridPenWidth));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const double dashes[] = {3 * Pt(kGridPenWidth), Pt(kGridPenWidth)};
  cairo_set_dash(cr, dashes, 2, 0);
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

  // The label in visual order: its last character leftmost, each glyph
  // where the advances of the characters left of it end.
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
    ASSERT_EQ(count, 1);
    placed.push_back(glyphs[0]);
    cairo_glyph_free(glyphs);
    x += Pt(kLabelAdvances[i]);
  }
  SetColour(cr, kLabelColour);
  cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
}

// The ramp's colour over the pixel column (0xRRGGBB): its strips by how
// much of the column each covers.
uint32_t RampPixel(int column) {
  double red = 0, blue = 0;
  for (int i = 0; i < kStrips; ++i) {
    const double covered = std::min<double>(column + 1, Pt(Strip(i).right)) - std::max<double>(column, Pt(Strip(i).left));
    if (covered <= 0) continue;
    red += covered * (StripColour(i) & 0xFF);
    blue += covered * ((StripColour(i) >> 16) & 0xFF);
  }
  return static_cast<uint32_t>(std::lround(red)) << 16 | static_cast<uint32_t>(std::lround(blue));
}

// Stroke operators of a content stream.
int Strokes(const std::string& content) {
  int strokes = 0;
  std::istringstream tokens(content);
  for (std::string token; tokens >> token;)
    if (token == "S" || token == "s" || token == "B" || token == "B*" || token == "b" || token == "b*") ++strokes;
  return strokes;
}

class OfficePicture : public testing::Test {
 protected:
  void TearDown() override {
    // cairo's font caches hold fontconfig patterns until they are reset.
    cairo_debug_reset_static_data();
  }
};

TEST_F(OfficePicture, LooksAsItsProgramDrewIt) {
  const picture_test::ExportedPictures exported =
      picture_test::ExportPicture(picture_test::kWholePage, FixtureDrawing(), "office_picture");
  ASSERT_EQ(exported.forms.size(), 1u);
  // Only the grid's lines are stroked: the null pen draws nothing.
  const int gridLines = (kGridBottom - kGridTop) / kGridStep + 1 + (kGridRight - kGridLeft) / kGridStep + 1;
  EXPECT_EQ(Strokes(exported.forms[0].content), gridLines);

  picture_test::Reference reference;
  DrawReference(reference.cr());
  // Edges of glyphs and of the ellipse are shaded alike by both renderers;
  // the label in reading order alone differs in some 90 pixels.
  picture_test::ExpectLooksLike(exported, reference, 100, 20);
  if (exported.path.empty()) return;
  const page_test::Raster rendered = page_test::Render(exported.path, 1);
  ASSERT_EQ(rendered.width, 200);

  // Between every two strips, across the middle of the band, the colour of
  // the ramp: no white seam (the ramp holds no green). The ramp itself is
  // the reference here, since cairo shades strips that meet inside a pixel
  // with a seam of its own.
  const int row = static_cast<int>(Pt(kGradientTop + kGradientBottom) / 2);
  int seams = 0;
  for (int i = 1; i < kStrips; ++i) {
    const int column = static_cast<int>(Pt(Strip(i).left));
    const uint32_t pixel = rendered.At(column, row);
    if (picture_test::ChannelDistance(pixel, RampPixel(column)) > 24 || ((pixel >> 8) & 0xFF) > 24) ++seams;
  }
  EXPECT_EQ(seams, 0);

  // The grid's dashes keep their gaps: along its top line a dash, a gap, a dash.
  const int line = static_cast<int>(Pt(kGridTop)) - 1;
  const double dash = 3 * Pt(kGridPenWidth);
  const int left = static_cast<int>(Pt(kGridLeft));
  EXPECT_LT((rendered.At(left + 2, line) >> 16) & 0xFF, 100u) << "in the first dash";
  EXPECT_GT((rendered.At(left + static_cast<int>(dash), line) >> 16) & 0xFF, 200u) << "in the first gap";
  EXPECT_LT((rendered.At(left + static_cast<int>(dash) + 4, line) >> 16) & 0xFF, 100u) << "in the second dash";
}

}  // namespace
