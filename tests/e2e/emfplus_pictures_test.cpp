// EMF+ pictures written by libUEMF (an independent writer), placed on a page
// and exported through ZQ_Export: each is rendered by pdftoppm and compared
// with a cairo drawing of the same geometry (emfplus_scenes.h), gradients
// at sampled points of their ramps, text as outlines with no font.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "emfplus_scenes.h"
#include "tests/e2e/fixture_pictures.h"
#include "tests/e2e/picture_render.h"
#include "tests/support/output_files.h"
#include "tests/support/tools.h"

namespace {

using namespace emfplus_scenes;

using picture_test::FixturePage;

std::string ExportSound(const std::function<void(zq::host::EmfBuilder&)>& draw, const std::string& stem) {
  return picture_test::ExportPicture(picture_test::kWholePage, draw, stem).path;
}

// cairo helpers in points (twips / 20).
double Pt(float twips) { return twips / 20.0; }

void SetColour(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgb(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
}

void EllipsePath(cairo_t* cr, Rect r, double start = 0, double end = 2 * std::numbers::pi) {
  cairo_save(cr);
  cairo_translate(cr, Pt(r.x + r.width / 2), Pt(r.y + r.height / 2));
  cairo_scale(cr, Pt(r.width / 2), Pt(r.height / 2));
  cairo_arc(cr, 0, 0, 1, start, end);
  cairo_restore(cr);
}

// A cardinal spline through the points: between neighbours the controls lie
// a third of the tension along the chord of the points either side.
template <size_t N>
void CardinalPath(cairo_t* cr, const Point (&p)[N], float tension, bool closed) {
  const auto at = [&](long i) {
    if (closed) return p[((i % long(N)) + long(N)) % long(N)];
    return p[i < 0 ? 0 : i >= long(N) ? N - 1 : size_t(i)];
  };
  const double k = tension / 3.0;
  cairo_move_to(cr, Pt(p[0].x), Pt(p[0].y));
  const long segments = closed ? long(N) : long(N) - 1;
  for (long i = 0; i < segments; ++i) {
    const Point a = at(i), b = at(i + 1), before = at(i - 1), after = at(i + 2);
    cairo_curve_to(cr, Pt(a.x + float(k) * (b.x - before.x)), Pt(a.y + float(k) * (b.y - before.y)),
                   Pt(b.x - float(k) * (after.x - a.x)), Pt(b.y - float(k) * (after.y - a.y)), Pt(b.x), Pt(b.y));
  }
  if (closed) cairo_close_path(cr);
}

double Radians(float degrees) { return degrees * std::numbers::pi / 180; }

void DrawFills(cairo_t* cr) {
  SetColour(cr, kFillRectColour);
  cairo_rectangle(cr, Pt(kFillRect.x), Pt(kFillRect.y), Pt(kFillRect.width), Pt(kFillRect.height));
  cairo_fill(cr);
  SetColour(cr, kFillEllipseColour);
  EllipsePath(cr, kFillEllipse);
  cairo_fill(cr);
  SetColour(cr, kFillPieColour);
  cairo_move_to(cr, Pt(kFillPie.x + kFillPie.width / 2), Pt(kFillPie.y + kFillPie.height / 2));
  EllipsePath(cr, kFillPie, Radians(kFillPieStart), Radians(kFillPieStart + kFillPieSweep));
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColour(cr, kFillPolygonColour);
  for (const Point& p : kFillPolygon) cairo_line_to(cr, Pt(p.x), Pt(p.y));
  cairo_close_path(cr);
  cairo_fill(cr);
  SetColour(cr, kFillClosedCurveColour);
  CardinalPath(cr, kFillClosedCurve, kFillClosedCurveTension, true);
  cairo_fill(cr);
  SetColour(cr, kFillPathColour);
  cairo_move_to(cr, Pt(kPathStart.x), Pt(kPathStart.y));
  cairo_line_to(cr, Pt(kPathLine.x), Pt(kPathLine.y));
  cairo_curve_to(cr, Pt(kPathBezier[0].x), Pt(kPathBezier[0].y), Pt(kPathBezier[1].x), Pt(kPathBezier[1].y),
                 Pt(kPathBezier[2].x), Pt(kPathBezier[2].y));
  cairo_close_path(cr);
  cairo_fill(cr);
}

TEST(EmfPlusPictures, FillsOfEveryKindLookLikeTheirReference) {
  picture_test::Reference reference;
  DrawFills(reference.cr());
  picture_test::ExpectDrawsLike(FixturePage("fills"), reference, "emfplus-fills");
}

// A drawing program's EMF+ file (device units, no host comments) through
// the command line: one page of its frame's size, drawn from its EMF+
// records.
TEST(EmfPlusPictures, TheCommandLineConvertsAForeignEmfPlusFileAsAPage) {
  picture_test::Reference reference;
  DrawFills(reference.cr());
  const std::string output = zq::test::UniqueOutputPath("emfplus-foreign", ".pdf");
  std::remove(output.c_str());
  const auto run = zq::test::RunTool({ZQ_EXPORT_CLI, "-q", "-o", output, std::string(ZQ_EMFPLUS_FIXTURES_DIR) + "/device_fills.emf"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const page_test::Raster rendered = page_test::Render(output, 1);
  ASSERT_EQ(rendered.width, 200);
  ASSERT_EQ(rendered.height, 200);
  const picture_test::Difference d = picture_test::Compare(rendered, reference, 24);
  EXPECT_LE(d.differing, 900) << "worst channel difference " << d.worst;
}

TEST(EmfPlusPictures, StrokesOfEveryKindLookLikeTheirReference) {
  picture_test::Reference reference;
  cairo_t* cr = reference.cr();
  SetColour(cr, kPenColour);
  cairo_set_line_width(cr, Pt(kPenWidth));
  cairo_rectangle(cr, Pt(kDrawRect.x), Pt(kDrawRect.y), Pt(kDrawRect.width), Pt(kDrawRect.height));
  cairo_stroke(cr);
  for (const Point& p : kDrawLines) cairo_line_to(cr, Pt(p.x), Pt(p.y));
  cairo_stroke(cr);
  EllipsePath(cr, kDrawEllipse);
  cairo_close_path(cr);
  cairo_stroke(cr);
  EllipsePath(cr, kDrawArc, Radians(kDrawArcStart), Radians(kDrawArcStart + kDrawArcSweep));
  cairo_stroke(cr);
  cairo_move_to(cr, Pt(kDrawPie.x + kDrawPie.width / 2), Pt(kDrawPie.y + kDrawPie.height / 2));
  EllipsePath(cr, kDrawPie, Radians(kDrawPieStart), Radians(kDrawPieStart + kDrawPieSweep));
  cairo_close_path(cr);
  cairo_stroke(cr);
  cairo_move_to(cr, Pt(kDrawBeziers[0].x), Pt(kDrawBeziers[0].y));
  cairo_curve_to(cr, Pt(kDrawBeziers[1].x), Pt(kDrawBeziers[1].y), Pt(kDrawBeziers[2].x), Pt(kDrawBeziers[2].y),
                 Pt(kDrawBeziers[3].x), Pt(kDrawBeziers[3].y));
  cairo_stroke(cr);
  CardinalPath(cr, kDrawCurve, kDrawCurveTension, false);
  cairo_stroke(cr);
  CardinalPath(cr, kDrawClosedCurve, kDrawClosedCurveTension, true);
  cairo_stroke(cr);
  picture_test::ExpectDrawsLike(FixturePage("strokes"), reference, "emfplus-strokes", 24, 900);
}

TEST(EmfPlusPictures, TransformsSavesAndClipsLookLikeTheirReference) {
  picture_test::Reference reference;
  cairo_t* cr = reference.cr();
  cairo_save(cr);
  cairo_translate(cr, Pt(kTranslate.x), Pt(kTranslate.y));
  cairo_rotate(cr, Radians(kRotate));
  cairo_rectangle(cr, Pt(kTurnedSquare.x), Pt(kTurnedSquare.y), Pt(kTurnedSquare.width), Pt(kTurnedSquare.height));
  SetColour(cr, 0xFFFF0000);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, Pt(kClip.x), Pt(kClip.y), Pt(kClip.width), Pt(kClip.height));
  cairo_clip(cr);
  cairo_rectangle(cr, Pt(kClippedFill.x), Pt(kClippedFill.y), Pt(kClippedFill.width), Pt(kClippedFill.height));
  SetColour(cr, 0xFF0000FF);
  cairo_fill(cr);
  picture_test::ExpectDrawsLike(FixturePage("transforms"), reference, "emfplus-transforms");
}

// Linear interpolation of a colour ramp, per channel.
uint32_t Ramp(uint32_t from, uint32_t to, double t) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    out |= static_cast<uint32_t>(std::lround(a + (b - a) * t)) << shift;
  }
  return out;
}

void ExpectNear(uint32_t got, uint32_t expected, int tolerance, const std::string& where) {
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((expected >> shift) & 0xFF);
    EXPECT_LE(std::abs(a - b), tolerance) << where << std::hex << " got " << got << " expected " << expected;
  }
}

TEST(EmfPlusPictures, GradientBrushesAndPensShowTheirRampsTileByTile) {
  const std::string path = ExportSound(FixturePage("gradients"), "emfplus-gradients");
  ASSERT_FALSE(path.empty());
  const page_test::Raster raster = page_test::Render(path, 1);
  // The fill: tiles of the brush rectangle from its start, every other one
  // mirrored (TileFlipX).
  const int fillRow = static_cast<int>(Pt(kGradientFill.y + kGradientFill.height / 2));
  for (int x = static_cast<int>(Pt(kGradientFill.x)) + 2; x < static_cast<int>(Pt(kGradientFill.x + kGradientFill.width)) - 2;
       x += 7) {
    const double twips = (x + 0.5) * 20;
    const double along = (twips - kGradientRect.x) / kGradientRect.width;
    const double tile = std::floor(along);
    double t = along - tile;
    if (static_cast<long>(tile) % 2 != 0) t = 1 - t;
    if (std::fabs(along - std::round(along)) < 0.03) continue;  // tile edges
    ExpectNear(raster.At(x, fillRow), Ramp(kGradientStart & 0xFFFFFF, kGradientEnd & 0xFFFFFF, t), 16,
               "fill at x " + std::to_string(x));
  }
  // The pen: its ramp repeated (Tile) along the stroke, inside its width only.
  const int penRow = static_cast<int>(Pt(kGradientLine[0].y));
  for (int x = static_cast<int>(Pt(kGradientLine[0].x)) + 2; x < static_cast<int>(Pt(kGradientLine[1].x)) - 2; x += 9) {
    const double along = ((x + 0.5) * 20 - kPenGradientRect.x) / kPenGradientRect.width;
    if (std::fabs(along - std::round(along)) < 0.03) continue;
    const double t = along - std::floor(along);
    ExpectNear(raster.At(x, penRow), Ramp(kPenGradientStart & 0xFFFFFF, kPenGradientEnd & 0xFFFFFF, t), 16,
               "pen at x " + std::to_string(x));
  }
  const int outside = static_cast<int>(Pt(kGradientLine[0].y + kGradientPenWidth / 2)) + 3;
  EXPECT_EQ(raster.At(100, outside), 0xFFFFFFu);
}

TEST(EmfPlusPictures, StringsComeOutAsOutlinesWithoutFonts) {
  const auto page = FixturePage("text");
  {
    picture_test::Reference reference;
    cairo_t* cr = reference.cr();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    const double em = Pt(kTextEmSize);
    cairo_set_font_size(cr, em);
    cairo_font_extents_t extents;
    cairo_font_extents(cr, &extents);
    // The default layout keeps a sixth of an em before the text; the
    // baseline is one ascent below the layout's top.
    cairo_move_to(cr, Pt(kTextLayout.x) + em / 6, Pt(kTextLayout.y) + extents.ascent);
    SetColour(cr, 0xFF000000);
    cairo_show_text(cr, "Hi");
    picture_test::ExpectDrawsLike(page, reference, "emfplus-text", 24, 300);
  }
  // cairo keeps the toy font's pattern until its static data is reset.
  cairo_debug_reset_static_data();
  const std::string path = ExportSound(page, "emfplus-text-fonts");
  const auto fonts = zq::test::RunTool({"pdffonts", path});
  EXPECT_EQ(fonts.out.find("Liberation"), std::string::npos) << fonts.out;
  const auto text = zq::test::RunTool({"pdftotext", path, "-"});
  EXPECT_EQ(text.out.find("Hi"), std::string::npos);
}

TEST(EmfPlusPictures, AnEmfPlusOnlyPictureSkipsItsEmfRecordsUntilGetDc) {
  picture_test::Reference reference;
  cairo_t* cr = reference.cr();
  SetColour(cr, 0xFFFF0000);
  cairo_rectangle(cr, Pt(kEmfPlusFill.x), Pt(kEmfPlusFill.y), Pt(kEmfPlusFill.width), Pt(kEmfPlusFill.height));
  cairo_fill(cr);
  SetColour(cr, 0xFF000000);
  cairo_rectangle(cr, Pt(kEmfAfter.x), Pt(kEmfAfter.y), Pt(kEmfAfter.width), Pt(kEmfAfter.height));
  cairo_fill(cr);
  picture_test::ExpectDrawsLike(FixturePage("plusonly"), reference, "emfplus-plusonly");
}

TEST(EmfPlusPictures, ADualPictureDrawsOnceFromItsEmfRecords) {
  picture_test::Reference reference;
  cairo_t* cr = reference.cr();
  SetColour(cr, 0xFF000000);
  for (const Rect& r : {kEmfBefore, kEmfAfter}) {
    cairo_rectangle(cr, Pt(r.x), Pt(r.y), Pt(r.width), Pt(r.height));
    cairo_fill(cr);
  }
  picture_test::ExpectDrawsLike(FixturePage("dual"), reference, "emfplus-dual");
}

}  // namespace
