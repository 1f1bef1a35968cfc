// Pens and brushes selected in pictures, through ZQ_Export: every pen style,
// width, cap and join, the dashes, and solid, hatched, stock and pattern
// brushes, each against the same drawing made by cairo.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <span>
#include <sstream>
#include <vector>

#include "tests/e2e/pattern_bitmaps.h"
#include "tests/e2e/picture_render.h"

namespace {

using pattern_test::GreenWhitePattern;
using pattern_test::HalfPattern;
using pattern_test::RedBluePattern;
using picture_test::Reference;
using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

// The cap and join bits below are or-ed onto the geometric bit. A round cap and a round join have
// the value zero, so GeometricRound passes this bit alone.
constexpr uint32_t kGeometric = 0x10000;
constexpr uint32_t kEndSquare = 0x100;
constexpr uint32_t kEndFlat = 0x200;
constexpr uint32_t kJoinBevel = 0x1000;
constexpr uint32_t kJoinMiter = 0x2000;
constexpr uint32_t kBlackPen = 7;
constexpr uint32_t kNullPen = 8;
constexpr uint32_t kGrayBrush = 2;

// A zigzag with right angles, in twips.
const std::vector<POINT> kZigzag = {{600, 3000}, {1600, 1000}, {2600, 3000}, {3600, 1000}};

// Leaves the zigzag as cairo's current path and paints nothing, so the caller sets its pen and
// strokes afterwards. The path stays open, which lets both end caps show; {1600, 1000} becomes the
// point (80, 50).
void TraceZigzag(cairo_t* cr) {
  cairo_move_to(cr, kZigzag[0].x / 20.0, kZigzag[0].y / 20.0);
  for (size_t i = 1; i < kZigzag.size(); ++i) cairo_line_to(cr, kZigzag[i].x / 20.0, kZigzag[i].y / 20.0);
}

// One row states the same pen twice, once as the picture's record and once as cairo's settings.
// Nothing derives one from the other, so they change together: 240 twips go with a lineWidth of
// 12.
struct PenCase {
  const char* name;
  bool extended;  // EMR_EXTCREATEPEN rather than EMR_CREATEPEN
  uint32_t style;
  int32_t width;  // twips
  // What cairo is told: width in points, cap, join and dash lengths.
  double lineWidth;
  // In the rows below the solid pens of EMR_CREATEPEN expect round caps and mitred joins, the
  // dashed ones flat caps and round joins.
  cairo_line_cap_t cap;
  cairo_line_join_t join;
  // Points on and off in turn, empty for a solid line. cairo reads a single entry as both lengths,
  // so {4} is 4 on and 4 off. The entries grow with the pen: at 80 twips, 4 points, a dash is 3 x
  // 4 = 12 and a gap 4, and at 160 twips they are 24 and 8.
  std::vector<double> dashes;
};

const PenCase kPens[] = {
    {"SolidThin", false, 0, 20, 1, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_MITER, {}},
    {"SolidWide", false, 0, 240, 12, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_MITER, {}},
    {"GeometricRound", true, kGeometric, 240, 12, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_ROUND, {}},
    {"GeometricFlatBevel", true, kGeometric | kEndFlat | kJoinBevel, 240, 12, CAIRO_LINE_CAP_BUTT,
     CAIRO_LINE_JOIN_BEVEL, {}},
    {"GeometricSquareMiter", true, kGeometric | kEndSquare | kJoinMiter, 240, 12, CAIRO_LINE_CAP_SQUARE,
     CAIRO_LINE_JOIN_MITER, {}},
    // One twip wide, whatever the width asked for; both renderers draw a
    // line that thin one pixel wide.
    {"Cosmetic", true, 0, 400, 1, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_MITER, {}},
    {"Dash", false, 1, 80, 4, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_ROUND, {12, 4}},
    {"Dot", false, 2, 80, 4, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_ROUND, {4}},
    {"DashDot", false, 3, 80, 4, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_ROUND, {12, 4, 4, 4}},
    {"DashDotDot", false, 4, 80, 4, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_ROUND, {12, 4, 4, 4, 4, 4}},
    {"GeometricDashFlatMiter", true, kGeometric | kEndFlat | kJoinMiter | 1, 160, 8, CAIRO_LINE_CAP_BUTT,
     CAIRO_LINE_JOIN_MITER, {24, 8}},
    // A negative width draws as its size.
    {"NegativeWidth", false, 0, -240, 12, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_JOIN_MITER, {}},
    {"NegativeWidthDashed", false, 1, -80, 4, CAIRO_LINE_CAP_BUTT, CAIRO_LINE_JOIN_ROUND, {12, 4}},
};

void PrintTo(const PenCase& c, std::ostream* out) { *out << c.name; }

class PicturePens : public testing::TestWithParam<PenCase> {};

TEST_P(PicturePens, StrokeAsCairoDoes) {
  const PenCase& c = GetParam();
  const auto draw = [&](EmfBuilder& e) {
    if (c.extended) {
      e.ExtCreatePen(1, c.style, static_cast<uint32_t>(c.width), 0x0000C0);
    } else {
      e.CreatePen(1, c.style, c.width, 0x0000C0);
    }
    // Creating the pen only files it under handle 1; it strokes nothing until it is selected.
    e.SelectObject(1);
    zq::host::PolyRecord(e, emr::kPolyline, kZigzag);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  // 0x0000C0 has its red in the low byte, so cairo gets 192 / 255 of red and no green or blue.
  cairo_set_source_rgb(cr, 0xC0 / 255.0, 0, 0);
  cairo_set_line_width(cr, c.lineWidth);
  cairo_set_line_cap(cr, c.cap);
  cairo_set_line_join(cr, c.join);
  if (!c.dashes.empty()) cairo_set_dash(cr, c.dashes.data(), static_cast<int>(c.dashes.size()), 0);
  TraceZigzag(cr);
  cairo_stroke(cr);
  const std::string stem = std::string("picture-pen-") + c.name;
  const picture_test::ExportedPictures exported = picture_test::ExportPicture(picture_test::kWholePage, draw, stem);
  // Ten pixels may differ by more than 64. That holds the caps to account: a square cap on the
  // 12-point line reaches 6 points past each end over a width of 12, far more than ten pixels.
  picture_test::ExpectLooksLike(exported, reference, 64, 10);
  // Every width written is a valid operand: not negative.
  ASSERT_EQ(exported.forms.size(), 1u);
  // Searches for a line that is a negative number and the width operator, such as "-12.0 w". The
  // two NegativeWidth cases are the ones whose sign would show up here if it reached the form.
  EXPECT_EQ(std::regex_search(exported.forms[0].content, std::regex(R"((^|\n)-[0-9.]+ w\n)")), false)
      << exported.forms[0].content;
}

INSTANTIATE_TEST_SUITE_P(Picture, PicturePens, testing::ValuesIn(kPens),
                         [](const testing::TestParamInfo<PenCase>& c) { return c.param.name; });

// The dashed red pen is selected but draws nothing. Were its dash pattern or colour left in force,
// the stock pen's line would show gaps or red.
TEST(PicturePens, StockPenAfterADashedPenIsSolid) {
  const auto draw = [](EmfBuilder& e) {
    e.CreatePen(1, 1, 80, 0x0000FF).SelectObject(1);
    e.SelectStockObject(kBlackPen);
    zq::host::PolyRecord(e, emr::kPolyline, kZigzag);
  };
  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);  // a one-twip line is drawn one pixel wide
  TraceZigzag(cr);
  cairo_stroke(cr);
  picture_test::ExpectDrawsLike(draw, reference, "picture-pen-stock-after-dash", 64, 10);
}

// Pens and brushes that draw nothing: a pen of style PS_NULL is no pen, as
// the stock NULL_PEN, and a record that only strokes or only fills draws
// nothing when that side is null (it neither strokes nor fills in the
// colour selected before).
constexpr uint32_t kPsNull = 5;
constexpr uint32_t kBsNull = 1;
// Has the same value as kPsNull but is the number of a stock object, not a pen style; the compiler
// would not notice one used for the other.
constexpr uint32_t kNullBrush = 5;
constexpr COLORREF kRedFill = 0x0000FF;
constexpr COLORREF kBlueStroke = 0xFF0000;
// From 50 to 150 points both ways, which is the rectangle the test below has cairo fill; the two
// must stay equal.
const RECT kSquare{1000, 1000, 3000, 3000};

// Inside the bracket the rectangle only adds to the path and marks nothing. The paint argument is
// the type of the record that then uses the path: fill, stroke or both.
void SquarePath(EmfBuilder& e, uint32_t paint) {
  zq::host::BoundsRecord(e, emr::kBeginPath);
  zq::host::BoxRecord(e, emr::kRectangle, kSquare);
  zq::host::BoundsRecord(e, emr::kEndPath);
  zq::host::BoundsRecord(e, paint);
}

struct NullSideCase {
  const char* name;
  // Handles 1 and 2 already hold that brush and pen, so the cases file their own objects under 3
  // and 4.
  std::function<void(EmfBuilder&)> draw;  // after a red brush and a wide blue pen
  bool filled;                            // the square filled red, else nothing drawn
};

// The fifth point repeats the first, as a polyline does not close itself. A polygon does, so its
// case takes the first four.
const POINT kSquarePoints[] = {{1000, 1000}, {3000, 1000}, {3000, 3000}, {1000, 3000}, {1000, 1000}};

const NullSideCase kNullSides[] = {
    {"PsNullPenRectangle",
     [](EmfBuilder& e) {
       e.CreatePen(3, kPsNull, 80, kBlueStroke).SelectObject(3);
       zq::host::BoxRecord(e, emr::kRectangle, kSquare);
     },
     true},
    {"ExtPsNullPenPolygon",
     [](EmfBuilder& e) {
       e.ExtCreatePen(3, kGeometric | kPsNull, 80, kBlueStroke).SelectObject(3);
       zq::host::PolyRecord(e, emr::kPolygon16, std::span(kSquarePoints, 4));
     },
     true},
    {"PsNullPenStrokeAndFillPath",
     [](EmfBuilder& e) {
       e.CreatePen(3, kPsNull, 80, kBlueStroke).SelectObject(3);
       SquarePath(e, emr::kStrokeAndFillPath);
     },
     true},
    {"PsNullPenPolyline",
     [](EmfBuilder& e) {
       e.CreatePen(3, kPsNull, 80, kBlueStroke).SelectObject(3);
       // A polyline has no inside: the red brush is still selected, yet nothing may be filled.
       zq::host::PolyRecord(e, emr::kPolyline, kSquarePoints);
     },
     false},
    {"PsNullPenStrokePath",
     [](EmfBuilder& e) {
       e.CreatePen(3, kPsNull, 80, kBlueStroke).SelectObject(3);
       SquarePath(e, emr::kStrokePath);
     },
     false},
    {"StockNullPenLine",
     [](EmfBuilder& e) {
       e.SelectStockObject(kNullPen);
       zq::host::MoveToRecord(e, 1000, 2000);
       zq::host::LineToRecord(e, 3000, 2000);
     },
     false},
    {"StockNullBrushFillPath",
     [](EmfBuilder& e) {
       e.SelectStockObject(kNullBrush);
       SquarePath(e, emr::kFillPath);
     },
     false},
    {"CreatedNullBrushFillPath",
     [](EmfBuilder& e) {
       e.CreateBrush(4, kBsNull, kRedFill).SelectObject(4);
       SquarePath(e, emr::kFillPath);
     },
     false},
    {"StockNullBrushPatCopy",
     [](EmfBuilder& e) {
       e.SelectStockObject(kNullBrush);
       // This blit has no source bitmap and paints only with the selected brush, so a null brush
       // leaves nothing to draw.
       e.BitBlt(kSquare, rop::kPatCopy);
     },
     false},
    {"CreatedNullBrushPatCopy",
     [](EmfBuilder& e) {
       e.CreateBrush(4, kBsNull, kRedFill).SelectObject(4);
       e.BitBlt(kSquare, rop::kPatCopy);
     },
     false},
    {"PsNullPenAndNullBrushRectangle",
     [](EmfBuilder& e) {
       e.CreatePen(3, kPsNull, 80, kBlueStroke).SelectObject(3);
       e.CreateBrush(4, kBsNull, kRedFill).SelectObject(4);
       zq::host::BoxRecord(e, emr::kRectangle, kSquare);
     },
     false},
};

void PrintTo(const NullSideCase& c, std::ostream* out) { *out << c.name; }

class PictureNullSides : public testing::TestWithParam<NullSideCase> {};

TEST_P(PictureNullSides, DrawNothingOnTheirSide) {
  const NullSideCase& c = GetParam();
  const auto draw = [&](EmfBuilder& e) {
    e.CreateBrush(1, 0, kRedFill).SelectObject(1);
    e.CreatePen(2, 0, 80, kBlueStroke).SelectObject(2);
    c.draw(e);
  };
  Reference reference;
  if (c.filled) {
    cairo_set_source_rgb(reference.cr(), 1, 0, 0);
    cairo_rectangle(reference.cr(), 50, 50, 100, 100);
    cairo_fill(reference.cr());
  }
  const picture_test::ExportedPictures exported =
      picture_test::ExportPicture(picture_test::kWholePage, draw, std::string("picture-null-") + c.name);
  picture_test::ExpectLooksLike(exported, reference, 4, 4);
  ASSERT_EQ(exported.forms.size(), 1u);
  const std::string drawing = picture_test::Drawing(exported.forms[0].content);
  // The pixels alone could miss a thin stroke in the fill's own colour, so the operators are
  // counted as well.
  EXPECT_EQ(picture_test::CountOperators(drawing, {"S", "s", "b", "b*", "B", "B*"}), 0) << drawing;
  EXPECT_EQ(picture_test::CountOperators(drawing, {"f", "f*"}), c.filled ? 1 : 0) << drawing;
  EXPECT_TRUE(picture_test::PathsArePaintedAtOnce(drawing)) << drawing;
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureNullSides, testing::ValuesIn(kNullSides),
                         [](const testing::TestParamInfo<NullSideCase>& c) { return c.param.name; });

struct BrushCase {
  const char* name;
  std::function<void(EmfBuilder&)> select;
  // Channels from 0 to 1. Over the white page an alpha of 128 / 255 turns blue into about (127,
  // 127, 255).
  double red, green, blue, alpha;  // what cairo paints
};

const BrushCase kBrushes[] = {
    {"Solid", [](EmfBuilder& e) { e.CreateBrush(1, 0, 0x0000FF).SelectObject(1); }, 1, 0, 0, 1},
    // The hatch lines are not drawn: the hatch colour fills the area.
    {"Hatched", [](EmfBuilder& e) { e.CreateBrush(1, 2, 0x00FF00, 2).SelectObject(1); }, 0, 1, 0, 1},
    {"HatchedInTextColour",
     [](EmfBuilder& e) { e.SetTextColor(0xFF0000).CreateBrush(1, 2, 0x00FF00, 9).SelectObject(1); }, 0, 0, 1, 1},
    {"HatchedInBackgroundColour",
     [](EmfBuilder& e) { e.SetBkColor(0x00FFFF).CreateBrush(1, 2, 0x00FF00, 10).SelectObject(1); }, 1, 1, 0, 1},
    {"Stock", [](EmfBuilder& e) { e.SelectStockObject(kGrayBrush); }, 128 / 255.0, 128 / 255.0, 128 / 255.0, 1},
    {"Mono", [](EmfBuilder& e) { e.CreateMonoBrush(1, MakeDib(8, 8, 1)).SelectObject(1); }, 1, 1, 1, 1},
    // A pattern keeps the colour of the brush before it and sets its opacity.
    {"Pattern",
     [](EmfBuilder& e) {
       const uint32_t palette[] = {0, 0xFFFFFF};
       e.CreateBrush(1, 0, 0xFF0000).SelectObject(1);
       e.CreateDibPatternBrush(2, MakeDib(8, 8, 1, palette, HalfPattern())).SelectObject(2);
     },
     0, 0, 1, 128 / 255.0},
    // A pattern filed again under its handle paints with its own opacity.
    {"PatternFiledAgain",
     [](EmfBuilder& e) {
       const uint32_t palette[] = {0, 0xFFFFFF};
       e.CreateBrush(1, 0, 0xFF0000).SelectObject(1);
       e.CreateDibPatternBrush(2, MakeDib(8, 8, 1, palette)).SelectObject(2);
       // Handle 2 is filed over while its first pattern is selected, so the case passes only if
       // the second selection takes the new bitmap's opacity.
       e.CreateDibPatternBrush(2, MakeDib(8, 8, 1, palette, HalfPattern())).SelectObject(2);
     },
     0, 0, 1, 128 / 255.0},
    // A pen selected after it leaves the fill translucent.
    {"PatternThenPen",
     [](EmfBuilder& e) {
       const uint32_t palette[] = {0, 0xFFFFFF};
       e.CreateBrush(1, 0, 0xFF0000).SelectObject(1);
       e.CreateDibPatternBrush(2, MakeDib(8, 8, 1, palette, HalfPattern())).SelectObject(2);
       e.SelectStockObject(kBlackPen);
     },
     0, 0, 1, 128 / 255.0},
    // A pattern of colours paints opaque in their mean colour.
    {"ColourPattern8Bit", [](EmfBuilder& e) { e.CreateDibPatternBrush(1, RedBluePattern()).SelectObject(1); },
     128 / 255.0, 0, 128 / 255.0, 1},
    {"ColourPattern24Bit", [](EmfBuilder& e) { e.CreateDibPatternBrush(1, GreenWhitePattern()).SelectObject(1); },
     128 / 255.0, 1, 128 / 255.0, 1},
    {"ColourPatternAfterATranslucentOne",
     [](EmfBuilder& e) {
       const uint32_t palette[] = {0, 0xFFFFFF};
       e.CreateDibPatternBrush(1, MakeDib(8, 8, 1, palette, HalfPattern())).SelectObject(1);
       // The expected alpha is 1: the opacity set by the pattern before must not carry over to
       // this one.
       e.CreateDibPatternBrush(2, RedBluePattern()).SelectObject(2);
     },
     128 / 255.0, 0, 128 / 255.0, 1},
};

void PrintTo(const BrushCase& c, std::ostream* out) { *out << c.name; }

class PictureBrushes : public testing::TestWithParam<BrushCase> {};

TEST_P(PictureBrushes, FillAsCairoDoes) {
  const BrushCase& c = GetParam();
  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  // 400 twips are 20 points, 1800 - 400 are 70 and 3600 - 400 are 160. The two areas lie apart, so
  // a translucent brush is not laid on twice anywhere.
  cairo_rectangle(cr, 20, 20, 70, 160);
  cairo_rectangle(cr, 110, 20, 70, 160);
  cairo_fill(cr);
  // A blit of the brush, and a rectangle painted by it without a pen.
  const auto draw = [&](EmfBuilder& e) {
    c.select(e);
    e.BitBlt({400, 400, 1800, 3600}, rop::kPatCopy);
    // Otherwise a black pen would outline the rectangle. It touches only the pen, so the brush
    // chosen above still fills.
    e.SelectStockObject(kNullPen);
    zq::host::BoxRecord(e, emr::kRectangle, {2200, 400, 3600, 3600});
  };
  // The edges fall on whole pixels, so neither renderer shades them: no pixel may differ by more
  // than 4.
  picture_test::ExpectDrawsLike(draw, reference, std::string("picture-brush-") + c.name, 4, 0);
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureBrushes, testing::ValuesIn(kBrushes),
                         [](const testing::TestParamInfo<BrushCase>& c) { return c.param.name; });

}  // namespace
