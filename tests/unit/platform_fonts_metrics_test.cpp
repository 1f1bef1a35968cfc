// Metrics and widths of the selected font, against values read from the
// font files independently with fontTools.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "tests/unit/font_fixtures.h"

namespace {

using zq::test::FixtureFont;
using zq::test::FontToolsValues;
using zq::test::MakeLogFont;
using zq::test::SelectedFontDc;

const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Thousandths of an em, rounded half away from zero, as the layer scales.
const char kScaled[] =
    "upem = f['head'].unitsPerEm\n"
    "def r(v):\n"
    "    s = -1 if v < 0 else 1\n"
    "    return s * ((abs(v) * 2000 + upem) // (2 * upem))\n"
    "os2, hhea, post, head = f['OS/2'], f['hhea'], f['post'], f['head']\n"
    "out('ascent', r(os2.usWinAscent)); out('descent', r(os2.usWinDescent))\n"
    "out('avg', r(os2.xAvgCharWidth)); out('max', r(hhea.advanceWidthMax)); out('weight', os2.usWeightClass)\n"
    "out('typoAscent', r(os2.sTypoAscender)); out('typoDescent', r(os2.sTypoDescender))\n"
    "out('macAscent', r(hhea.ascent)); out('macDescent', r(hhea.descent))\n"
    "out('xMin', r(head.xMin)); out('yMin', r(head.yMin)); out('xMax', r(head.xMax)); out('yMax', r(head.yMax))\n"
    "out('strikeSize', r(os2.yStrikeoutSize)); out('strikePos', r(os2.yStrikeoutPosition))\n"
    "out('underPos', r(post.underlinePosition)); out('underSize', r(post.underlineThickness))\n"
    "out('italic', int(post.italicAngle * 10)); out('fsType', os2.fsType); out('upem', upem)\n"
    "cmap = f.getBestCmap()\n"
    "for c in (0x20, 0x41, 0x57, 0x69):\n"
    "    out('w%x' % c, r(f['hmtx'][cmap[c]][0]))\n";

TEST(FontMetrics, DejaVuSansAtAThousandUnitsMatchesItsTables) {
  const auto expected = FontToolsValues(kDejaVuSans, kScaled);
  SelectedFontDc selected(MakeLogFont(u"DejaVu Sans"));
  ASSERT_TRUE(selected.ok());
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(selected.dc(), &tm));
  EXPECT_EQ(tm.tmAscent, expected.at("ascent"));
  EXPECT_EQ(tm.tmDescent, expected.at("descent"));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 1000);
  EXPECT_EQ(tm.tmAveCharWidth, expected.at("avg"));
  EXPECT_EQ(tm.tmMaxCharWidth, expected.at("max"));
  EXPECT_EQ(tm.tmWeight, expected.at("weight"));
  EXPECT_EQ(tm.tmPitchAndFamily, TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE | FF_SWISS);
  EXPECT_EQ(tm.tmCharSet, ANSI_CHARSET);

  OUTLINETEXTMETRICW otm{};
  ASSERT_NE(GetOutlineTextMetricsW(selected.dc(), sizeof otm, &otm), 0u);
  EXPECT_EQ(otm.otmTextMetrics.tmAscent, tm.tmAscent);
  EXPECT_EQ(otm.otmEMSquare, static_cast<UINT>(expected.at("upem")));
  EXPECT_EQ(otm.otmAscent, expected.at("typoAscent"));
  EXPECT_EQ(otm.otmDescent, expected.at("typoDescent"));
  EXPECT_EQ(otm.otmMacAscent, expected.at("macAscent"));
  EXPECT_EQ(otm.otmMacDescent, expected.at("macDescent"));
  EXPECT_EQ(otm.otmrcFontBox.left, expected.at("xMin"));
  EXPECT_EQ(otm.otmrcFontBox.bottom, expected.at("yMin"));
  EXPECT_EQ(otm.otmrcFontBox.right, expected.at("xMax"));
  EXPECT_EQ(otm.otmrcFontBox.top, expected.at("yMax"));
  EXPECT_EQ(otm.otmsStrikeoutSize, static_cast<UINT>(expected.at("strikeSize")));
  EXPECT_EQ(otm.otmsStrikeoutPosition, expected.at("strikePos"));
  EXPECT_EQ(otm.otmsUnderscorePosition, expected.at("underPos"));
  EXPECT_EQ(otm.otmsUnderscoreSize, expected.at("underSize"));
  EXPECT_EQ(otm.otmItalicAngle, expected.at("italic"));
  EXPECT_EQ(otm.otmfsType, static_cast<UINT>(expected.at("fsType")));

  int widths[4] = {};
  ASSERT_TRUE(GetCharWidth32W(selected.dc(), 0x20, 0x20, widths));
  EXPECT_EQ(widths[0], expected.at("w20"));
  const UINT codes[] = {0x41, 0x57, 0x69};
  for (UINT code : codes) {
    int width = 0;
    ASSERT_TRUE(GetCharWidth32W(selected.dc(), code, code, &width));
    char key[8];
    std::snprintf(key, sizeof key, "w%x", code);
    EXPECT_EQ(width, expected.at(key)) << key;
  }
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(selected.dc(), u"AW i", 4, &extent));
  const long long sum = expected.at("w41") + expected.at("w57") + expected.at("w20") + expected.at("w69");
  EXPECT_LE(std::llabs(extent.cx - sum), 2);
  EXPECT_EQ(extent.cy, tm.tmHeight);
}

TEST(FontMetrics, OutlineMetricsCarryTheNames) {
  SelectedFontDc selected(MakeLogFont(u"ZQ Test"));
  ASSERT_TRUE(selected.ok());
  const UINT size = GetOutlineTextMetricsW(selected.dc(), 0, nullptr);
  ASSERT_GT(size, sizeof(OUTLINETEXTMETRICW));
  std::vector<uint8_t> bytes(size);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(bytes.data());
  ASSERT_EQ(GetOutlineTextMetricsW(selected.dc(), size, otm), size);
  EXPECT_EQ(otm->otmSize, size);
  const auto family = reinterpret_cast<uintptr_t>(otm->otmpFamilyName);
  ASSERT_LT(family, size);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + family)), u"ZQ Test");
  const auto style = reinterpret_cast<uintptr_t>(otm->otmpStyleName);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(bytes.data() + style)), u"Regular");
}

struct PitchCase {
  const char* label;
  std::u16string face;
  BYTE pitchBits;  // TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE part
  BYTE charset;
};

class PitchAndOutlines : public ::testing::TestWithParam<PitchCase> {};

TEST_P(PitchAndOutlines, AreReportedAsTheSystemDoes) {
  const PitchCase& c = GetParam();
  SelectedFontDc selected(MakeLogFont(c.face));
  ASSERT_TRUE(selected.ok());
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(selected.dc(), &tm));
  EXPECT_EQ(tm.tmPitchAndFamily & 0x0F, c.pitchBits);
  EXPECT_EQ(tm.tmCharSet, c.charset);
  EXPECT_EQ(GetTextCharset(selected.dc()), c.charset);
}

INSTANTIATE_TEST_SUITE_P(Fonts, PitchAndOutlines,
                         ::testing::Values(PitchCase{"VariableTrueType", u"ZQ Test",
                                                     TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE, ANSI_CHARSET},
                                           PitchCase{"MonospacedTrueType", u"ZQ Mono", TMPF_VECTOR | TMPF_TRUETYPE,
                                                     ANSI_CHARSET},
                                           PitchCase{"Cff", u"ZQ CFF", TMPF_FIXED_PITCH | TMPF_VECTOR, ANSI_CHARSET},
                                           PitchCase{"Symbol", u"ZQ Symbol",
                                                     TMPF_FIXED_PITCH | TMPF_VECTOR | TMPF_TRUETYPE, SYMBOL_CHARSET}),
                         zq::test::CaseLabel());

TEST(FontMetrics, RequestedCharsetStaysOnlyWhenTheFaceCoversIt) {
  SelectedFontDc chinese(MakeLogFont(u"WenQuanYi Zen Hei", -1000, FW_NORMAL, false, GB2312_CHARSET));
  ASSERT_TRUE(chinese.ok());
  EXPECT_EQ(GetTextCharset(chinese.dc()), GB2312_CHARSET);
  SelectedFontDc latin(MakeLogFont(u"ZQ Test", -1000, FW_NORMAL, false, GB2312_CHARSET));
  ASSERT_TRUE(latin.ok());
  EXPECT_EQ(GetTextCharset(latin.dc()), ANSI_CHARSET);
}

TEST(FontMetrics, PositiveHeightIsTheCellHeight) {
  SelectedFontDc selected(MakeLogFont(u"DejaVu Sans", 1000));
  ASSERT_TRUE(selected.ok());
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(selected.dc(), &tm));
  EXPECT_NEAR(tm.tmHeight, 1000, 1);
}

TEST(FontMetrics, AbsurdHeightsAndWidthsAreClamped) {
  LOGFONTW huge = MakeLogFont(u"ZQ Test", INT_MIN);
  huge.lfWidth = INT_MIN;
  SelectedFontDc selected(huge);
  ASSERT_TRUE(selected.ok());
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(selected.dc(), &tm));
  SelectedFontDc largest(MakeLogFont(u"ZQ Test", -(1 << 24)));
  ASSERT_TRUE(largest.ok());
  TEXTMETRICW limit{};
  ASSERT_TRUE(GetTextMetricsW(largest.dc(), &limit));
  EXPECT_GT(tm.tmHeight, 0);
  EXPECT_EQ(tm.tmHeight, limit.tmHeight);
  EXPECT_EQ(tm.tmAveCharWidth, 1 << 24);
  int width = 0;
  EXPECT_TRUE(GetCharWidth32W(selected.dc(), 0x41, 0x41, &width));
  EXPECT_GT(width, 0);
}

TEST(FontMetrics, WidthsFollowTheRequestedAverageWidth) {
  LOGFONTW narrow = MakeLogFont(u"ZQ Test");
  SelectedFontDc natural(narrow);
  ASSERT_TRUE(natural.ok());
  TEXTMETRICW tm{};
  ASSERT_TRUE(GetTextMetricsW(natural.dc(), &tm));
  narrow.lfWidth = tm.tmAveCharWidth / 2;
  SelectedFontDc half(narrow);
  ASSERT_TRUE(half.ok());
  int full = 0;
  int halved = 0;
  ASSERT_TRUE(GetCharWidth32W(natural.dc(), 0x43, 0x43, &full));
  ASSERT_TRUE(GetCharWidth32W(half.dc(), 0x43, 0x43, &halved));
  EXPECT_NEAR(halved, full / 2, 1);
}

TEST(FontMetrics, WidthRangesAreChecked) {
  SelectedFontDc selected(MakeLogFont(u"ZQ Test"));
  ASSERT_TRUE(selected.ok());
  int widths[3] = {};
  EXPECT_FALSE(GetCharWidth32W(selected.dc(), 0x42, 0x41, widths));
  EXPECT_FALSE(GetCharWidth32W(selected.dc(), 0, 0xFFFFFFFFu, widths));
  EXPECT_FALSE(GetCharWidth32W(selected.dc(), 0x41, 0x43, nullptr));
  ASSERT_TRUE(GetCharWidth32W(selected.dc(), 0x41, 0x43, widths));
  // 1229, 1100 and 1300 of 2048 units.
  EXPECT_EQ(widths[0], 600);
  EXPECT_EQ(widths[1], 537);
  EXPECT_EQ(widths[2], 635);
  SIZE extent{};
  EXPECT_FALSE(GetTextExtentPoint32W(selected.dc(), u"A", -1, &extent));
  EXPECT_TRUE(GetTextExtentPoint32W(selected.dc(), nullptr, 0, &extent));
  EXPECT_EQ(extent.cx, 0);
}

TEST(FontMetrics, SymbolFontsAnswerSingleByteCodesThroughTheSymbolArea) {
  SelectedFontDc selected(MakeLogFont(u"ZQ Symbol", -1000, FW_NORMAL, false, SYMBOL_CHARSET));
  ASSERT_TRUE(selected.ok());
  int width = 0;
  int area = 0;
  ASSERT_TRUE(GetCharWidth32W(selected.dc(), 0x41, 0x41, &width));
  ASSERT_TRUE(GetCharWidth32W(selected.dc(), 0xF041, 0xF041, &area));
  EXPECT_EQ(width, 600);
  EXPECT_EQ(area, 600);
}

}  // namespace
