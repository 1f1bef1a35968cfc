// Pictures judged by their pixels: each shape kind, both fill modes, world
// transforms, clips and text as outlines, against cairo drawings of the same
// geometry (points, y downwards: the records' twips / 20). Long strokes
// and glyph edges are anti-aliased a little differently by the two
// renderers: their pixels may differ by more, a missing or misplaced part
// differs by the whole colour.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>

#include "host/emf_picture_records.h"
#include "tests/e2e/picture_render.h"

namespace {

using namespace picture_test;
using zq::host::EmfBuilder;
using zq::host::Xform;
namespace emr = ::emr;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kGreen = 0x00A000;

void SetRgb(cairo_t* cr, COLORREF colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, ((colour >> 16) & 0xFF) / 255.0);
}

// A solid brush and a solid pen of the width (twips) are selected.
void SelectPaint(EmfBuilder& emf, COLORREF brush, COLORREF pen, int32_t width) {
  emf.CreateBrush(1, 0, brush).SelectObject(1);
  emf.CreatePen(2, 0, width, pen).SelectObject(2);
}

// Paints and uses up the current path. The fill keeps the path for the stroke and comes first,
// since the inner half of the stroke must lie over it. The width is in points where SelectPaint
// takes twips: 80 there is 4 here.
void FillAndStroke(cairo_t* cr, COLORREF brush, COLORREF pen, double width) {
  SetRgb(cr, brush);
  cairo_fill_preserve(cr);
  SetRgb(cr, pen);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

// A circle's or an ellipse's path in the box (points).
void EllipsePath(cairo_t* cr, double left, double top, double right, double bottom) {
  // The unit circle is stretched only while the path is built. Points are fixed in device space as
  // they are added, so after the restore a stroke keeps an even width round the ellipse.
  cairo_save(cr);
  cairo_translate(cr, (left + right) / 2, (top + bottom) / 2);
  cairo_scale(cr, (right - left) / 2, (bottom - top) / 2);
  // Without a new subpath cairo would join the path's current point to the arc by a line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

TEST(PictureRendering, Rectangle) {
  const auto draw = [](EmfBuilder& e) {
    SelectPaint(e, kRed, kBlue, 80);
    zq::host::BoxRecord(e, emr::kRectangle, {400, 400, 2400, 1600});
  };
  Reference reference;
  cairo_rectangle(reference.cr(), 20, 20, 100, 60);
  FillAndStroke(reference.cr(), kRed, kBlue, 4);
  ExpectDrawsLike(draw, reference, "picture_rectangle");
}

TEST(PictureRendering, RoundRectangle) {
  const auto draw = [](EmfBuilder& e) {
    SelectPaint(e, kGreen, kBlue, 40);
    // The last two numbers are the whole width and height of the corner ellipse, not its radii:
    // 1200 and 800 twips make the 30 and 20 points used below.
    zq::host::RoundRectRecord(e, {400, 400, 3600, 2400}, 1200, 800);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  // Corners of 60 x 40 points: quarter ellipses of 30 x 20.
  const double l = 20, t = 20, r = 180, b = 120, rx = 30, ry = 20;
  cairo_new_path(cr);
  // Goes clockwise from the top right: corner 0 has its centre at (150, 40) and runs from -90
  // degrees, the top, to 0, the right. cairo_arc adds a line from the previous corner's end, which
  // draws the straight sides.
  for (int corner = 0; corner < 4; ++corner) {
    const double cx[] = {r - rx, r - rx, l + rx, l + rx};
    const double cy[] = {t + ry, b - ry, b - ry, t + ry};
    cairo_save(cr);
    cairo_translate(cr, cx[corner], cy[corner]);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, (corner - 1) * M_PI / 2, corner * M_PI / 2);
    cairo_restore(cr);
  }
  cairo_close_path(cr);
  FillAndStroke(cr, kGreen, kBlue, 2);
  ExpectDrawsLike(draw, reference, "picture_round_rectangle", 100, 400);
}

TEST(PictureRendering, EllipseOutsideAndInsideABracket) {
  const auto draw = [](EmfBuilder& e) {
    SelectPaint(e, kRed, kBlue, 40);
    zq::host::BoxRecord(e, emr::kEllipse, {200, 200, 1800, 1200});
    // Filled only: the null pen.
    e.SelectStockObject(8);
    zq::host::BoundsRecord(e, emr::kBeginPath);
    zq::host::BoxRecord(e, emr::kEllipse, {2000, 2000, 3800, 3800});
    zq::host::BoundsRecord(e, emr::kEndPath);
    zq::host::BoundsRecord(e, emr::kFillPath);
  };
  Reference reference;
  EllipsePath(reference.cr(), 10, 10, 90, 60);
  FillAndStroke(reference.cr(), kRed, kBlue, 2);
  EllipsePath(reference.cr(), 100, 100, 190, 190);
  SetRgb(reference.cr(), kRed);
  cairo_fill(reference.cr());
  ExpectDrawsLike(draw, reference, "picture_ellipses");
}

TEST(PictureRendering, PieChordAndArc) {
  const auto draw = [](EmfBuilder& e) {
    SelectPaint(e, kRed, kBlue, 40);
    // Counter-clockwise on the page from the right-hand point to the top.
    zq::host::ArcRecord(e, emr::kPie, {200, 200, 1800, 1800}, {1800, 1000}, {1000, 200});
    // From the right-hand point to the bottom the counter-clockwise way passes the top and the
    // left, so this chord's arc spans three quarters of the circle.
    zq::host::ArcRecord(e, emr::kChord, {2200, 200, 3800, 1800}, {3800, 1000}, {3000, 1800});
    zq::host::ArcRecord(e, emr::kArc, {200, 2200, 1800, 3800}, {1000, 2200}, {1000, 3800});
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  // Starting at the centre makes the closed path a slice with two radii; the chord below starts on
  // its arc, so closing it draws one straight edge.
  cairo_move_to(cr, 50, 50);
  cairo_line_to(cr, 90, 50);
  cairo_arc_negative(cr, 50, 50, 40, 0, -M_PI / 2);
  cairo_close_path(cr);
  FillAndStroke(cr, kRed, kBlue, 2);
  cairo_new_path(cr);
  // With y downwards cairo's angles grow clockwise, so the negative arc is the counter-clockwise
  // one. cairo lowers the end angle by whole turns until it is not above the start: pi / 2 becomes
  // -3 pi / 2, three quarters of a turn.
  cairo_arc_negative(cr, 150, 50, 40, 0, M_PI / 2);
  cairo_close_path(cr);
  FillAndStroke(cr, kRed, kBlue, 2);
  cairo_new_path(cr);
  cairo_arc_negative(cr, 50, 150, 40, -M_PI / 2, M_PI / 2);
  SetRgb(cr, kBlue);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  ExpectDrawsLike(draw, reference, "picture_arcs");
}

TEST(PictureRendering, PolyShapesAndBeziers) {
  const POINT zigzag[] = {{200, 2000}, {1000, 200}, {1800, 2000}, {2600, 200}};
  const POINT curve[] = {{200, 3800}, {1200, 2200}, {2800, 2200}, {3800, 3800}};
  const POINT triangle[] = {{3000, 200}, {3800, 1800}, {2200, 1800}};
  const auto draw = [&](EmfBuilder& e) {
    SelectPaint(e, kGreen, kRed, 60);
    zq::host::PolyRecord(e, emr::kPolyline16, zigzag);
    zq::host::PolyRecord(e, emr::kPolyBezier, curve);
    zq::host::PolyRecord(e, emr::kPolygon, triangle);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  // A plain solid pen from CreatePen strokes with mitred joins and round caps; cairo's own default
  // cap is flat.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 10, 100);
  cairo_line_to(cr, 50, 10);
  cairo_line_to(cr, 90, 100);
  cairo_line_to(cr, 130, 10);
  SetRgb(cr, kRed);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_move_to(cr, 10, 190);
  cairo_curve_to(cr, 60, 110, 140, 110, 190, 190);
  cairo_stroke(cr);
  cairo_move_to(cr, 150, 10);
  cairo_line_to(cr, 190, 90);
  cairo_line_to(cr, 110, 90);
  cairo_close_path(cr);
  FillAndStroke(cr, kGreen, kRed, 3);
  ExpectDrawsLike(draw, reference, "picture_poly_shapes", 100, 400);
}

TEST(PictureRendering, AngleArcPolyDrawAndPolyPolyline) {
  const POINT drawn[] = {{2200, 400}, {3800, 400}, {3800, 1200}, {3000, 1800}, {2200, 1200}, {2200, 800}};
  const uint8_t types[] = {6, 2, 4, 4, 4, 3};  // move, line, three Bezier points, line and close
  const POINT lines[] = {{400, 2400}, {1800, 2400}, {1800, 3600}, {2400, 2400}, {3800, 3600}};
  const auto draw = [&](EmfBuilder& e) {
    e.CreatePen(2, 0, 60, kBlue).SelectObject(2);
    // A line from the current position to the arc's start, then half a turn
    // counter-clockwise on the page.
    zq::host::MoveToRecord(e, 200, 1200);
    // Centre, radius, start angle and sweep. The arc starts at (1600, 1200), 80 and 60 in points,
    // so the linking line runs there from (10, 60), and it ends at (20, 60).
    zq::host::AngleArcRecord(e, {1000, 1200}, 600, 0, 180);
    zq::host::PolyDrawRecord(e, emr::kPolyDraw16, drawn, types);
    zq::host::PolyPolyRecord(e, emr::kPolyPolyline16, std::vector<uint32_t>{3, 2}, lines);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, 10, 60);
  cairo_line_to(cr, 80, 60);
  cairo_arc_negative(cr, 50, 60, 30, 0, -M_PI);
  cairo_new_sub_path(cr);
  cairo_move_to(cr, 110, 20);
  cairo_line_to(cr, 190, 20);
  cairo_curve_to(cr, 190, 60, 150, 90, 110, 60);
  cairo_line_to(cr, 110, 40);
  cairo_close_path(cr);
  cairo_move_to(cr, 20, 120);
  cairo_line_to(cr, 90, 120);
  cairo_line_to(cr, 90, 180);
  cairo_move_to(cr, 120, 120);
  cairo_line_to(cr, 190, 180);
  SetRgb(cr, kBlue);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  ExpectDrawsLike(draw, reference, "picture_angle_arc_poly_draw", 100, 400);
}

// A pentagram and two nested squares: their middles are holes under the
// alternate rule and filled under the winding rule.
class PictureFillModes : public testing::TestWithParam<int> {};

TEST_P(PictureFillModes, FollowThePolyFillMode) {
  const int mode = GetParam();
  std::vector<POINT> star;
  // Steps of 144 degrees visit every second corner of a pentagon, so the edges cross. Point 0 is
  // the top, (1000, 100), and point 1 is (1529, 1728). Rounding to twips happens here, so cairo
  // gets the very points the records carry.
  for (int i = 0; i < 5; ++i) {
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back({static_cast<int32_t>(std::lround(1000 + 900 * std::cos(a))),
                    static_cast<int32_t>(std::lround(1000 + 900 * std::sin(a)))});
  }
  // Both squares run the same way round, so the inner one is enclosed twice and the winding rule
  // fills it. Opposite directions would cancel and leave a hole under both rules.
  const POINT squares[] = {{2200, 2200}, {3800, 2200}, {3800, 3800}, {2200, 3800},
                           {2600, 2600}, {3400, 2600}, {3400, 3400}, {2600, 3400}};
  const auto draw = [&](EmfBuilder& e) {
    e.CreateBrush(1, 0, kBlue).SelectObject(1).SelectStockObject(8);
    zq::host::ValueRecord(e, emr::kSetPolyFillMode, static_cast<uint32_t>(mode));
    zq::host::PolyRecord(e, emr::kPolygon16, star);
    zq::host::PolyPolyRecord(e, emr::kPolyPolygon, std::vector<uint32_t>{4, 4}, squares);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_fill_rule(cr, mode == 2 ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  for (size_t i = 0; i < star.size(); ++i) cairo_line_to(cr, star[i].x / 20.0, star[i].y / 20.0);
  cairo_close_path(cr);
  for (int square = 0; square < 2; ++square) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 4; ++i) cairo_line_to(cr, squares[square * 4 + i].x / 20.0, squares[square * 4 + i].y / 20.0);
    cairo_close_path(cr);
  }
  SetRgb(cr, kBlue);
  cairo_fill(cr);
  ExpectDrawsLike(draw, reference, mode == 2 ? "picture_winding" : "picture_alternate");
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureFillModes, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& c) { return c.param == 2 ? "Winding" : "Alternate"; });

TEST(PictureRendering, WorldTransforms) {
  const float c = std::cos(static_cast<float>(M_PI / 6)), s = std::sin(static_cast<float>(M_PI / 6));
  const auto draw = [&](EmfBuilder& e) {
    SelectPaint(e, kRed, kBlue, 40);
    e.SaveDc();
    // Turns by 30 degrees clockwise on the page, then moves by (100, 20) points: the rectangle's
    // corner (1200, 0) lands at about (3039, 1000) twips.
    zq::host::SetWorldTransformRecord(e, Xform{c, s, -s, c, 2000, 400});
    zq::host::BoxRecord(e, emr::kRectangle, {0, 0, 1200, 800});
    // Mode 2 applies the new matrix before the one in force. The ellipse is halved, moved 1600
    // twips down and only then turned, so its offset follows the slant of the rectangle.
    zq::host::ModifyWorldTransformRecord(e, Xform{0.5f, 0, 0, 0.5f, 0, 1600}, 2);
    zq::host::BoxRecord(e, emr::kEllipse, {0, 0, 1600, 1600});
    e.RestoreDc(-1);
    zq::host::BoxRecord(e, emr::kRectangle, {200, 3000, 1000, 3800});
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_save(cr);
  cairo_matrix_t m;
  cairo_matrix_init(&m, c, s, -s, c, 100, 20);
  cairo_transform(cr, &m);
  cairo_rectangle(cr, 0, 0, 60, 40);
  cairo_restore(cr);
  FillAndStroke(cr, kRed, kBlue, 2);
  cairo_save(cr);
  cairo_transform(cr, &m);
  cairo_translate(cr, 0, 80);
  cairo_scale(cr, 0.5, 0.5);
  EllipsePath(cr, 0, 0, 80, 80);
  cairo_restore(cr);
  // The ellipse's path outlives each restore, because cairo_save does not cover the path. The
  // transform is set again only for the pen; it leaves the points already added alone.
  cairo_save(cr);
  cairo_transform(cr, &m);
  cairo_scale(cr, 0.5, 0.5);
  SetRgb(cr, kRed);
  cairo_fill_preserve(cr);
  cairo_restore(cr);
  cairo_save(cr);
  cairo_transform(cr, &m);
  cairo_scale(cr, 0.5, 0.5);
  SetRgb(cr, kBlue);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, 10, 150, 40, 40);
  FillAndStroke(cr, kRed, kBlue, 2);
  ExpectDrawsLike(draw, reference, "picture_transforms");
}

TEST(PictureRendering, ClipsByRectangleAndByPath) {
  const auto draw = [](EmfBuilder& e) {
    e.CreateBrush(1, 0, kGreen).SelectObject(1).SelectStockObject(8);
    // Intersecting can only narrow a clip, so saving and restoring the context is what lifts it
    // before the next shape.
    e.SaveDc();
    zq::host::IntersectClipRecord(e, {400, 400, 1600, 1200});
    zq::host::BoxRecord(e, emr::kRectangle, {0, 0, 4000, 2000});
    e.RestoreDc(-1);
    e.SaveDc();
    zq::host::BoundsRecord(e, emr::kBeginPath);
    zq::host::BoxRecord(e, emr::kEllipse, {2000, 2000, 3600, 3600});
    zq::host::BoundsRecord(e, emr::kEndPath);
    // Mode 1 intersects the path with the clip in force. The ellipse spans 100 to 180 points and
    // the rectangle stops at 140, so only its left half is painted.
    zq::host::ValueRecord(e, emr::kSelectClipPath, 1);
    zq::host::BoxRecord(e, emr::kRectangle, {2000, 2000, 2800, 4000});
    e.RestoreDc(-1);
    // Outside both clips again.
    zq::host::BoxRecord(e, emr::kRectangle, {200, 3000, 600, 3800});
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  SetRgb(cr, kGreen);
  cairo_rectangle(cr, 20, 20, 60, 40);
  cairo_fill(cr);
  cairo_save(cr);
  EllipsePath(cr, 100, 100, 180, 180);
  cairo_clip(cr);
  cairo_rectangle(cr, 100, 100, 40, 100);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_rectangle(cr, 10, 150, 20, 40);
  cairo_fill(cr);
  ExpectDrawsLike(draw, reference, "picture_clips");
}

TEST(PictureRendering, PathBracketWithLinesAndArcs) {
  const POINT more[] = {{3600, 3600}, {400, 3600}};
  const auto draw = [&](EmfBuilder& e) {
    SelectPaint(e, kRed, kBlue, 60);
    zq::host::BoundsRecord(e, emr::kBeginPath);
    zq::host::MoveToRecord(e, 400, 2000);
    zq::host::LineToRecord(e, 2000, 400);
    // First draws a line from the current position to the arc's start at (2800, 400), and leaves
    // the position at the arc's end, (3600, 1200), where the next record goes on.
    zq::host::ArcRecord(e, emr::kArcTo, {2000, 400, 3600, 2000}, {2800, 400}, {3600, 1200});
    zq::host::PolyRecord(e, emr::kPolylineTo, more);
    zq::host::BoundsRecord(e, emr::kCloseFigure);
    zq::host::BoundsRecord(e, emr::kEndPath);
    zq::host::BoundsRecord(e, emr::kStrokeAndFillPath);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_move_to(cr, 20, 100);
  cairo_line_to(cr, 100, 20);
  // The arc of the box from its top to its right, counter-clockwise on the page.
  cairo_line_to(cr, 140, 20);
  // From -pi / 2 the end angle 0 is lowered to -2 pi, so the arc takes the long way round by the
  // left and the bottom.
  cairo_arc_negative(cr, 140, 60, 40, -M_PI / 2, 0);
  cairo_line_to(cr, 180, 180);
  cairo_line_to(cr, 20, 180);
  cairo_close_path(cr);
  FillAndStroke(cr, kRed, kBlue, 3);
  ExpectDrawsLike(draw, reference, "picture_path_bracket", 100, 400);
}

// A path is painted, or clips, where it was when its bracket closed: the
// context keeps it in device space, whatever transform is set before the
// record that uses it. Shapes drawn after it follow the new transform.
TEST(PictureRendering, HeldPathsStayWhereTheirBracketLeftThem) {
  const auto draw = [](EmfBuilder& e) {
    e.CreateBrush(1, 0, kRed).SelectObject(1).SelectStockObject(8);
    zq::host::BoundsRecord(e, emr::kBeginPath);
    zq::host::BoxRecord(e, emr::kRectangle, {400, 400, 1600, 1600});
    zq::host::BoundsRecord(e, emr::kEndPath);
    // Applied to the held path, this would move the red square's corner from (20, 20) to (140, 60)
    // points.
    zq::host::SetWorldTransformRecord(e, Xform{2, 0, 0, 2, 2000, 400});
    zq::host::BoundsRecord(e, emr::kFillPath);
    zq::host::BoxRecord(e, emr::kRectangle, {0, 0, 400, 400});  // (100, 20) to (140, 60) points
    // A clip path made under one transform and selected under another.
    e.SaveDc();
    zq::host::BoundsRecord(e, emr::kBeginPath);
    zq::host::BoxRecord(e, emr::kEllipse, {0, 600, 800, 1400});  // (100, 80) to (180, 160) points
    zq::host::BoundsRecord(e, emr::kEndPath);
    // Mode 1 resets the transform to identity, so the blue rectangle is given in page units; the
    // clip path made above keeps its place.
    zq::host::ModifyWorldTransformRecord(e, Xform{}, 1);
    zq::host::ValueRecord(e, emr::kSelectClipPath, 1);
    e.CreateBrush(2, 0, kBlue).SelectObject(2);
    zq::host::BoxRecord(e, emr::kRectangle, {2000, 1600, 3600, 4000});
    e.RestoreDc(-1);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  SetRgb(cr, kRed);
  cairo_rectangle(cr, 20, 20, 60, 60);
  cairo_rectangle(cr, 100, 20, 40, 40);
  cairo_fill(cr);
  cairo_save(cr);
  EllipsePath(cr, 100, 80, 180, 160);
  cairo_clip(cr);
  SetRgb(cr, kBlue);
  cairo_rectangle(cr, 100, 80, 80, 120);
  cairo_fill(cr);
  cairo_restore(cr);
  ExpectDrawsLike(draw, reference, "picture_held_paths");
}

// Advances in twips of each character of the text, as cairo places them.
std::vector<int32_t> Advances(cairo_t* cr, const char* text) {
  // Needs the font set on the context first. The text is taken byte by byte, so it must be ASCII:
  // a longer UTF-8 character would be cut into invalid pieces.
  std::vector<int32_t> advances;
  for (const char* c = text; *c != 0; ++c) {
    const char one[2] = {*c, 0};
    cairo_text_extents_t extents;
    cairo_text_extents(cr, one, &extents);
    advances.push_back(static_cast<int32_t>(std::lround(extents.x_advance * 20)));
  }
  return advances;
}

void DrawTextPicture(const std::function<void(EmfBuilder&)>& before, const std::string& stem);

TEST(PictureRendering, TextAsOutlines) {
  DrawTextPicture([](EmfBuilder&) {}, "picture_text");
  // cairo's font caches hold fontconfig patterns until they are reset.
  cairo_debug_reset_static_data();
}

// Text is drawn in its colour at full opacity, whatever the brush: here a
// pattern brush of all pixels set, which leaves fills transparent.
TEST(PictureRendering, TextIsOpaqueUnderATranslucentBrush) {
  DrawTextPicture(
      [](EmfBuilder& e) {
        const uint32_t palette[] = {0, 0xFFFFFF};
        e.CreateDibPatternBrush(9, zq::host::MakeDib(8, 8, 1, palette, zq::host::Bytes(32, 0xFF))).SelectObject(9);
      },
      "picture_text_translucent_brush");
  // DrawTextPicture has returned and freed its Reference by now: cairo permits this reset only
  // while no cairo objects are alive.
  cairo_debug_reset_static_data();
}

// The records of the first argument run ahead of the text and do not touch the reference, so both
// tests expect the same picture whatever is selected there.
void DrawTextPicture(const std::function<void(EmfBuilder&)>& before, const std::string& stem) {
  Reference reference;
  cairo_t* cr = reference.cr();
  UseOutlineFont(cr, "DejaVu Sans", 48);
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  const std::vector<int32_t> hi = Advances(cr, "Hi!");
  const std::vector<int32_t> ok = Advances(cr, "Ok");

  const auto draw = [&](EmfBuilder& e) {
    before(e);
    zq::host::LogFont font;
    font.face = u"DejaVu Sans";
    // A negative height asks for the em size, which is what cairo's font size means; a positive
    // one would count the cell with its internal leading.
    font.height = -960;  // 48 points
    e.CreateFont(3, font).SelectObject(3).SetTextColor(kBlue);
    e.ExtTextOutW(400, 1600, u"Hi!", hi);
    // In opaque mode the text box is filled first.
    e.SetBkMode(2).SetBkColor(0x00FFFF).SetTextColor(kRed);
    e.ExtTextOutW(400, 3000, u"Ok", ok);
  };
  // The reference point is the text's top-left corner (TA_TOP | TA_LEFT).
  SetRgb(cr, kBlue);
  // cairo places text by its baseline, the record by its top: 1600 twips are 80 points, and the
  // ascent is added.
  cairo_move_to(cr, 20, 80 + extents.ascent);
  cairo_show_text(cr, "Hi!");
  SetRgb(cr, 0x00FFFF);
  // The opaque box is as wide as the advances together and as high as ascent plus descent, and it
  // is filled before the letters so that they stay visible.
  cairo_rectangle(cr, 20, 150, (ok[0] + ok[1]) / 20.0, extents.ascent + extents.descent);
  cairo_fill(cr);
  SetRgb(cr, kRed);
  cairo_move_to(cr, 20, 150 + extents.ascent);
  cairo_show_text(cr, "Ok");
  ExpectDrawsLike(draw, reference, stem, 100, 400);
}

}  // namespace
