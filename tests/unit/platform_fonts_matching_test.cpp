// Which file a logical font gets: fontconfig's match under the private
// configuration, seen through GetFontData and GetTextFaceW.
#include <gtest/gtest.h>

#include "tests/unit/font_fixtures.h"

namespace {

using zq::test::FixtureFont;
using zq::test::MakeLogFont;
using zq::test::ReadBytes;
using zq::test::SelectedFontDc;

struct MatchCase {
  const char* label;
  std::u16string face;
  LONG weight;
  bool italic;
  BYTE charset;
  BYTE pitchAndFamily;
  std::string file;         // the whole file GetFontData(0) must answer
  std::u16string reported;  // GetTextFaceW
};

class FaceMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FaceMatching, SelectsTheExpectedFile) {
  const MatchCase& c = GetParam();
  SelectedFontDc selected(MakeLogFont(c.face, -1000, c.weight, c.italic, c.charset, c.pitchAndFamily));
  ASSERT_TRUE(selected.ok());
  const std::vector<uint8_t> expected = ReadBytes(c.file);
  ASSERT_FALSE(expected.empty()) << c.file;
  EXPECT_EQ(selected.Table(0), expected);
  EXPECT_EQ(selected.Face(), c.reported);
}

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";

INSTANTIATE_TEST_SUITE_P(
    Faces, FaceMatching,
    ::testing::Values(
        MatchCase{"Fixture", u"ZQ Test", FW_NORMAL, false, DEFAULT_CHARSET, 0, FixtureFont("zq-test.ttf"), u"ZQ Test"},
        MatchCase{"CaseDoesNotMatter", u"zq test", FW_NORMAL, false, DEFAULT_CHARSET, 0, FixtureFont("zq-test.ttf"),
                  u"ZQ Test"},
        MatchCase{"Cff", u"ZQ CFF", FW_NORMAL, false, DEFAULT_CHARSET, 0, FixtureFont("zq-cff.otf"), u"ZQ CFF"},
        MatchCase{"CollectionMember", u"ZQ Coll Two", FW_BOLD, false, DEFAULT_CHARSET, 0,
                  FixtureFont("zq-collection.ttc"), u"ZQ Coll Two"},
        MatchCase{"Arial", u"Arial", FW_NORMAL, false, ANSI_CHARSET, 0, kLiberation + "LiberationSans-Regular.ttf",
                  u"Liberation Sans"},
        MatchCase{"TimesNewRomanBold", u"Times New Roman", FW_BOLD, false, ANSI_CHARSET, 0,
                  kLiberation + "LiberationSerif-Bold.ttf", u"Liberation Serif"},
        MatchCase{"CourierNewItalic", u"Courier New", FW_NORMAL, true, ANSI_CHARSET, FIXED_PITCH,
                  kLiberation + "LiberationMono-Italic.ttf", u"Liberation Mono"},
        MatchCase{"UnknownFallsBack", u"No Such Face", FW_NORMAL, false, ANSI_CHARSET, 0, kDejaVu + "DejaVuSans.ttf",
                  u"DejaVu Sans"},
        MatchCase{"UnknownFixedPitch", u"No Such Face", FW_NORMAL, false, ANSI_CHARSET, FIXED_PITCH | FF_MODERN,
                  kDejaVu + "DejaVuSansMono.ttf", u"DejaVu Sans Mono"},
        MatchCase{"UnknownRoman", u"", FW_NORMAL, false, ANSI_CHARSET, VARIABLE_PITCH | FF_ROMAN,
                  kDejaVu + "DejaVuSerif.ttf", u"DejaVu Serif"},
        MatchCase{"UnknownChinese", u"No Such Face", FW_NORMAL, false, GB2312_CHARSET, 0,
                  "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", u"WenQuanYi Zen Hei"},
        MatchCase{"BoldOfFixtureWithoutBold", u"ZQ Test", FW_BOLD, true, DEFAULT_CHARSET, 0, FixtureFont("zq-test.ttf"),
                  u"ZQ Test"}),
    zq::test::CaseLabel());

TEST(FaceMatching, ReportsAtMostThirtyOneCharacters) {
  SelectedFontDc selected(MakeLogFont(u"ZQ Test"));
  ASSERT_TRUE(selected.ok());
  WCHAR name[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(GetTextFaceW(selected.dc(), 4, name), 4);
  EXPECT_EQ(std::u16string(name), u"ZQ ");
  EXPECT_EQ(GetTextFaceW(selected.dc(), 0, nullptr), 8);  // "ZQ Test" and its terminator
  EXPECT_EQ(GetTextFaceW(selected.dc(), 0, name), 0);
}

}  // namespace
