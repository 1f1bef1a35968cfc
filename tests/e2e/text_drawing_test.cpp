// Text records through ZQ_Export: the text pdftotext extracts, the word
// boxes it places at the metafile's reference points and advances, the
// fonts pdffonts lists, and reproducible bytes.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "tests/e2e/text_export.h"

namespace {

using namespace text_test;
using page_test::Export;
using page_test::ExpectSound;
using page_test::PlainSettings;

struct TextCase {
  std::string label;
  std::u16string face;
  std::u16string text;
  std::string expected;  // UTF-8, as pdftotext gives it
  std::vector<int32_t> advances = {};  // the builder's 120 twips each when empty
};

class TextExtraction : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextExtraction, GivesTheDrawnText) {
  const TextCase& c = GetParam();
  const EmfBuilder emf = Page([&](EmfBuilder& e) {
    // 10 points with the advance of a monospaced face (0.6 em).
    UseFont(e, 1, Font(c.face, -200));
    e.ExtTextOutW(1440, 1440, c.text, c.advances);
  });
  const auto settings = PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = ExpectSound(exported.pdf, "text-" + c.label);
  std::string text = zq::test::PdfToText(path);
  while (!text.empty() && (text.back() == '\f' || text.back() == '\n')) text.pop_back();
  EXPECT_EQ(text, c.expected);
  EXPECT_FALSE(FontRows(path).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, TextExtraction,
    ::testing::Values(TextCase{"latin", u"Liberation Mono", u"Hello World", "Hello World"},
                      TextCase{"accents", u"DejaVu Sans Mono", u"caf\u00e9 \u20ac5", "caf\xC3\xA9 \xE2\x82\xAC" "5"},
                      TextCase{"supplementary", u"ZQ Test", u"A\U0001F600B", "A\xF0\x9F\x98\x80" "B", {120, 100, 100, 120}},
                      TextCase{"symbol", u"ZQ Symbol", u"ABC", "ABC"},
                      TextCase{"chinese", u"WenQuanYi Zen Hei", u"\u4e2d\u6587", "\xE4\xB8\xAD\xE6\x96\x87"}),
    zq::test::CaseLabel());

TEST(TextPlacement, WordsStandAtTheReferencePointsAndAdvances) {
  // Liberation Mono at 10 points: 120 twips (6 points) an advance.
  const int32_t advances[] = {120, 120, 120, 120, 120, 360, 120, 120, 120, 120, 120};
  const EmfBuilder emf = Page([&](EmfBuilder& e) {
    UseFont(e, 1, Font(u"Liberation Mono", -200));
    e.ExtTextOutW(1440, 2880, u"Hello World", advances);  // the space is 18 points wide
    e.ExtTextOutW(4000, 6000, u"Next");
  });
  const auto settings = PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::vector<Word> words = Words(ExpectSound(exported.pdf, "text-placement"));
  ASSERT_EQ(words.size(), 3u);
  const struct {
    const char* text;
    double x, baseline, right;
  } expected[] = {{"Hello", 72, 144, 102}, {"World", 72 + 30 + 18, 144, 150}, {"Next", 200, 300, 224}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].text);
    EXPECT_EQ(words[i].text, expected[i].text);
    EXPECT_NEAR(words[i].xMin, expected[i].x, 0.5);
    EXPECT_NEAR(words[i].xMax, expected[i].right, 0.5);
    // The baseline lies between the word's top and bottom, nearer the bottom.
    EXPECT_LT(words[i].yMin, expected[i].baseline - 5);
    EXPECT_GT(words[i].yMax, expected[i].baseline);
    EXPECT_LT(words[i].yMax, expected[i].baseline + 4);
  }
}

TEST(TextPlacement, AnsiRecordsAreConvertedFromTheirCodePage) {
  const int32_t advances[] = {120, 120, 120, 120};
  const EmfBuilder emf = Page([&](EmfBuilder& e) {
    UseFont(e, 1, Font(u"Liberation Mono", -200));
    e.ExtTextOutA(1440, 1440, "caf\xE9", advances);
    e.ExtTextOutA(1440, 2880, "\x80" "5", {}, 0x2000, RECT{0, 0, -1, -1});  // ETO_PDY: x and y advances
  });
  const auto settings = PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  std::string text = zq::test::PdfToText(ExpectSound(exported.pdf, "text-ansi"));
  EXPECT_NE(text.find("caf\xC3\xA9"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE2\x82\xAC" "5"), std::string::npos) << text;
}

TEST(TextPlacement, TwoExportsWithTheFixedClockAreIdentical) {
  SYSTEMTIME fixed{2026, 3, 0, 14, 15, 9, 26, 535};
  ZqTestSetFixedTime(&fixed);
  const EmfBuilder emf = Page([&](EmfBuilder& e) {
    UseFont(e, 1, Font(u"Liberation Sans"));
    e.ExtTextOutW(1440, 1440, u"Same bytes");
    UseFont(e, 2, Font(u"DejaVu Serif", -360));
    e.ExtTextOutW(1440, 2880, u"\u00c5ngstr\u00f6m \u2014 twice");
  });
  const auto settings = PlainSettings();
  const auto first = Export(emf, &settings);
  const auto second = Export(emf, &settings);
  ZqTestSetFixedTime(nullptr);
  ASSERT_EQ(first.status, ZQ_OK);
  // The subset-tag counter advances with every export of the process, by
  // design; everything else is the same.
  const std::regex tag("[A-Z]{6}\\+");
  EXPECT_EQ(std::regex_replace(first.pdf, tag, "TAGTAG+"), std::regex_replace(second.pdf, tag, "TAGTAG+"));
  EXPECT_EQ(first.pdf.size(), second.pdf.size());
}

}  // namespace

namespace {

TEST(TextInLinks, TheLinkRectangleCoversTheDrawnText) {
  const EmfBuilder emf = Page([](EmfBuilder& e) {
    UseFont(e, 1, text_test::Font(u"Liberation Mono", -200));
    e.LinkStart(1, u"https://example.com/");
    e.ExtTextOutW(1440, 2880, u"link");  // 4 advances of 6 points from 72 points
    e.LinkEnd();
  });
  const auto settings = page_test::PlainSettings();
  const auto exported = page_test::Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = page_test::ExpectSound(exported.pdf, "text-link");
  std::smatch rect;
  ASSERT_TRUE(std::regex_search(exported.pdf, rect, std::regex(R"(/Rect\s*\[\s*([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+))")))
      << "no link annotation";
  EXPECT_NEAR(std::stod(rect[1].str()), 72, 0.5);
  EXPECT_NEAR(std::stod(rect[3].str()), 96, 0.5);
  // From below the baseline (697.85 points up) to above the letters.
  const double low = std::min(std::stod(rect[2].str()), std::stod(rect[4].str()));
  const double high = std::max(std::stod(rect[2].str()), std::stod(rect[4].str()));
  EXPECT_LT(low, 697.85);
  EXPECT_GT(high, 697.85 + 7);

  // The annotation covers the word's box as pdftotext sees it (its boxes
  // count from the top of the 841.85-point page).
  const std::vector<text_test::Word> words = text_test::Words(path);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "link");
  EXPECT_NEAR(words[0].xMin, std::stod(rect[1].str()), 0.5);
  EXPECT_NEAR(words[0].xMax, std::stod(rect[3].str()), 0.5);
  EXPECT_LE(low, 841.85 - words[0].yMax + 0.5);
  EXPECT_GE(high, 841.85 - words[0].yMin - 0.5);
}

}  // namespace
