// Complex scripts through ZQ_Export: the glyphs of Devanagari, Thai, Arabic
// and Hebrew runs as hb-shape gives them for the same font files, in visual
// order, the text pdftotext gets back through the ToUnicode maps, Latin
// text beside them still mapped one glyph per character, and kashidas that
// fill a widened Arabic cluster.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/text_export.h"
#include "tests/support/inflate.h"
#include "tests/support/pdf_checker.h"

namespace {

using namespace text_test;
using page_test::Export;
using page_test::ExpectSound;
using page_test::PageContent;
using page_test::PlainSettings;

constexpr uint32_t kRtlReading = 0x80;  // ETO_RTLREADING
constexpr int32_t kHeight = -480;       // 24 points
const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLohit[] = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
const char kGaruda[] = "/usr/share/fonts/truetype/tlwg/Garuda.ttf";

struct HbRun {
  std::vector<int> glyphs;    // visual order
  std::vector<int> clusters;  // per glyph
  std::vector<int> advances;  // per glyph, font units
  int upem = 0;
};

HbRun HbShape(const std::string& font, const std::string& utf8) {
  HbRun run;
  const auto shaped = zq::test::RunTool({"hb-shape", "--no-glyph-names", font, utf8});
  static const std::regex kGlyph(R"((\d+)=(\d+)(?:@-?\d+,-?\d+)?\+(-?\d+))");
  for (std::sregex_iterator it(shaped.out.begin(), shaped.out.end(), kGlyph), end; it != end; ++it) {
    run.glyphs.push_back(std::stoi((*it)[1]));
    run.clusters.push_back(std::stoi((*it)[2]));
    run.advances.push_back(std::stoi((*it)[3]));
  }
  const auto upem = zq::test::RunTool(
      {"/usr/bin/python3", "-c",
       "import sys\nfrom fontTools.ttLib import TTFont\nprint(TTFont(sys.argv[1])['head'].unitsPerEm)", font});
  run.upem = upem.exitCode == 0 ? std::stoi(upem.out) : 0;
  return run;
}

// The metafile advances a host lays the run out with: each cluster's
// advance on its first character, in twips at `height`.
std::vector<int32_t> Advances(const HbRun& run, size_t chars, int32_t height) {
  std::vector<int32_t> advances(chars, 0);
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    const auto c = static_cast<size_t>(run.clusters[i]);
    if (c < chars && run.upem > 0) advances[c] += -height * run.advances[i] / run.upem;
  }
  return advances;
}

// The two-byte codes shown in a content stream, in order.
std::vector<int> Codes(const std::string& content) {
  std::vector<int> codes;
  static const std::regex kString(R"(<([0-9A-F]+)>)");
  for (std::sregex_iterator it(content.begin(), content.end(), kString), end; it != end; ++it) {
    const std::string hex = (*it)[1];
    for (size_t at = 0; at + 4 <= hex.size(); at += 4) codes.push_back(std::stoi(hex.substr(at, 4), nullptr, 16));
  }
  return codes;
}

struct Exported {
  std::string path;
  std::string content;
  std::string cmaps;  // every ToUnicode map, one after another
};

template <class Draw>
Exported ExportPage(const std::string& stem, Draw draw) {
  const auto settings = PlainSettings();
  const auto exported = Export(Page(draw), &settings);
  EXPECT_EQ(exported.status, ZQ_OK);
  Exported out;
  out.path = ExpectSound(exported.pdf, stem);
  const zq::test::PdfCheckResult check = zq::test::CheckPdf(exported.pdf);
  const auto pages = check.model.Pages();
  EXPECT_EQ(pages.size(), 1u);
  if (!pages.empty()) out.content = PageContent(check.model, *pages[0]);
  for (const auto& [number, object] : check.model.objects) {
    if (!object.hasStream) continue;
    const auto data = zq::test::StreamData(object);
    if (data && data->find("begincmap") != std::string::npos) out.cmaps += *data;
  }
  return out;
}

// pdftotext's text without the embedding marks (U+202B, U+202C) it puts
// around right-to-left lines.
std::string Text(const std::string& path) {
  std::string text = zq::test::PdfToText(path);
  while (!text.empty() && (text.back() == '\f' || text.back() == '\n')) text.pop_back();
  for (const char* mark : {"\u202B", "\u202C"}) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, std::string(mark).size());
  }
  return text;
}

std::string WithoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

struct ScriptCase {
  std::string label;
  std::u16string face;
  std::string file;
  std::string utf8;
  std::u16string text;
  uint32_t options;
};

class ShapedRuns : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ShapedRuns, ShowHarfBuzzGlyphsAndGiveTheTextBack) {
  const ScriptCase& c = GetParam();
  const HbRun hb = HbShape(c.file, c.utf8);
  ASSERT_FALSE(hb.glyphs.empty());
  const auto advances = Advances(hb, c.text.size(), kHeight);
  const RECT none{};
  const Exported out = ExportPage("shaping-" + c.label, [&](EmfBuilder& e) {
    UseFont(e, 1, Font(c.face, kHeight));
    e.ExtTextOutW(1440, 2880, c.text, advances, c.options, none);
  });
  EXPECT_EQ(Codes(out.content), hb.glyphs) << out.content;
  // A cluster's later glyphs carry no text of their own, and pdftotext may
  // see a gap after them.
  EXPECT_EQ(WithoutSpaces(Text(out.path)), WithoutSpaces(c.utf8));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ShapedRuns,
    ::testing::Values(
        ScriptCase{"devanagari", u"Lohit Devanagari", kLohit, "क्षत्रिय",
                   u"\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F", 0},
        ScriptCase{"thai", u"Garuda", kGaruda, "กำน้ำ", u"\u0E01\u0E33\u0E19\u0E49\u0E33", 0},
        ScriptCase{"hebrew", u"DejaVu Sans", kDejaVuSans, "שלום עולם",
                   u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD", kRtlReading}),
    zq::test::CaseLabel());

TEST(ShapedRuns, HebrewStandsRightToLeft) {
  const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD";
  const HbRun hb = HbShape(kDejaVuSans, "שלום עולם");
  const auto advances = Advances(hb, text.size(), kHeight);
  const RECT none{};
  const Exported out = ExportPage("shaping-hebrew-words", [&](EmfBuilder& e) {
    UseFont(e, 1, Font(u"DejaVu Sans", kHeight));
    e.ExtTextOutW(1440, 2880, text, advances, kRtlReading, none);
  });
  // pdftotext -bbox lists the words as drawn, left to right, letters in
  // the order of their glyphs: the first word read stands on the right.
  const auto words = Words(out.path);
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, "םלוע");
  EXPECT_EQ(words[1].text, "םולש");
  EXPECT_GT(words[1].xMin, words[0].xMax - 1);
  EXPECT_NEAR(words[0].xMin, 72, 3);
  // The render: ink in the right half of the run first appears where the
  // first word is drawn, and nothing is drawn left of the reference point.
  const page_test::Raster raster = page_test::Render(out.path, 1);
  int leftOfStart = 0, inRun = 0;
  for (int y = 120; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      const bool dark = (raster.At(x, y) & 0xFF) < 128;
      if (dark && x < 70) ++leftOfStart;
      if (dark && x >= static_cast<int>(words[1].xMin) && x <= static_cast<int>(words[1].xMax) + 1) ++inRun;
    }
  }
  EXPECT_EQ(leftOfStart, 0);
  EXPECT_GT(inRun, 30);
}

TEST(ShapedRuns, LamAlefLigatureMapsToBothCharactersAndLatinStaysPerCharacter) {
  const std::u16string arabic = u"\u0644\u0627 \u0633\u0644\u0627\u0645";
  const HbRun hb = HbShape(kDejaVuSans, "لا سلام");
  const HbRun lamAlef = HbShape(kDejaVuSans, "لا");
  ASSERT_EQ(lamAlef.glyphs.size(), 1u);
  const auto advances = Advances(hb, arabic.size(), kHeight);
  const RECT none{};
  const Exported out = ExportPage("shaping-arabic-latin", [&](EmfBuilder& e) {
    UseFont(e, 1, Font(u"DejaVu Sans", kHeight));
    e.ExtTextOutW(1440, 2880, arabic, advances, kRtlReading, none);
    const int32_t latin[] = {300, 150, 150, 120, 250, 250};
    e.ExtTextOutW(1440, 4320, u"office", latin);
  });
  const std::vector<int> codes = Codes(out.content);
  ASSERT_EQ(codes.size(), hb.glyphs.size() + 6);
  EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + static_cast<long>(hb.glyphs.size())), hb.glyphs);
  EXPECT_NE(std::find(codes.begin(), codes.end(), lamAlef.glyphs[0]), codes.end());
  // Latin: one glyph per character, each the character's own glyph.
  const char* letters[] = {"o", "f", "f", "i", "c", "e"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(codes[hb.glyphs.size() + i], HbShape(kDejaVuSans, letters[i]).glyphs.at(0));
  char entry[32];
  std::snprintf(entry, sizeof entry, "<%04X> <06440627>", lamAlef.glyphs[0]);
  EXPECT_NE(out.cmaps.find(entry), std::string::npos) << out.cmaps;
  // pdftotext reverses the two characters of a ligature in a right-to-left
  // line; the words come back otherwise.
  const std::string text = Text(out.path);
  EXPECT_NE(text.find("office"), std::string::npos) << text;
  EXPECT_NE(text.find("س"), std::string::npos) << text;
}

TEST(Kashidas, FillAWidenedArabicCluster) {
  // "سلام" with its last cluster widened by three and a half kashidas.
  const std::u16string text = u"\u0633\u0644\u0627\u0645";
  const HbRun hb = HbShape(kDejaVuSans, "سلام");
  const HbRun tatweel = HbShape(kDejaVuSans, "ـ");
  ASSERT_EQ(tatweel.glyphs.size(), 1u);
  auto advances = Advances(hb, text.size(), kHeight);
  const int32_t kashida = -kHeight * tatweel.advances[0] / tatweel.upem;
  // The second cluster in visual order is the logical second to last.
  const int32_t plain = advances[1];
  advances[1] += kashida * 7 / 2;
  const RECT none{};
  const Exported out = ExportPage("shaping-kashida", [&](EmfBuilder& e) {
    UseFont(e, 1, Font(u"DejaVu Sans", kHeight));
    e.ExtTextOutW(1440, 2880, text, advances, kRtlReading, none);
  });
  const std::vector<int> codes = Codes(out.content);
  const auto count = std::count(codes.begin(), codes.end(), tatweel.glyphs[0]);
  EXPECT_EQ(count, 4) << out.content;
  EXPECT_EQ(codes.size(), hb.glyphs.size() + 4);
  // Each kashida is known as U+0640 to text extraction.
  char entry[32];
  std::snprintf(entry, sizeof entry, "<%04X> <0640>", tatweel.glyphs[0]);
  EXPECT_NE(out.cmaps.find(entry), std::string::npos) << out.cmaps;
  EXPECT_GT(advances[1], plain);
}

TEST(Kashidas, AreCappedForAHostileAdvance) {
  // An advance of a million twips would ask for tens of thousands.
  const std::u16string text = u"\u0633\u0644\u0627\u0645";
  const HbRun hb = HbShape(kDejaVuSans, "سلام");
  const HbRun tatweel = HbShape(kDejaVuSans, "ـ");
  ASSERT_EQ(tatweel.glyphs.size(), 1u);
  auto advances = Advances(hb, text.size(), kHeight);
  advances[1] = 1000000;
  const RECT none{};
  const Exported out = ExportPage("shaping-kashida-cap", [&](EmfBuilder& e) {
    UseFont(e, 1, Font(u"DejaVu Sans", kHeight));
    e.ExtTextOutW(1440, 2880, text, advances, kRtlReading, none);
  });
  const std::vector<int> codes = Codes(out.content);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), tatweel.glyphs[0]), 256);
}

}  // namespace
