// EMF+ gradient brushes and pens through ZQ_Export in the shapes that used
// to leave parts unpainted (sheared and scaled brush transforms, runs of
// many tiles, pens whose widening fails, clips past the export's
// allowance) and pens of odd operands: each page is rendered by pdftoppm
// and compared with cairo's drawing of the same geometry, and the content
// keeps its operands and resources sound.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/picture_render.h"
#include "tests/support/emfplus_bytes.h"
#include "tests/support/tools.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Data = zq::test::EmfPlusData;

constexpr uint16_t kObject = 0x4008;
constexpr uint16_t kFillRects = 0x400A;
constexpr uint16_t kDrawLines = 0x400D;
constexpr uint16_t kFillPath = 0x4014;
constexpr uint16_t kDrawBeziers = 0x4019;
constexpr uint16_t kSetClipPath = 0x4033;
constexpr uint16_t kBrushObject = 0x0100, kPenObject = 0x0200, kPathObject = 0x0300;
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

Bytes Record(uint16_t type, uint16_t flags, const Data& data) { return zq::test::EmfPlusRecordBytes(type, flags, data); }

// Each record in an "EMF+" comment of its own, after the header.
void Comments(zq::host::EmfBuilder& emf, const std::vector<Bytes>& records) {
  for (const Bytes& record : records) emf.GdiComment(zq::test::EmfPlusComment(record));
}

Bytes Header() { return Record(0x4001, 0, Data().U32(0xDBC01002).U32(0).U32(96).U32(96)); }

// The records, after the header, as the picture of the whole page.
picture_test::ExportedPictures ExportRecords(const std::vector<Bytes>& records, const std::string& stem) {
  return picture_test::ExportPicture(
      picture_test::kWholePage,
      [&](zq::host::EmfBuilder& emf) {
        Comments(emf, {Header()});
        Comments(emf, records);
      },
      stem);
}

struct Brush {
  float x = 0, y = 0, width = 1000, height = 100;  // RectF, twips
  int32_t wrap = 0;                                // 0 Tile, 1 TileFlipX
  std::vector<float> transform;                    // XFORM order; empty for none
  uint32_t start = kRed, end = kBlue;
};

Data GradientData(const Brush& b) {
  Data d;
  d.U32(0xDBC01002).U32(4).U32(b.transform.empty() ? 0 : 2).I32(b.wrap).Rect(b.x, b.y, b.width, b.height);
  d.U32(b.start).U32(b.end).U32(0).U32(0);
  for (float v : b.transform) d.F(v);
  return d;
}

Data PenData(float width, uint32_t flags, const Data& optional, const Data& brush) {
  Data d;
  d.U32(0xDBC01002).U32(0).U32(flags).U32(0).F(width);
  d.Raw(optional.bytes.data(), optional.bytes.size());
  d.Raw(brush.bytes.data(), brush.bytes.size());
  return d;
}

Data SolidBrush(uint32_t argb) { return Data().U32(0xDBC01002).U32(0).U32(argb); }

Bytes FillRect(uint8_t brush, float x, float y, float w, float h) {
  return Record(kFillRects, 0, Data().U32(brush).U32(1).Rect(x, y, w, h));
}

Bytes FillRectColour(uint32_t argb, float x, float y, float w, float h) {
  return Record(kFillRects, 0x8000, Data().U32(argb).U32(1).Rect(x, y, w, h));
}

Bytes Line(uint8_t pen, float x0, float y0, float x1, float y1) {
  return Record(kDrawLines, pen, Data().U32(2).F(x0).F(y0).F(x1).F(y1));
}

// cairo in points (twips / 20), y downwards as the picture's twips.
double Pt(float twips) { return twips / 20.0; }

// The brush as cairo's source: its ramp over the base tile, repeated or
// mirrored, through the brush transform. The ramp starts a whole number
// of periods from the rectangle's start but near the origin, where cairo's
// fixed-point gradients keep their precision.
void SetBrushSource(cairo_t* cr, const Brush& b) {
  const double period = Pt(b.width) * (b.wrap == 1 ? 2 : 1);
  const double start = Pt(b.x) - std::floor(Pt(b.x) / period) * period;
  cairo_pattern_t* pattern = cairo_pattern_create_linear(start, 0, start + Pt(b.width), 0);
  for (const auto& [offset, argb] : {std::pair{0.0, b.start}, std::pair{1.0, b.end}})
    cairo_pattern_add_color_stop_rgb(pattern, offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                     (argb & 0xFF) / 255.0);
  cairo_pattern_set_extend(pattern, b.wrap == 1 ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_REPEAT);
  if (!b.transform.empty()) {
    const std::vector<float>& t = b.transform;
    cairo_matrix_t m;
    cairo_matrix_init(&m, t[0], t[1], t[2], t[3], Pt(t[4]), Pt(t[5]));
    cairo_matrix_invert(&m);  // cairo's pattern matrix maps user space to the pattern's
    cairo_pattern_set_matrix(pattern, &m);
  }
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
}

void SetColour(cairo_t* cr, uint32_t argb) {
  cairo_set_source_rgb(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0);
}

void Rectangle(cairo_t* cr, float x, float y, float w, float h) { cairo_rectangle(cr, Pt(x), Pt(y), Pt(w), Pt(h)); }

void Stroke(cairo_t* cr, float width, float x0, float y0, float x1, float y1) {
  cairo_set_line_width(cr, Pt(width));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_move_to(cr, Pt(x0), Pt(y0));
  cairo_line_to(cr, Pt(x1), Pt(y1));
  cairo_stroke(cr);
}

// Every resource a form's content names is in the form's own dictionary.
void ExpectResourcesPresent(const picture_test::PictureForm& form, const std::string& label) {
  std::istringstream tokens(form.content);
  std::string previous;
  for (std::string token; tokens >> token; previous = token) {
    if (token != "SCN" && token != "sh" && token != "Do" && token != "gs") continue;
    if (previous.empty() || previous[0] != '/') continue;
    EXPECT_NE(form.dictionary.find(previous + " "), std::string::npos)
        << label << ": " << previous << " in " << form.dictionary;
  }
}

bool EndsWith(const std::string& line, const char* end) {
  const size_t n = std::strlen(end);
  return line.size() >= n && line.compare(line.size() - n, n, end) == 0;
}

// No operand a reader must refuse: nothing not a number, no negative width,
// no miter limit below one, no dash of zero length; no operator inside a
// path; every named resource present.
void ExpectSoundContent(const picture_test::ExportedPictures& exported, const std::string& label) {
  for (const picture_test::PictureForm& form : exported.forms) {
    const std::string& c = form.content;
    EXPECT_EQ(c.find("nan"), std::string::npos) << label;
    EXPECT_EQ(c.find("inf"), std::string::npos) << label;
    std::istringstream lines(c);
    for (std::string line; std::getline(lines, line);) {
      if (EndsWith(line, " w")) {
        EXPECT_GE(std::stod(line), 0) << label << ": " << line;
      } else if (EndsWith(line, " M")) {
        EXPECT_GE(std::stod(line), 1) << label << ": " << line;
      } else if (EndsWith(line, " d") && line.size() > 2 && line[0] == '[' && line[1] != ']') {
        std::istringstream pieces(line.substr(1, line.find(']') - 1));
        double longest = 0;
        for (double piece; pieces >> piece;) longest = std::max(longest, piece);
        EXPECT_GT(longest, 0) << label << ": " << line;
      }
    }
    EXPECT_TRUE(picture_test::PathsArePaintedAtOnce(c)) << label << ":\n" << c.substr(0, 2000);
    ExpectResourcesPresent(form, label);
  }
}

struct RenderCase {
  std::string label;
  std::vector<Bytes> records;  // after the header
  std::function<void(cairo_t*)> reference;
  // Pixels that may differ: anti-aliased edges, and where a ramp starts
  // again, which poppler samples at pixel spacing and blends over a pixel.
  int edgePixels = 400;
  // Facts of the content beyond those every case keeps.
  std::function<void(const std::string& content)> facts = [](const std::string&) {};
};

// The tiles a run needs are all painted: `count` tiles of 10 pt over a
// band of the page, the base tile far to the left when there are many,
// so that only the run's last tiles show.
RenderCase TileCountCase(int64_t count) {
  Brush brush;
  brush.width = 200;
  brush.x = 4000 - static_cast<float>(count) * brush.width;
  const float left = brush.x, width = 4000 - left;
  return {"a run of " + std::to_string(count) + " tiles",
          {Record(kObject, kBrushObject | 1, GradientData(brush)), FillRect(1, left, 1000, width, 2000)},
          [=](cairo_t* cr) {
            SetBrushSource(cr, brush);
            Rectangle(cr, std::max(left, 0.0f), 1000, 4000 - std::max(left, 0.0f), 2000);
            cairo_fill(cr);
          },
          400 + 21 * 100};  // a restart every 10 pt, and the page's edge, over 100 rows
}

// A figure whose Beziers would widen past the point cap: 1,400 curves on
// the line y = 2000, each cut into the most pieces a curve takes (its
// controls reach far out along the line, so its stroke stays a band).
Bytes CurvesPastThePointCap(uint8_t pen) {
  Data d;
  constexpr uint32_t kCurves = 1400;
  d.U32(1 + 3 * kCurves).F(0).F(2000);
  for (uint32_t i = 0; i < kCurves; ++i) {
    const auto x = static_cast<float>(i % 40) * 100;
    d.F(x + 400000).F(2000).F(x - 400000).F(2000).F(x + 100).F(2000);
  }
  return Record(kDrawBeziers, pen, d);
}

// A path object of many points on the outline of the square (200, 200) to
// (800, 800); each drawing of it is charged to the export's allowance.
Data SquarePathObject(uint32_t pointsPerSide) {
  Data d;
  const uint32_t count = 4 * pointsPerSide;
  d.U32(0xDBC01002).U32(count).U32(0);
  for (uint32_t side = 0; side < 4; ++side)
    for (uint32_t i = 0; i < pointsPerSide; ++i) {
      const float f = 200 + 600 * static_cast<float>(i) / static_cast<float>(pointsPerSide);
      const float corners[4][2] = {{f, 200}, {800, f}, {1000 - f, 800}, {200, 1000 - f}};
      d.F(corners[side][0]).F(corners[side][1]);
    }
  std::vector<uint8_t> types(count, 1);
  types[0] = 0;
  types[count - 1] = 0x81;
  d.Raw(types.data(), types.size());
  return d;
}

std::vector<RenderCase> RenderCases() {
  std::vector<RenderCase> cases;
  {
    // A shear leaves no wedge white: the tiles are counted in brush space.
    Brush sheared;
    sheared.transform = {1, 0, 1, 1, 0, 0};
    cases.push_back({"a fill under a sheared brush",
                     {Record(kObject, kBrushObject | 1, GradientData(sheared)), FillRect(1, 0, 0, 4000, 4000)},
                     [=](cairo_t* cr) {
                       SetBrushSource(cr, sheared);
                       cairo_paint(cr);
                     },
                     400 + 8 * 200});  // eight restarts across 200 rows
  }
  {
    Brush mirrored;
    mirrored.x = 1000;
    mirrored.width = 400;
    mirrored.wrap = 1;
    cases.push_back({"a mirrored fill reaching back past its rectangle",
                     {Record(kObject, kBrushObject | 1, GradientData(mirrored)), FillRect(1, 100, 100, 3800, 3800)},
                     [=](cairo_t* cr) {
                       SetBrushSource(cr, mirrored);
                       Rectangle(cr, 100, 100, 3800, 3800);
                       cairo_fill(cr);
                     }});
  }
  {
    // Halving x makes each tile 500 twips long in the world: the whole
    // 200 pt stroke is painted.
    Brush halved;
    halved.transform = {0.5f, 0, 0, 1, 0, 0};
    cases.push_back({"a pen under a brush halving x",
                     {Record(kObject, kPenObject | 2, PenData(400, 0, {}, GradientData(halved))),
                      Line(2, 0, 2000, 4000, 2000)},
                     [=](cairo_t* cr) {
                       SetBrushSource(cr, halved);
                       Stroke(cr, 400, 0, 2000, 4000, 2000);
                     }});
  }
  {
    Brush turned;
    turned.transform = {0.8f, 0.6f, -0.6f, 0.8f, 500, 0};
    turned.wrap = 1;
    cases.push_back({"a pen under a turned brush",
                     {Record(kObject, kPenObject | 2, PenData(600, 0, {}, GradientData(turned))),
                      Line(2, 200, 200, 3800, 3800)},
                     [=](cairo_t* cr) {
                       SetBrushSource(cr, turned);
                       Stroke(cr, 600, 200, 200, 3800, 3800);
                     }});
  }
  for (int64_t count : {1, 1024, 1025, 100000}) cases.push_back(TileCountCase(count));
  {
    // Widening fails; the form's box is the path's padded by the stroke's
    // reach, not the bare line's.
    const Brush brush;
    cases.push_back({"a gradient pen whose widening passes the point cap",
                     {Record(kObject, kPenObject | 2, PenData(200, 0, {}, GradientData(brush))),
                      CurvesPastThePointCap(2)},
                     [=](cairo_t* cr) {
                       SetBrushSource(cr, brush);
                       Rectangle(cr, 0, 1900, 4000, 200);
                       cairo_fill(cr);
                     }});
  }
  {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Brush unmeasurable;
    unmeasurable.width = nan;
    // The brush cannot be used: its shape is filled black, as for a brush
    // of an unknown kind.
    cases.push_back({"a gradient of a rectangle that cannot be measured",
                     {Record(kObject, kBrushObject | 1, GradientData(unmeasurable)), FillRect(1, 1000, 1000, 2000, 2000)},
                     [](cairo_t* cr) {
                       SetColour(cr, 0xFF000000);
                       Rectangle(cr, 1000, 1000, 2000, 2000);
                       cairo_fill(cr);
                     }});
  }
  {
    cases.push_back({"a pen of a negative width",
                     {Record(kObject, kPenObject | 2, PenData(-200, 0, {}, SolidBrush(0xFF00A000))),
                      Line(2, 0, 1000, 4000, 1000)},
                     [](cairo_t* cr) {
                       SetColour(cr, 0xFF00A000);
                       Stroke(cr, 200, 0, 1000, 4000, 1000);
                     }});
  }
  {
    // The path object is filled until the allowance is spent; the clip with
    // it still applies after that, so the page-wide fill stays inside it.
    // The allowance: 4 MiB and 16 bytes per byte of picture records.
    // The allowance takes about 130 fills of the object; 200 spend it.
    const Data square = SquarePathObject(500);
    constexpr int fills = 200;
    RenderCase c{"a clip after the allowance is spent", {Record(kObject, kPathObject | 3, square)}, nullptr};
    for (int i = 0; i < fills; ++i) c.records.push_back(Record(kFillPath, 0x8000 | 3, Data().U32(0xFF000000)));
    c.records.push_back(Record(kSetClipPath, 0x0100 | 3, Data()));
    c.records.push_back(FillRectColour(kBlue, 0, 0, 4000, 4000));
    c.facts = [](const std::string& content) {
      size_t painted = 0;
      for (size_t at = content.find("\nf*\n"); at != std::string::npos; at = content.find("\nf*\n", at + 1)) ++painted;
      EXPECT_GT(painted, 50u);
      EXPECT_LT(painted, size_t{fills});  // the allowance ran out before the clip
      EXPECT_NE(content.find("W* n\n"), std::string::npos);
    };
    c.reference = [](cairo_t* cr) {
      // The black fills are under the blue one.
      SetColour(cr, kBlue);
      Rectangle(cr, 200, 200, 600, 600);
      cairo_fill(cr);
    };
    cases.push_back(std::move(c));
  }
  return cases;
}

TEST(EmfPlusGradientRuns, GradientsPensAndClipsLookLikeTheirReference) {
  for (const RenderCase& c : RenderCases()) {
    SCOPED_TRACE(c.label);
    const picture_test::ExportedPictures exported = ExportRecords(c.records, "emfplus-gradient-runs");
    ASSERT_FALSE(exported.forms.empty());
    ExpectSoundContent(exported, c.label);
    c.facts(exported.forms[0].content);
    picture_test::Reference reference;
    c.reference(reference.cr());
    picture_test::ExpectLooksLike(exported, reference, 24, c.edgePixels);
  }
}

// The shading of a run of tiles, found through the picture's resources.
const zq::test::PdfObject* RunShading(const picture_test::ExportedPictures& exported,
                                      const picture_test::PictureForm& form) {
  std::smatch match;
  if (!std::regex_search(form.dictionary, match, std::regex(R"(/ShadingDict\d+ (\d+) 0 R)"))) return nullptr;
  const auto at = exported.check.model.objects.find(static_cast<uint32_t>(std::stoul(match[1].str())));
  return at == exported.check.model.objects.end() ? nullptr : &at->second;
}

// However many tiles a run holds, it is one shading and one function of
// the tile position: the output does not grow with the count.
TEST(EmfPlusGradientRuns, ARunIsOneShadingWhateverItsTileCount) {
  size_t firstSize = 0;
  for (int64_t count : {1, 1024, 1025, 100000}) {
    SCOPED_TRACE(count);
    const RenderCase c = TileCountCase(count);
    const picture_test::ExportedPictures exported = ExportRecords(c.records, "emfplus-tile-count");
    ASSERT_EQ(exported.forms.size(), 1u);
    const std::string& content = exported.forms[0].content;
    EXPECT_NE(content.find(" sh\n"), std::string::npos);
    EXPECT_EQ(content.find(" sh\n"), content.rfind(" sh\n"));
    const zq::test::PdfObject* shading = RunShading(exported, exported.forms[0]);
    ASSERT_NE(shading, nullptr);
    if (count == 1) {
      EXPECT_NE(shading->dictionary.find("/FunctionType 2"), std::string::npos) << shading->dictionary;
      firstSize = exported.exported.pdf.size();
    } else {
      EXPECT_NE(shading->dictionary.find("/Domain [0 " + std::to_string(count) + "]"), std::string::npos)
          << shading->dictionary;
      EXPECT_LT(exported.exported.pdf.size(), firstSize + 1024);
    }
  }
}

// Sixty pictures, each a 500 pt shape over a gradient of 1 pt tiles,
// all keep their gradients: runs take nothing from the export's allowance.
TEST(EmfPlusGradientRuns, SixtyPicturesOfNarrowTilesAllKeepTheirGradients) {
  constexpr int kColumns = 10, kRows = 6;
  constexpr int kCell = 400;  // twips
  zq::host::EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const int left = column * kCell, top = row * kCell;
      emf.PictureStart({left, top, left + kCell, top + kCell});
      Brush brush;
      brush.x = static_cast<float>(left);
      brush.width = 20;
      Comments(emf, {Header(), Record(kObject, kBrushObject | 1, GradientData(brush)),
                     FillRect(1, static_cast<float>(left), static_cast<float>(top), 10000, 300)});
      emf.PictureEnd();
    }
  emf.PageEnd();
  const picture_test::ExportedPictures exported = picture_test::ExportPictures(emf, "emfplus-sixty-pictures");
  ASSERT_EQ(exported.exported.status, ZQ_OK);
  ASSERT_EQ(exported.forms.size(), size_t{kColumns * kRows});
  for (const picture_test::PictureForm& form : exported.forms) {
    const zq::test::PdfObject* shading = RunShading(exported, form);
    ASSERT_NE(shading, nullptr) << form.dictionary;
    EXPECT_NE(shading->dictionary.find("/Domain [0 500]"), std::string::npos) << shading->dictionary;
  }
  ExpectSoundContent(exported, "sixty pictures");
  // Each picture's band shows the ramp's colours, not white.
  const page_test::Raster raster = page_test::Render(exported.path, 1);
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const uint32_t pixel = raster.At(column * kCell / 20 + 10, row * kCell / 20 + 7);
      EXPECT_NE(pixel, 0xFFFFFFu) << row << " " << column;
      EXPECT_LT(pixel >> 8 & 0xFF, 64u) << row << " " << column;  // red to blue: no green
    }
}

// The repeating functions of a fill's and a pen's runs stand in a PDF/A-1b
// file, in Preflight's judgement.
TEST(EmfPlusGradientRuns, RepeatingRampsStandInPdfA) {
  Brush mirrored;
  mirrored.width = 300;
  mirrored.wrap = 1;
  Brush turned;
  turned.transform = {0.8f, 0.6f, -0.6f, 0.8f, 500, 0};
  zq::host::EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000).PictureStart(picture_test::kWholePage);
  Comments(emf, {Header(), Record(kObject, kBrushObject | 1, GradientData(mirrored)), FillRect(1, 0, 0, 4000, 2000),
                 Record(kObject, kPenObject | 2, PenData(600, 0, {}, GradientData(turned))),
                 Line(2, 200, 3000, 3800, 3000)});
  emf.PictureEnd().PageEnd();
  zq::host::SettingsBuilder settings = page_test::PlainSettings();
  settings.AddFlags(ZQ_FLAG_PDFA);
  const page_test::Exported exported = page_test::Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = page_test::ExpectSound(exported.pdf, "emfplus-runs-pdfa");
  EXPECT_NE(exported.pdf.find("/FunctionType 4"), std::string::npos);
  const zq::test::PreflightVerdict preflight = zq::test::PreflightPdfA1b(path);
  EXPECT_TRUE(preflight.valid) << preflight.output;
}

// Pens thinner than a twip dash as a one-twip pen would: no dash piece of
// zero length, and no line cut into millions of pieces.
TEST(EmfPlusGradientRuns, DashesOfTinyPensHaveAMinimumLength) {
  for (const float width : {1e-7f, 1e-5f, 0.0f, 0.5f}) {
    SCOPED_TRACE(width);
    const picture_test::ExportedPictures exported = ExportRecords(
        {Record(kObject, kPenObject | 2, PenData(width, 0x20, Data().U32(1), SolidBrush(0xFF000000))),
         Line(2, 0, 1000, 4000, 1000)},
        "emfplus-tiny-dash");
    ASSERT_EQ(exported.forms.size(), 1u);
    ExpectSoundContent(exported, "tiny pen");
    EXPECT_NE(exported.forms[0].content.find("[0.150000 0.050000] 0 d\n"), std::string::npos)
        << exported.forms[0].content;
  }
}

}  // namespace
