// GDI+ font families, string formats and strings added to paths as glyph
// outlines, checked against the font's own values read with fontTools.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/gdiplus.h"
#include "tests/unit/font_fixtures.h"

namespace {

// The font file whose tables Sans() reads. The tests open the same face by name as "Liberation
// Sans", so the expected values fit only while that name resolves to this file.
const std::string kSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Font metrics and the box and advance of the letter H, all in the font's own design units with Y
// growing upward. Tests multiply by 1000 / unitsPerEm before comparing, because they draw at an em
// size of 1000.
struct SansValues {
  long long unitsPerEm, winAscent, winDescent, lineGap, hMinX, hMaxX, hMinY, hMaxY, hAdvance;
};

// Runs the font lookup on the first call only and keeps the result in a static, so later calls get
// the same object and the reference stays valid for the whole run.
const SansValues& Sans() {
  static const SansValues values = [] {
    auto v = zq::test::FontToolsValues(kSans,
                                       "out('em', f['head'].unitsPerEm)\n"
                                       "out('asc', f['OS/2'].usWinAscent)\n"
                                       "out('desc', f['OS/2'].usWinDescent)\n"
                                       "out('gap', f['hhea'].lineGap)\n"
                                       "g = f['glyf']['H']\n"
                                       "out('x0', g.xMin); out('x1', g.xMax); out('y0', g.yMin); out('y1', g.yMax)\n"
                                       "out('adv', f['hmtx']['H'][0])\n");
    // Filled by position, so this list must follow the field order of SansValues. All fields share
    // one type, and a swapped pair would still compile.
    return SansValues{v["em"], v["asc"], v["desc"], v["gap"], v["x0"], v["x1"], v["y0"], v["y1"], v["adv"]};
  }();
  return values;
}

// Owns one font family handle for the length of a test. A failed lookup is kept in status()
// instead of being asserted here, so tests can also check names that must fail. Copying is deleted
// because two owners would delete the same handle twice.
class Family {
 public:
  explicit Family(const std::u16string& name) { status_ = GdipCreateFontFamilyFromName(name.c_str(), nullptr, &family_); }
  ~Family() {
    // A failed lookup leaves the handle null, and deleting null is an InvalidParameter error
    // rather than a no-op.
    if (family_ != nullptr) GdipDeleteFontFamily(family_);
  }
  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;
  GpStatus status() const { return status_; }
  GpFontFamily* get() const { return family_; }

 private:
  GpFontFamily* family_ = nullptr;
  GpStatus status_ = GenericError;
};

// What AddString reads back from a path: its bounding box, one type byte per point, and the number
// of separate subpaths.
struct Outline {
  GpRectF bounds{};
  std::vector<BYTE> types;
  INT figures = 0;
};

// Draws the text into a fresh path, measures it and deletes the path, so no outline carries over
// between calls. The length is passed explicitly, em is in the same units as rect, and a null
// format selects the default one. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
Outline AddString(const std::u16string& text, GpFontFamily* family, INT style, REAL em, GpRectF rect,
                  GpStringFormat* format, GpStatus expected = Ok) {
  GpPath* path = nullptr;
  EXPECT_EQ(GdipCreatePath(FillModeWinding, &path), Ok);
  EXPECT_EQ(GdipAddPathString(path, text.c_str(), static_cast<INT>(text.size()), family, style, em, &rect, format),
            expected);
  Outline outline;
  EXPECT_EQ(GdipGetPathWorldBounds(path, &outline.bounds, nullptr, nullptr), Ok);
  INT count = 0;
  // The count must be known before the iterator runs, since it sizes both arrays that the
  // enumeration fills.
  GdipGetPointCount(path, &count);
  std::vector<GpPointF> points(static_cast<size_t>(count));
  outline.types.resize(static_cast<size_t>(count));
  GpPathIterator* it = nullptr;
  GdipCreatePathIter(&it, path);
  INT got = 0;
  // The call fills coordinates and types together. The coordinates are dropped afterwards, as the
  // tests need only the types and the bounds.
  GdipPathIterEnumerate(it, &got, points.data(), outline.types.data(), count);
  GdipPathIterGetSubpathCount(it, &outline.figures);
  GdipDeletePathIter(it);
  GdipDeletePath(path);
  return outline;
}

// The caller must delete the returned format. Some tests change its alignment or tab stops first,
// so they rely on each call giving the original settings again.
GpStringFormat* Typographic() {
  GpStringFormat* format = nullptr;
  EXPECT_EQ(GdipStringFormatGetGenericTypographic(&format), Ok);
  return format;
}

TEST(PlatformGdiplusText, FamiliesAreFoundByTheirNameOrConfiguredStandInOnly) {
  Family sans(u"Liberation Sans");
  EXPECT_EQ(sans.status(), Ok);
  Family arial(u"Arial");  // the metric-compatible stand-in is installed
  EXPECT_EQ(arial.status(), Ok);
  // Family names match without regard to case.
  Family upper(u"LIBERATION SANS");
  EXPECT_EQ(upper.status(), Ok);
  // An unknown name must fail and leave the handle null, not quietly give some other font.
  Family missing(u"No Such Family Anywhere");
  EXPECT_EQ(missing.status(), FontFamilyNotFound);
  EXPECT_EQ(missing.get(), nullptr);
  Family empty(u"");
  EXPECT_EQ(empty.status(), FontFamilyNotFound);
  // A null name is a bad argument, while the empty name above is a valid argument that matches
  // nothing. The two report different errors.
  GpFontFamily* family = nullptr;
  EXPECT_EQ(GdipCreateFontFamilyFromName(nullptr, nullptr, &family), InvalidParameter);
  EXPECT_EQ(GdipDeleteFontFamily(nullptr), InvalidParameter);
}

TEST(PlatformGdiplusText, EmHeightAndCellDescentAreTheFontsDesignValues) {
  Family sans(u"Liberation Sans");
  ASSERT_EQ(sans.status(), Ok);
  UINT16 em = 0, descent = 0;
  EXPECT_EQ(GdipGetEmHeight(sans.get(), FontStyleRegular, &em), Ok);
  EXPECT_EQ(GdipGetCellDescent(sans.get(), FontStyleRegular, &descent), Ok);
  EXPECT_EQ(em, Sans().unitsPerEm);
  EXPECT_EQ(descent, Sans().winDescent);
  // Asking for the bold style must succeed too. Only the status is checked here, not the value.
  EXPECT_EQ(GdipGetEmHeight(sans.get(), FontStyleBold, &em), Ok);
  EXPECT_EQ(GdipGetEmHeight(sans.get(), FontStyleRegular, nullptr), InvalidParameter);
  // The address of a two-byte local stands in for a family. The call has to recognise its own
  // handles, because reading a family object through this pointer would run past the variable.
  EXPECT_EQ(GdipGetCellDescent(reinterpret_cast<GpFontFamily*>(&em), 0, &descent), InvalidParameter);
}

TEST(PlatformGdiplusText, StringFormatsKeepTheirSettingsAndClonesCopyThem) {
  GpStringFormat* format = nullptr;
  ASSERT_EQ(GdipCreateStringFormat(StringFormatFlagsNoWrap, 0, &format), Ok);
  const REAL stops[] = {100, 200};
  const CharacterRange ranges[] = {{0, 2}};
  EXPECT_EQ(GdipSetStringFormatAlign(format, StringAlignmentCenter), Ok);
  EXPECT_EQ(GdipSetStringFormatLineAlign(format, StringAlignmentFar), Ok);
  EXPECT_EQ(GdipSetStringFormatTrimming(format, StringTrimmingWord), Ok);
  EXPECT_EQ(GdipSetStringFormatHotkeyPrefix(format, HotkeyPrefixHide), Ok);
  EXPECT_EQ(GdipSetStringFormatDigitSubstitution(format, 0x0409, StringDigitSubstituteNone), Ok);
  EXPECT_EQ(GdipSetStringFormatTabStops(format, 10, 2, stops), Ok);
  EXPECT_EQ(GdipSetStringFormatMeasurableCharacterRanges(format, 1, ranges), Ok);
  // Setting flags replaces the whole set. The NoWrap flag given at creation must be gone, which
  // the exact comparison on the clone confirms.
  EXPECT_EQ(GdipSetStringFormatFlags(format, StringFormatFlagsDirectionVertical), Ok);
  GpStringFormat* clone = nullptr;
  ASSERT_EQ(GdipCloneStringFormat(format, &clone), Ok);
  // The original goes first, so the clone can answer below only if it holds its own copy of the
  // settings.
  EXPECT_EQ(GdipDeleteStringFormat(format), Ok);
  INT flags = 0;
  EXPECT_EQ(GdipGetStringFormatFlags(clone, &flags), Ok);
  EXPECT_EQ(flags, StringFormatFlagsDirectionVertical);

  GpStringFormat* typographic = Typographic();
  EXPECT_EQ(GdipGetStringFormatFlags(typographic, &flags), Ok);
  EXPECT_EQ(flags, StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip);

  // NaN makes every ordered comparison false, so a range check such as x < 0 alone would let it
  // through.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const REAL badStops[] = {100, nan};
  struct Case {
    const char* name;
    GpStatus status;
  };
  // The calls run in the written order while the array is being built; the loop below only
  // compares the stored results and names the case that differs. The huge counts must be refused
  // before the arrays are read, as stops holds two elements and ranges one.
  const Case refused[] = {
      {"alignment past far", GdipSetStringFormatAlign(clone, static_cast<StringAlignment>(3))},
      {"line alignment past far", GdipSetStringFormatLineAlign(clone, static_cast<StringAlignment>(3))},
      {"unknown trimming", GdipSetStringFormatTrimming(clone, static_cast<StringTrimming>(7))},
      {"unknown hotkey prefix", GdipSetStringFormatHotkeyPrefix(clone, 7)},
      {"negative tab count", GdipSetStringFormatTabStops(clone, 0, -1, stops)},
      {"huge tab count", GdipSetStringFormatTabStops(clone, 0, 0x7FFFFFFF, stops)},
      {"tab stops without an array", GdipSetStringFormatTabStops(clone, 0, 2, nullptr)},
      {"NaN tab stop", GdipSetStringFormatTabStops(clone, 0, 2, badStops)},
      {"NaN first tab", GdipSetStringFormatTabStops(clone, nan, 0, nullptr)},
      {"huge range count", GdipSetStringFormatMeasurableCharacterRanges(clone, 1000, ranges)},
      {"clone of a foreign format", GdipCloneStringFormat(reinterpret_cast<GpStringFormat*>(&flags), &format)},
      {"flags of a deleted format", GdipSetStringFormatFlags(format, 0)},
  };
  for (const Case& c : refused) EXPECT_EQ(c.status, InvalidParameter) << c.name;
  EXPECT_EQ(GdipDeleteStringFormat(typographic), Ok);
  EXPECT_EQ(GdipDeleteStringFormat(clone), Ok);
}

TEST(PlatformGdiplusText, GlyphsStandOnTheBaselineOneAscentBelowTheLayoutTop) {
  Family sans(u"Liberation Sans");
  ASSERT_EQ(sans.status(), Ok);
  GpStringFormat* format = Typographic();
  const SansValues& v = Sans();
  // Turns design units into path units at an em size of 1000. With 2048 units per em, a width of
  // 1024 units becomes 500.
  const double scale = 1000.0 / static_cast<double>(v.unitsPerEm);
  const Outline h = AddString(u"H", sans.get(), FontStyleRegular, 1000, {100, 200, 0, 0}, format);
  // Path Y grows downward and font Y upward, so the ascent is added to the layout top and glyph
  // heights are subtracted from the baseline. The top edge of the H therefore comes from hMaxY and
  // the bottom edge from hMinY.
  const double baseline = 200 + static_cast<double>(v.winAscent) * scale;
  EXPECT_NEAR(h.bounds.X, 100 + static_cast<double>(v.hMinX) * scale, 0.5);
  EXPECT_NEAR(h.bounds.Width, static_cast<double>(v.hMaxX - v.hMinX) * scale, 0.5);
  EXPECT_NEAR(h.bounds.Y, baseline - static_cast<double>(v.hMaxY) * scale, 0.5);
  EXPECT_NEAR(h.bounds.Y + h.bounds.Height, baseline - static_cast<double>(v.hMinY) * scale, 0.5);
  // Contours are closed figures of moves, lines and cubic Beziers only.
  EXPECT_EQ(h.figures, 1);
  ASSERT_FALSE(h.types.empty());
  EXPECT_EQ(h.types.front(), PathPointTypeStart);
  EXPECT_EQ(h.types.back() & PathPointTypeCloseSubpath, PathPointTypeCloseSubpath);
  // The low three bits hold the point type: 0 for start, 1 for line, 3 for Bezier. Masking removes
  // flags such as the close bit, which is set on the last point.
  for (BYTE t : h.types) EXPECT_TRUE((t & 7) == 0 || (t & 7) == 1 || (t & 7) == 3) << int{t};

  // The default format keeps a sixth of an em free before the text.
  const Outline padded = AddString(u"H", sans.get(), FontStyleRegular, 1000, {100, 200, 0, 0}, nullptr);
  EXPECT_NEAR(padded.bounds.X - h.bounds.X, 1000.0 / 6, 0.5);

  // Far line alignment in an empty rectangle one cell descent down puts
  // the baseline at the rectangle's origin (how driver strings are placed).
  EXPECT_EQ(GdipSetStringFormatLineAlign(format, StringAlignmentFar), Ok);
  const double descent = static_cast<double>(v.winDescent) * scale;
  // Far alignment sets the bottom of the cell on the rectangle's bottom edge, at y = descent. The
  // baseline lies one descent above that, at y = 0, so the expected edges need no ascent.
  const Outline far = AddString(u"H", sans.get(), FontStyleRegular, 1000, {0, static_cast<REAL>(descent), 0, 0}, format);
  EXPECT_NEAR(far.bounds.Y + far.bounds.Height, -static_cast<double>(v.hMinY) * scale, 0.5);
  EXPECT_NEAR(far.bounds.Y, -static_cast<double>(v.hMaxY) * scale, 0.5);
  EXPECT_EQ(GdipDeleteStringFormat(format), Ok);
}

TEST(PlatformGdiplusText, LinesBreakAndAlignInsideTheLayoutRectangle) {
  Family sans(u"Liberation Sans");
  ASSERT_EQ(sans.status(), Ok);
  const SansValues& v = Sans();
  const double scale = 1000.0 / static_cast<double>(v.unitsPerEm);
  // Distance from one baseline to the next. The height of two lines of H exceeds that of one by
  // exactly this, since the glyph's own height cancels out.
  const double lineHeight = static_cast<double>(v.winAscent + v.winDescent + v.lineGap) * scale;
  GpStringFormat* format = Typographic();
  const Outline one = AddString(u"H", sans.get(), 0, 1000, {0, 0, 0, 0}, format);
  // The carriage return and line feed must count as one break. Two breaks would add the line
  // height twice.
  const Outline two = AddString(u"H\r\nH", sans.get(), 0, 1000, {0, 0, 0, 0}, format);
  EXPECT_EQ(two.figures, 2);
  EXPECT_NEAR(two.bounds.Height - one.bounds.Height, lineHeight, 0.5);

  // Two words wrap in a rectangle narrower than both.
  const double advance = static_cast<double>(v.hAdvance) * scale;
  // A width of three advances holds one "HH" (two advances) but not both words (four advances and
  // a space), so the break falls at the space.
  const Outline wrapped =
      AddString(u"HH HH", sans.get(), 0, 1000, {0, 0, static_cast<REAL>(3 * advance), 10000}, format);
  EXPECT_NEAR(wrapped.bounds.Height - one.bounds.Height, lineHeight, 0.5);

  // Centred in a rectangle: the glyph's middle is the rectangle's middle.
  EXPECT_EQ(GdipSetStringFormatAlign(format, StringAlignmentCenter), Ok);
  const Outline centred = AddString(u"H", sans.get(), 0, 1000, {0, 0, 4000, 2000}, format);
  // Centring uses the advance width, not the inked width, so unequal side bearings shift the ink.
  // With hMinX 200, hMaxX 1200, advance 1500 and scale 0.5, the pen starts at 2000 - 375 = 1625
  // and the ink's middle is 1625 + 350 = 1975, which is 2000 + (1400 - 1500) * 0.5 / 2.
  EXPECT_NEAR(centred.bounds.X + centred.bounds.Width / 2, 2000 + static_cast<double>(v.hMinX + v.hMaxX - v.hAdvance) * scale / 2, 0.5);

  // Underlined text adds a bar under the line.
  const Outline underlined = AddString(u"H", sans.get(), FontStyleUnderline, 1000, {0, 0, 0, 0}, format);
  EXPECT_EQ(underlined.figures, 2);
  EXPECT_GT(underlined.bounds.Y + underlined.bounds.Height, one.bounds.Y + one.bounds.Height);
  EXPECT_EQ(GdipDeleteStringFormat(format), Ok);
}

// A tab moves the pen to the first stop, in the order of the stops, that
// lies past it; past every stop it is as wide as a space.
TEST(PlatformGdiplusText, TabsMoveToTheFirstStopPastThePen) {
  Family sans(u"Liberation Sans");
  ASSERT_EQ(sans.status(), Ok);
  const SansValues& v = Sans();
  const double scale = 1000.0 / static_cast<double>(v.unitsPerEm);
  const double right = static_cast<double>(v.hMaxX) * scale;  // of an H at the pen
  GpStringFormat* format = Typographic();
  // Stops at 3000, 2000 (a step back) and 6000.
  const REAL steps[] = {3000, -1000, 4000};
  ASSERT_EQ(GdipSetStringFormatTabStops(format, 0, 3, steps), Ok);
  struct Case {
    const char* label;
    std::u16string text;
    double lastPen;
  };
  // lastPen is where the last H starts. In the second case the pen stands past 3000 after the
  // middle H, so both 3000 and 2000 are behind it and 6000 is next. In the third the pen is
  // exactly at 3000, which does not count as past it.
  const Case cases[] = {
      {"one tab", u"H\tH", 3000},
      {"a stop behind the pen is passed over", u"H\tH\tH", 6000},
      {"a tab at a stop goes on to the next one past it", u"H\t\tH", 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Outline outline = AddString(c.text, sans.get(), 0, 1000, {0, 0, 0, 0}, format);
    EXPECT_NEAR(outline.bounds.X + outline.bounds.Width, c.lastPen + right, 0.5);
  }
  // The first two tabs reach 3000 and 6000, leaving no stop for the third. The comparison string
  // has a space in that place, so both must come out equally wide.
  const Outline pastTheStops = AddString(u"H\t\t\tH", sans.get(), 0, 1000, {0, 0, 0, 0}, format);
  const Outline space = AddString(u"H\t\t H", sans.get(), 0, 1000, {0, 0, 0, 0}, format);
  EXPECT_NEAR(pastTheStops.bounds.Width, space.bounds.Width, 0.01);
  EXPECT_GT(pastTheStops.bounds.X + pastTheStops.bounds.Width, 6000 + right);
  EXPECT_EQ(GdipDeleteStringFormat(format), Ok);
}

TEST(PlatformGdiplusText, HostileStringsAreRefusedWithoutTouchingThePath) {
  Family sans(u"Liberation Sans");
  ASSERT_EQ(sans.status(), Ok);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  GpPath* path = nullptr;
  ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
  const GpRectF rect{0, 0, 0, 0};
  const GpRectF nanRect{nan, 0, 0, 0};
  const WCHAR text[] = u"Hi";
  struct Case {
    const char* name;
    GpStatus status;
    GpStatus expected;
  };
  // Every refused call has one bad argument and otherwise valid ones, so its status can be traced
  // to that argument. The foreign format is a live path object, which shows that the kind of
  // handle is checked and not just null.
  const Case cases[] = {
      {"length below -1", GdipAddPathString(path, text, -2, sans.get(), 0, 10, &rect, nullptr), InvalidParameter},
      {"NaN em size", GdipAddPathString(path, text, 2, sans.get(), 0, nan, &rect, nullptr), InvalidParameter},
      {"negative em size", GdipAddPathString(path, text, 2, sans.get(), 0, -5, &rect, nullptr), InvalidParameter},
      {"huge em size", GdipAddPathString(path, text, 2, sans.get(), 0, 1e30f, &rect, nullptr), InvalidParameter},
      {"NaN layout", GdipAddPathString(path, text, 2, sans.get(), 0, 10, &nanRect, nullptr), InvalidParameter},
      {"no layout", GdipAddPathString(path, text, 2, sans.get(), 0, 10, nullptr, nullptr), InvalidParameter},
      {"no family", GdipAddPathString(path, text, 2, nullptr, 0, 10, &rect, nullptr), InvalidParameter},
      {"foreign format",
       GdipAddPathString(path, text, 2, sans.get(), 0, 10, &rect, reinterpret_cast<GpStringFormat*>(path)),
       InvalidParameter},
      {"empty string", GdipAddPathString(path, text, 0, sans.get(), 0, 10, &rect, nullptr), Ok},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  // Starts at -1 so that a call that writes nothing cannot pass for an empty path. Zero points
  // shows that none of the calls above, including the accepted empty string, added anything.
  INT count = -1;
  EXPECT_EQ(GdipGetPointCount(path, &count), Ok);
  EXPECT_EQ(count, 0);
  // A terminated string is read up to its terminator.
  EXPECT_EQ(GdipAddPathString(path, text, -1, sans.get(), 0, 10, &rect, nullptr), Ok);
  EXPECT_EQ(GdipGetPointCount(path, &count), Ok);
  EXPECT_GT(count, 0);
  EXPECT_EQ(GdipDeletePath(path), Ok);
}

}  // namespace
