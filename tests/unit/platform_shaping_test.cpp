// Itemizing, shaping, placing and layout of the shaping services, against
// HarfBuzz's own hb-shape run on the same font files.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/shaping.h"
#include "tests/unit/font_fixtures.h"

namespace {

using zq::test::CaseLabel;
using zq::test::MakeLogFont;
using zq::test::SelectedFontDc;

const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLohit[] = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";
const char kGaruda[] = "/usr/share/fonts/truetype/tlwg/Garuda.ttf";

struct HbGlyph {
  int glyph = 0, cluster = 0, dx = 0, dy = 0, advance = 0;
};

// hb-shape's glyphs in font units: "[g=c@x,y+a|...]" (offsets only when set).
std::vector<HbGlyph> HbShape(const std::string& font, const std::string& utf8) {
  const auto result = zq::test::RunTool({"hb-shape", "--no-glyph-names", font, utf8});
  std::vector<HbGlyph> glyphs;
  if (result.exitCode != 0) return glyphs;
  static const std::regex kGlyph(R"((\d+)=(\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+))");
  for (std::sregex_iterator it(result.out.begin(), result.out.end(), kGlyph), end; it != end; ++it) {
    HbGlyph g;
    g.glyph = std::stoi((*it)[1]);
    g.cluster = std::stoi((*it)[2]);
    if ((*it)[3].matched) {
      g.dx = std::stoi((*it)[3]);
      g.dy = std::stoi((*it)[4]);
    }
    g.advance = std::stoi((*it)[5]);
    glyphs.push_back(g);
  }
  return glyphs;
}

int UnitsPerEm(const std::string& font) {
  const auto result =
      zq::test::RunTool({"/usr/bin/python3", "-c",
                         "import sys\nfrom fontTools.ttLib import TTFont\nprint(TTFont(sys.argv[1])['head'].unitsPerEm)",
                         font});
  return result.exitCode == 0 ? std::stoi(result.out) : 0;
}

// Font units at an em of 1000, rounded half away from zero as GDI metrics are.
int Scaled(int units, int upem) {
  const int sign = units < 0 ? -1 : 1;
  return sign * static_cast<int>((int64_t{std::abs(units)} * 2000 + upem) / (2 * int64_t{upem}));
}

class ScriptCache {
 public:
  ~ScriptCache() { ScriptFreeCache(&cache_); }
  SCRIPT_CACHE* get() { return &cache_; }

 private:
  SCRIPT_CACHE cache_ = nullptr;
};

std::vector<SCRIPT_ITEM> Itemize(const std::u16string& text, int baseLevel, HRESULT* hr = nullptr, int room = 16) {
  std::vector<SCRIPT_ITEM> items(static_cast<size_t>(room) + 1);
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = baseLevel & 0x1F;
  int count = 0;
  const HRESULT result = ScriptItemize(reinterpret_cast<const WCHAR*>(text.data()), static_cast<int>(text.size()),
                                       room, &control, &state, items.data(), &count);
  if (hr != nullptr) *hr = result;
  if (FAILED(result)) return {};
  items.resize(static_cast<size_t>(count) + 1);
  return items;
}

bool IsComplex(const SCRIPT_ANALYSIS& a) {
  const SCRIPT_PROPERTIES** table = nullptr;
  int count = 0;
  return SUCCEEDED(ScriptGetProperties(&table, &count)) && a.eScript < count && table[a.eScript]->fComplex;
}

// ---- Itemizing ----

struct ItemCase {
  std::string label;
  std::u16string text;
  int baseLevel;
  // Per item: start, bidi level, complex script.
  std::vector<std::tuple<int, int, bool>> items;
};

class Itemizing : public ::testing::TestWithParam<ItemCase> {};

TEST_P(Itemizing, GivesItemsByScriptAndLevel) {
  const ItemCase& c = GetParam();
  const auto items = Itemize(c.text, c.baseLevel);
  ASSERT_EQ(items.size(), c.items.size() + 1);
  for (size_t i = 0; i < c.items.size(); ++i) {
    const auto& [start, level, complex] = c.items[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].iCharPos, start);
    EXPECT_EQ(items[i].a.s.uBidiLevel, level);
    EXPECT_EQ(items[i].a.fRTL, level & 1);
    EXPECT_EQ(items[i].a.fLayoutRTL, level & 1);
    EXPECT_EQ(IsComplex(items[i].a), complex);
  }
  EXPECT_EQ(items.back().iCharPos, static_cast<int>(c.text.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Itemizing,
    ::testing::Values(ItemCase{"Latin", u"abc def", 0, {{0, 0, false}}},
                      ItemCase{"Hebrew", u"\u05E9\u05DC\u05D5\u05DD", 0, {{0, 1, true}}},
                      ItemCase{"HebrewInLatin",
                               u"abc \u05E9\u05DC\u05D5\u05DD def",
                               0,
                               {{0, 0, false}, {4, 1, true}, {8, 0, false}}},
                      ItemCase{"LatinInRtlParagraph", u"\u05E9\u05DC\u05D5\u05DD abc", 1, {{0, 1, true}, {5, 2, false}}},
                      ItemCase{"ArabicSentence", u"\u0644\u0627 \u0633\u0644\u0627\u0645", 0, {{0, 1, true}}},
                      ItemCase{"DevanagariAfterLatin", u"a \u0915\u094D\u0937", 0, {{0, 0, false}, {2, 0, true}}},
                      ItemCase{"SurrogatePairStaysWhole", u"a\U0001F600b", 0, {{0, 0, false}}}),
    CaseLabel());

TEST(Itemizing, AsksForMoreRoomAndRefusesBadArguments) {
  HRESULT hr = S_OK;
  // Three items need room for three plus the end item.
  EXPECT_TRUE(Itemize(u"abc \u05E9\u05DC\u05D5\u05DD def", 0, &hr, 2).empty());
  EXPECT_EQ(hr, E_OUTOFMEMORY);
  EXPECT_EQ(Itemize(u"abc \u05E9\u05DC\u05D5\u05DD def", 0, &hr, 3).size(), 4u);
  EXPECT_EQ(hr, S_OK);
  SCRIPT_ITEM items[4];
  int count = 0;
  EXPECT_EQ(ScriptItemize(u"a", 1, 1, nullptr, nullptr, items, &count), E_INVALIDARG);
  EXPECT_EQ(ScriptItemize(u"a", 0, 3, nullptr, nullptr, items, &count), E_INVALIDARG);
  EXPECT_EQ(ScriptItemize(nullptr, 1, 3, nullptr, nullptr, items, &count), E_INVALIDARG);
}

// ---- Layout ----

struct LayoutCase {
  std::string label;
  std::vector<BYTE> levels;
  std::vector<int> visualToLogical;
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, OrdersRunsVisually) {
  const LayoutCase& c = GetParam();
  const int n = static_cast<int>(c.levels.size());
  std::vector<int> visual(c.levels.size()), logical(c.levels.size());
  ASSERT_EQ(ScriptLayout(n, c.levels.data(), visual.data(), logical.data()), S_OK);
  EXPECT_EQ(visual, c.visualToLogical);
  for (int v = 0; v < n; ++v) EXPECT_EQ(logical[static_cast<size_t>(visual[static_cast<size_t>(v)])], v);
}

INSTANTIATE_TEST_SUITE_P(Levels, Layout,
                         ::testing::Values(LayoutCase{"AllLeftToRight", {0, 0, 0}, {0, 1, 2}},
                                           LayoutCase{"RightToLeftInside", {0, 1, 0}, {0, 1, 2}},
                                           LayoutCase{"TwoRightToLeft", {1, 1}, {1, 0}},
                                           LayoutCase{"NumberInRightToLeft", {1, 2, 2, 1}, {3, 1, 2, 0}},
                                           LayoutCase{"Mixed", {0, 1, 2}, {0, 2, 1}}),
                         CaseLabel());

TEST(Layout, RefusesNegativeCounts) {
  const BYTE levels[1] = {0};
  EXPECT_EQ(ScriptLayout(-1, levels, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(ScriptLayout(0, nullptr, nullptr, nullptr), S_OK);
}

// ---- Shaping against hb-shape ----

struct ShapeCase {
  std::string label;
  std::u16string face;
  std::string file;
  std::string utf8;
  std::u16string text;
};

class ShapingMatchesHarfBuzz : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapingMatchesHarfBuzz, GlyphForGlyph) {
  const ShapeCase& c = GetParam();
  SelectedFontDc dc(MakeLogFont(c.face));
  ASSERT_TRUE(dc.ok());
  const auto expected = HbShape(c.file, c.utf8);
  ASSERT_FALSE(expected.empty()) << "hb-shape gave nothing";
  const int upem = UnitsPerEm(c.file);
  ASSERT_GT(upem, 0);
  const auto items = Itemize(c.text, 0);
  ASSERT_EQ(items.size(), 2u) << "one item expected";
  SCRIPT_ANALYSIS analysis = items[0].a;
  ASSERT_TRUE(IsComplex(analysis));

  ScriptCache cache;
  const int n = static_cast<int>(c.text.size());
  std::vector<WORD> glyphs(64), clusters(c.text.size());
  std::vector<SCRIPT_VISATTR> attributes(64);
  int count = 0;
  ASSERT_EQ(ScriptShape(dc.dc(), cache.get(), reinterpret_cast<const WCHAR*>(c.text.data()), n, 64, &analysis,
                        glyphs.data(), clusters.data(), attributes.data(), &count),
            S_OK);
  ASSERT_EQ(count, static_cast<int>(expected.size()));
  std::vector<int> advances(static_cast<size_t>(count));
  std::vector<GOFFSET> offsets(static_cast<size_t>(count));
  ABC abc{};
  ASSERT_EQ(ScriptPlace(dc.dc(), cache.get(), glyphs.data(), count, attributes.data(), &analysis, advances.data(),
                        offsets.data(), &abc),
            S_OK);

  const bool rtl = analysis.fRTL != 0;
  int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(glyphs[at], expected[at].glyph);
    EXPECT_EQ(advances[at], Scaled(expected[at].advance, upem));
    EXPECT_EQ(offsets[at].du, Scaled(expected[at].dx, upem));
    EXPECT_EQ(offsets[at].dv, Scaled(expected[at].dy, upem));
    total += advances[at];
  }
  EXPECT_EQ(int64_t{abc.abcA} + abc.abcB + abc.abcC, total);
  // The cluster map: each character's cluster starts, in reading order, at
  // the glyph hb-shape gives that cluster first (hb-shape numbers clusters
  // by character, which for these basic-plane texts are UTF-16 units).
  for (int j = 0; j < n; ++j) {
    int cluster = -1;
    for (const HbGlyph& g : expected) {
      if (g.cluster <= j) cluster = std::max(cluster, g.cluster);
    }
    int first = -1;
    for (int k = 0; k < count; ++k) {
      const int i = rtl ? count - 1 - k : k;
      if (expected[static_cast<size_t>(i)].cluster == cluster && first < 0) first = i;
    }
    EXPECT_EQ(clusters[static_cast<size_t>(j)], first) << "character " << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ShapingMatchesHarfBuzz,
    ::testing::Values(
        ShapeCase{"DevanagariConjunct", u"Lohit Devanagari", kLohit, "क्षत्रिय", u"\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F"},
        ShapeCase{"ThaiCluster", u"Garuda", kGaruda, "กำน้ำ", u"\u0E01\u0E33\u0E19\u0E49\u0E33"},
        ShapeCase{"ArabicLamAlef", u"DejaVu Sans", kDejaVuSans, "لا سلام", u"\u0644\u0627 \u0633\u0644\u0627\u0645"},
        ShapeCase{"HebrewWithPoints", u"DejaVu Sans", kDejaVuSans, "שָׁלוֹם",
                  u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD"}),
    CaseLabel());

TEST(Shaping, SimpleScriptIsOneGlyphPerCharacter) {
  SelectedFontDc dc(MakeLogFont(u"DejaVu Sans"));
  ASSERT_TRUE(dc.ok());
  const std::u16string text = u"office\u2295\uFE00";
  SCRIPT_ANALYSIS analysis{};  // script 0: not shaped
  ScriptCache cache;
  WORD glyphs[16], clusters[16];
  SCRIPT_VISATTR attributes[16];
  int count = 0;
  ASSERT_EQ(ScriptShape(dc.dc(), cache.get(), reinterpret_cast<const WCHAR*>(text.data()), 8, 16, &analysis, glyphs,
                        clusters, attributes, &count),
            S_OK);
  // The selector joins its base; every other character is its own glyph.
  ASSERT_EQ(count, 7);
  const char* characters[] = {"o", "f", "f", "i", "c", "e", "\u2295"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(clusters[i], i);
    const auto nominal = HbShape(kDejaVuSans, characters[i]);
    ASSERT_EQ(nominal.size(), 1u);
    EXPECT_EQ(glyphs[i], nominal[0].glyph) << i;
  }
  EXPECT_EQ(clusters[7], 6);
}

TEST(Shaping, AsksForRoomAndChecksItsCache) {
  SelectedFontDc dc(MakeLogFont(u"DejaVu Sans"));
  ASSERT_TRUE(dc.ok());
  SCRIPT_ANALYSIS analysis{};
  WORD glyphs[4], clusters[8];
  SCRIPT_VISATTR attributes[4];
  int count = 0;
  {
    ScriptCache cache;
    EXPECT_EQ(ScriptShape(dc.dc(), cache.get(), u"abcdef", 6, 4, &analysis, glyphs, clusters, attributes, &count),
              E_OUTOFMEMORY);
  }
  {
    ScriptCache cache;
    EXPECT_EQ(ScriptShape(nullptr, cache.get(), u"ab", 2, 4, &analysis, glyphs, clusters, attributes, &count),
              E_PENDING);
    // Once filled, the cache serves without a context.
    EXPECT_EQ(ScriptShape(dc.dc(), cache.get(), u"ab", 2, 4, &analysis, glyphs, clusters, attributes, &count), S_OK);
    EXPECT_EQ(ScriptShape(nullptr, cache.get(), u"ab", 2, 4, &analysis, glyphs, clusters, attributes, &count), S_OK);
  }
  SCRIPT_CACHE forged = reinterpret_cast<SCRIPT_CACHE>(uintptr_t{0x12345670});
  EXPECT_EQ(ScriptShape(dc.dc(), &forged, u"ab", 2, 4, &analysis, glyphs, clusters, attributes, &count),
            E_INVALIDARG);
  EXPECT_EQ(ScriptFreeCache(&forged), E_INVALIDARG);
  SCRIPT_CACHE none = nullptr;
  EXPECT_EQ(ScriptFreeCache(&none), S_OK);
  SCRIPT_CACHE cache = nullptr;
  EXPECT_EQ(ScriptShape(reinterpret_cast<HDC>(uintptr_t{0x5550}), &cache, u"ab", 2, 4, &analysis, glyphs, clusters,
                        attributes, &count),
            E_INVALIDARG);
}

// ---- Font properties ----

TEST(FontProperties, KashidaOfAnArabicFontAndNoneElsewhere) {
  const int upem = UnitsPerEm(kDejaVuSans);
  const auto tatweel = HbShape(kDejaVuSans, "ـ");
  ASSERT_EQ(tatweel.size(), 1u);
  {
    SelectedFontDc dc(MakeLogFont(u"DejaVu Sans"));
    ASSERT_TRUE(dc.ok());
    ScriptCache cache;
    SCRIPT_FONTPROPERTIES p{};
    p.cBytes = sizeof p;
    ASSERT_EQ(ScriptGetFontProperties(dc.dc(), cache.get(), &p), S_OK);
    EXPECT_EQ(p.wgKashida, tatweel[0].glyph);
    EXPECT_EQ(p.iKashidaWidth, Scaled(tatweel[0].advance, upem));
    EXPECT_EQ(p.wgBlank, HbShape(kDejaVuSans, " ").at(0).glyph);
    p.cBytes = 12;
    EXPECT_EQ(ScriptGetFontProperties(dc.dc(), cache.get(), &p), E_INVALIDARG);
  }
  SelectedFontDc thai(MakeLogFont(u"Garuda"));
  ASSERT_TRUE(thai.ok());
  ScriptCache cache;
  SCRIPT_FONTPROPERTIES p{};
  p.cBytes = sizeof p;
  ASSERT_EQ(ScriptGetFontProperties(thai.dc(), cache.get(), &p), S_OK);
  EXPECT_EQ(p.wgKashida, 0xFFFF);
  EXPECT_EQ(p.iKashidaWidth, 0);
}

}  // namespace
