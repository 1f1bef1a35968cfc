// ExtTextOutW in a path bracket: glyph outlines against the bounds and
// contours fontTools reads from the same font files, placed by alignment,
// advances and escapement. Fonts are made 2048 units high, the em of both
// faces, so that logical units are font units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "tests/unit/font_fixtures.h"
#include "tests/unit/gdi_path_support.h"

namespace {

using zq::test::ExpectWellFormed;
using zq::test::FixtureFont;
using zq::test::FontToolsValues;
using zq::test::MakeLogFont;
using zq::test::MemoryDc;
using zq::test::PathPoint;
using zq::test::ReadPath;

// Integers within `tolerance` of each other.
#define EXPECT_CLOSE(actual, expected, tolerance)                                                    \
  EXPECT_LE(std::llabs(static_cast<long long>(actual) - static_cast<long long>(expected)), tolerance) \
      << #actual " = " << (actual) << ", " #expected " = " << (expected)

const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr LONG kEm = -2048;

// Bounds, contours and advance of the glyph of each character of `chars`.
std::map<std::string, long long> GlyphValues(const std::string& path, const std::string& chars) {
  return FontToolsValues(path,
                         "from fontTools.pens.boundsPen import BoundsPen\n"
                         "from fontTools.pens.recordingPen import RecordingPen\n"
                         "gs = f.getGlyphSet(); cmap = f.getBestCmap()\n"
                         "for ch in '" + chars + "':\n"
                         "    g = cmap[ord(ch)]; b = BoundsPen(gs); gs[g].draw(b); r = RecordingPen(); gs[g].draw(r)\n"
                         "    for k, v in zip(('xMin', 'yMin', 'xMax', 'yMax'), b.bounds): out(ch + k, round(v))\n"
                         "    out(ch + 'contours', sum(1 for op, _ in r.value if op in ('closePath', 'endPath')))\n"
                         "    out(ch + 'advance', f['hmtx'][g][0])\n");
}

struct Bounds {
  LONG xMin = INT32_MAX, yMin = INT32_MAX, xMax = INT32_MIN, yMax = INT32_MIN;
  int figures = 0;
  bool curves = false;
};

Bounds BoundsOf(const std::vector<PathPoint>& path, size_t from = 0) {
  Bounds b;
  for (size_t i = from; i < path.size(); ++i) {
    b.xMin = std::min(b.xMin, path[i].x);
    b.xMax = std::max(b.xMax, path[i].x);
    b.yMin = std::min(b.yMin, path[i].y);
    b.yMax = std::max(b.yMax, path[i].y);
    if (path[i].type == PT_MOVETO) ++b.figures;
    if ((path[i].type & PT_BEZIERTO) != 0) b.curves = true;
  }
  return b;
}

// A memory context in advanced mode with one font selected.
class TextDc {
 public:
  explicit TextDc(const LOGFONTW& logfont) : font_(CreateFontIndirectW(&logfont)) {
    if (font_ != nullptr) SelectObject(dc_.get(), font_);
    SetBkMode(dc_.get(), TRANSPARENT);
    SetTextAlign(dc_.get(), TA_BASELINE);
  }
  ~TextDc() {
    if (font_ != nullptr) {
      // Deleting the context lets go of the font.
      EXPECT_FALSE(DeleteObject(font_));
    }
  }
  HDC get() const { return dc_.get(); }
  std::vector<PathPoint> Text(const std::u16string& text, int x = 0, int y = 0, const INT* dx = nullptr,
                              UINT options = 0) {
    return dc_.PathOf([&](HDC h) {
      return ExtTextOutW(h, x, y, options, nullptr, text.data(), static_cast<UINT>(text.size()), dx);
    });
  }
  void Release() {
    dc_.~MemoryDc();
    new (&dc_) MemoryDc();
    EXPECT_TRUE(DeleteObject(font_));
    font_ = nullptr;
  }

 private:
  MemoryDc dc_;
  HFONT font_;
};

struct OutlineCase {
  std::string label;
  std::string file;
  std::u16string face;
  char ch;
};

class GlyphOutlines : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(GlyphOutlines, MatchTheFontsBoundsAndContours) {
  const OutlineCase& c = GetParam();
  auto expected = GlyphValues(c.file, std::string(1, c.ch));
  const std::string k(1, c.ch);
  TextDc dc(MakeLogFont(c.face, kEm));
  const auto path = dc.Text(std::u16string(1, static_cast<char16_t>(c.ch)), 1000, 3000);
  ExpectWellFormed(path);
  const Bounds b = BoundsOf(path);
  // Font y grows upwards, logical y downwards from the baseline.
  EXPECT_CLOSE(b.xMin, 1000 + expected[k + "xMin"], 2);
  EXPECT_CLOSE(b.xMax, 1000 + expected[k + "xMax"], 2);
  EXPECT_CLOSE(b.yMin, 3000 - expected[k + "yMax"], 2);
  EXPECT_CLOSE(b.yMax, 3000 - expected[k + "yMin"], 2);
  EXPECT_EQ(b.figures, expected[k + "contours"]);
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i].type == PT_MOVETO) {
      EXPECT_NE(path[i - 1].type & PT_CLOSEFIGURE, 0) << i;
    }
  }
  dc.Release();
}

INSTANTIATE_TEST_SUITE_P(
    ExtTextOutW, GlyphOutlines,
    ::testing::Values(OutlineCase{"TrueTypeCurves", kDejaVuSans, u"DejaVu Sans", 'O'},
                      OutlineCase{"TrueTypeLines", kDejaVuSans, u"DejaVu Sans", 'I'},
                      OutlineCase{"CffCurves", FixtureFont("zq-cff.otf"), u"ZQ CFF", 'C'},
                      OutlineCase{"CffLines", FixtureFont("zq-cff.otf"), u"ZQ CFF", 'A'}),
    zq::test::CaseLabel());

TEST(TextOutlines, QuadraticOutlinesBecomeCubics) {
  TextDc dc(MakeLogFont(u"DejaVu Sans", kEm));
  const auto path = dc.Text(u"O");
  EXPECT_TRUE(BoundsOf(path).curves);
  dc.Release();
}

TEST(TextOutlines, OpaqueModePutsTheTextBoxFirst) {
  TextDc dc(MakeLogFont(u"DejaVu Sans", kEm));
  HDC h = dc.get();
  SetBkMode(h, OPAQUE);
  SetTextAlign(h, TA_TOP);
  SIZE extent{};
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextExtentPoint32W(h, u"Hi", 2, &extent));
  ASSERT_TRUE(GetTextMetricsW(h, &tm));
  const auto path = dc.Text(u"Hi", 100, 200);
  ExpectWellFormed(path);
  ASSERT_GT(path.size(), 4u);
  const std::vector<PathPoint> box(path.begin(), path.begin() + 4);
  const Bounds b = BoundsOf(box);
  EXPECT_EQ(box[0].type, PT_MOVETO);
  EXPECT_EQ(box[3].type, PT_LINETO | PT_CLOSEFIGURE);
  EXPECT_CLOSE(b.xMin, 100, 2);
  EXPECT_CLOSE(b.xMax, 100 + extent.cx, 2);
  EXPECT_CLOSE(b.yMin, 200, 2);
  EXPECT_CLOSE(b.yMax, 200 + tm.tmAscent + tm.tmDescent, 2);
  // The glyphs hang below the top: the baseline is an ascent down.
  EXPECT_LE(BoundsOf(path, 4).yMax, 200 + tm.tmAscent + 2);
  dc.Release();
}

TEST(TextOutlines, AlignmentAdvancesAndEscapementPlaceTheGlyphs) {
  auto values = GlyphValues(kDejaVuSans, "I");
  const long long advance = values["Iadvance"], xMin = values["IxMin"], yMax = values["IyMax"];
  TextDc dc(MakeLogFont(u"DejaVu Sans", kEm));
  HDC h = dc.get();
  // Right-aligned: the text ends at x.
  SetTextAlign(h, TA_RIGHT | TA_BASELINE);
  EXPECT_CLOSE(BoundsOf(dc.Text(u"I", 5000, 0)).xMin, 5000 - advance + xMin, 2);
  SetTextAlign(h, TA_BASELINE);
  // The caller's advances move the second glyph.
  const INT dx[] = {3000, 0};
  const auto two = dc.Text(u"II", 0, 0, dx);
  ASSERT_EQ(BoundsOf(two).figures, 2);
  EXPECT_CLOSE(BoundsOf(two).xMax, 3000 + values["IxMax"], 2);
  // Pairs move along both axes; y grows upwards along the font.
  const INT pairs[] = {3000, 500, 0, 0};
  EXPECT_CLOSE(BoundsOf(dc.Text(u"II", 0, 0, pairs, ETO_PDY)).yMin, -500 - yMax, 2);
  dc.Release();

  // Turned a quarter counterclockwise, the text reads upwards and the
  // glyph's top points left.
  LOGFONTW turned = MakeLogFont(u"DejaVu Sans", kEm);
  turned.lfEscapement = turned.lfOrientation = 900;
  TextDc up(turned);
  const Bounds b = BoundsOf(up.Text(u"I", 1000, 1000));
  EXPECT_CLOSE(b.yMax, 1000 - xMin, 2);
  EXPECT_CLOSE(b.xMin, 1000 - yMax, 2);
  EXPECT_CLOSE(b.xMax, 1000 - values["IyMin"], 2);
  up.Release();
}

TEST(TextOutlines, TheCurrentPositionCanCarryTheText) {
  TextDc dc(MakeLogFont(u"DejaVu Sans", kEm));
  HDC h = dc.get();
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(h, u"II", 2, &extent));
  SetTextAlign(h, TA_BASELINE | TA_UPDATECP);
  ASSERT_TRUE(MoveToEx(h, 700, 0, nullptr));
  const auto path = dc.Text(u"II", 99999, 99999);  // the reference point is not used
  EXPECT_LT(BoundsOf(path).xMax, 700 + extent.cx);
  POINT at{};
  ASSERT_TRUE(MoveToEx(h, 0, 0, &at));
  EXPECT_CLOSE(at.x, 700 + extent.cx, 1);
  EXPECT_EQ(at.y, 0);
  dc.Release();
}

TEST(TextOutlines, TextWithoutABracketOrFontStateAddsNothing) {
  TextDc dc(MakeLogFont(u"DejaVu Sans", kEm));
  HDC h = dc.get();
  EXPECT_TRUE(ExtTextOutW(h, 0, 0, 0, nullptr, u"I", 1, nullptr));
  EXPECT_EQ(GetPath(h, nullptr, nullptr, 0), -1);
  EXPECT_FALSE(ExtTextOutW(h, 0, 0, 0, nullptr, nullptr, 3, nullptr));
  EXPECT_FALSE(ExtTextOutW(nullptr, 0, 0, 0, nullptr, u"I", 1, nullptr));
  // Underline and strike-out bands follow the glyphs.
  dc.Release();
  LOGFONTW lined = MakeLogFont(u"DejaVu Sans", kEm);
  lined.lfUnderline = lined.lfStrikeOut = 1;
  TextDc withLines(lined);
  EXPECT_EQ(BoundsOf(withLines.Text(u"I")).figures, 3);
  withLines.Release();
}

TEST(TextOutlines, ASavedLevelKeepsItsFont) {
  std::optional<MemoryDc> dc(std::in_place);
  HDC h = dc->get();
  const LOGFONTW small = MakeLogFont(u"DejaVu Sans", -100);
  const LOGFONTW large = MakeLogFont(u"DejaVu Sans", -2000);
  HFONT a = CreateFontIndirectW(&small);
  HFONT b = CreateFontIndirectW(&large);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  SelectObject(h, a);
  SetBkMode(h, TRANSPARENT);
  ASSERT_EQ(SaveDC(h), 1);
  SelectObject(h, b);
  ASSERT_TRUE(RestoreDC(h, 1));
  const auto path = dc->PathOf([](HDC d) { return ExtTextOutW(d, 0, 0, 0, nullptr, u"I", 1, nullptr); });
  EXPECT_LT(BoundsOf(path).yMax, 200);  // the small font again
  EXPECT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(a));  // still selected
  ASSERT_TRUE(SaveDC(h));
  dc.emplace();
  EXPECT_TRUE(DeleteObject(a));  // the context and its level let go
}

}  // namespace
