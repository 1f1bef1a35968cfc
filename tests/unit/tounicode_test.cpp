// ToUnicode CMaps: the exact text of the map for the glyph-to-Unicode
// entries the encoding and the shaper leave, and the fonts that get none.
#include <gtest/gtest.h>

#include "core/pdf_exporter.h"
#include "fonts/subset.h"
#include "fonts/tounicode.h"
#include "tests/unit/exporter_fixture.h"
#include "tests/unit/font_fixtures.h"

namespace {

// Compared byte for byte, so a change to the generated header has to be repeated here. The
// codespace range <0000> <FFFF> makes each code two bytes long, which is why the expected blocks
// write glyphs with four hex digits.
const std::string kHead =
    "/CIDInit /ProcSet findresource\nbegin 12 dict\nbegin begincmap /CIDSystemInfo\n"
    "<< /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n"
    "/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
const std::string kTail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";

std::string Map(const std::string& blocks) { return kHead + blocks + kTail; }

// The table is indexed by glyph number, and its size is passed on as the glyph count.
struct MapCase {
  std::string label;
  std::vector<uint32_t> table;
  // Runs of a count followed by that many code points. A table entry kGlyphSequence + n refers to
  // the count at index n, so {3, 0x66, 0x66, 0x69} with n = 0 spells three letters.
  std::vector<uint32_t> sequences;
  std::string expected;  // the blocks; empty: no map
};

class ToUnicodeText : public ::testing::TestWithParam<MapCase> {};

TEST_P(ToUnicodeText, Blocks) {
  const MapCase& c = GetParam();
  const std::string text = BuildToUnicodeText(c.table, c.sequences, static_cast<uint32_t>(c.table.size()));
  EXPECT_EQ(text, c.expected.empty() ? "" : Map(c.expected));
}

// Glyph 0 is preset to kGlyphUsedWithoutCode, which accounts for the <0000> <0000> line in the
// expected maps. Glyphs in the entries must lie below size, since the indexing is unchecked.
std::vector<uint32_t> Table(std::initializer_list<std::pair<uint32_t, uint32_t>> entries, size_t size = 40) {
  std::vector<uint32_t> table(size, 0);
  table[0] = kGlyphUsedWithoutCode;
  for (const auto& [glyph, value] : entries) table[glyph] = value;
  return table;
}

// 0x1D400 becomes a surrogate pair: less 0x10000 it is 0xD400, whose upper bits give D835 and
// lower ten bits DC00. In BadSequences, index 9 is past the end, index 0 has count 0, index 1
// claims five code points where four values remain, and index 3 starts with code point 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToUnicodeText,
    ::testing::Values(
        MapCase{"OneLetter", Table({{36, 0x41}}), {}, "2 beginbfchar\n<0000> <0000>\n<0024> <0041>\nendbfchar\n"},
        MapCase{"Supplementary", Table({{5, 0x1D400}}), {},
                "2 beginbfchar\n<0000> <0000>\n<0005> <D835DC00>\nendbfchar\n"},
        MapCase{"Ligature", Table({{7, kGlyphSequence + 0}}), {3, 0x66, 0x66, 0x69},
                "2 beginbfchar\n<0000> <0000>\n<0007> <006600660069>\nendbfchar\n"},
        MapCase{"SequenceStopsAtInvalidCodePoint", Table({{7, kGlyphSequence + 0}}), {3, 0x66, 0x110000, 0x69},
                "2 beginbfchar\n<0000> <0000>\n<0007> <0066>\nendbfchar\n"},
        // Sequences outside the table, of count 0 or starting badly: left out.
        MapCase{"BadSequences",
                Table({{1, kGlyphSequence + 9}, {2, kGlyphSequence + 0}, {3, kGlyphSequence + 1}, {4, kGlyphSequence + 3}}),
                {0, 5, 0x41, 1, 0, 9},
                "1 beginbfchar\n<0000> <0000>\nendbfchar\n"},
        MapCase{"UsedWithoutCodeOnlyForGlyphZero", Table({{9, kGlyphUsedWithoutCode}, {10, 0x110000}}), {},
                "1 beginbfchar\n<0000> <0000>\nendbfchar\n"},
        MapCase{"NothingKnown", std::vector<uint32_t>(8, 0), {}, ""}),
    zq::test::CaseLabel());

// A bfchar block may hold at most 100 entries, so 250 glyphs split into 100, 100 and 50. Glyph 0
// has no entry here and adds no line.
TEST(ToUnicode, BlocksOfAHundred) {
  std::vector<uint32_t> table(251, 0);
  for (uint32_t g = 1; g <= 250; ++g) table[g] = 0x4E00 + g;
  const std::string text = BuildToUnicodeText(table, {}, 251);
  const size_t first = text.find("100 beginbfchar\n");
  const size_t second = text.find("100 beginbfchar\n", first + 1);
  const size_t third = text.find("50 beginbfchar\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(second, third);
  EXPECT_NE(text.find("<00FA> <4EFA>\nendbfchar\nendcmap"), std::string::npos);
}

TEST(ToUnicode, OnlyIdentityFontsGetAMap) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  PdfFont font(&e);
  font.program.numGlyphs = 40;
  font.program.glyphToUnicode = Table({{36, 0x41}});
  font.kind = 3;
  ByteBuffer text;
  EXPECT_EQ(font.BuildToUnicode(text), 0u);
  EXPECT_EQ(e.WriteToUnicode(font), 0u);
  font.kind = 7;
  EXPECT_EQ(font.BuildToUnicode(text), Map("2 beginbfchar\n<0000> <0000>\n<0024> <0041>\nendbfchar\n").size());
  // Taken before the write, so that Since returns just the bytes of the new object.
  const uint64_t at = e.OutputPosition();
  const uint32_t object = e.WriteToUnicode(font);
  ASSERT_NE(object, 0u);
  const std::string written = fixture.Since(at);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(written.rfind(std::to_string(object) + " 0 obj\n<</Filter/FlateDecode/Length ", 0), 0u) << written;
  EXPECT_NE(written.find(">>\nstream\n"), std::string::npos);
  EXPECT_EQ(written.substr(written.size() - 18), "\nendstream\nendobj\n");
}

}  // namespace
