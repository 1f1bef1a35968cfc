// Table parsers: the embedding decision of OS/2, the checks of head, hhea,
// maxp, hmtx and loca, the PostScript name from the name table, post, and
// the pure helpers around them (names, checksums, width ranges, the
// pages' sorted font lists).
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "fonts/pdf_font.h"
#include "fonts/sfnt_checksum.h"
#include "support/error.h"
#include "tests/unit/font_fixtures.h"

namespace {

using zq::test::BeBytes;

constexpr uint32_t kEmbedSubset = FontProgramInfo::kUsable | FontProgramInfo::kEmbed | FontProgramInfo::kSubset;

std::span<const uint8_t> Span(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// An OS/2 table of the given version and fsType (96 bytes for version 2).
BeBytes Os2(uint16_t version, uint16_t fsType, uint32_t codePages = 1) {
  BeBytes t;
  t.U16(version).U16(500).U16(700).U16(5).U16(fsType);
  t.Zeros(62 - t.size());
  t.U16(0x20).U16(0xF020).U16(0xF0FF);  // fsSelection, first, last
  t.Zeros(78 - t.size());
  if (version >= 1) t.U32(codePages).U32(0);
  if (version >= 2) t.U16(500).U16(700).Zeros(6);
  return t;
}

struct EmbeddingCase {
  uint16_t fsType;
  bool embed;
  bool subset;
};

class Os2Embedding : public ::testing::TestWithParam<EmbeddingCase> {};

TEST_P(Os2Embedding, FollowsTheLicenceBits) {
  const EmbeddingCase& c = GetParam();
  PdfFont font(nullptr);
  font.program.flags = kEmbedSubset;
  font.ParseOs2(Span(Os2(1, c.fsType).bytes()));
  EXPECT_EQ((font.program.flags & FontProgramInfo::kEmbed) != 0, c.embed) << std::hex << c.fsType;
  EXPECT_EQ((font.program.flags & FontProgramInfo::kSubset) != 0, c.subset) << std::hex << c.fsType;
  EXPECT_TRUE(font.program.flags & FontProgramInfo::kUsable);

  PdfFont strict(nullptr);
  strict.program.flags = kEmbedSubset;
  strict.flags = PdfFont::kStrict;
  if (c.embed) {
    EXPECT_NO_THROW(strict.ParseOs2(Span(Os2(1, c.fsType).bytes())));
  } else {
    try {
      strict.ParseOs2(Span(Os2(1, c.fsType).bytes()));
      ADD_FAILURE() << "no error for " << std::hex << c.fsType;
    } catch (const vk::exception& e) {
      EXPECT_EQ(e.code(), kErrorEmbedding);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FsType, Os2Embedding,
                         ::testing::Values(EmbeddingCase{0x0000, true, true}, EmbeddingCase{0x0002, false, false},
                                           EmbeddingCase{0x0102, false, false}, EmbeddingCase{0x0200, false, false},
                                           EmbeddingCase{0x0204, false, false}, EmbeddingCase{0x0100, true, false},
                                           EmbeddingCase{0x0104, true, false}, EmbeddingCase{0x0004, true, true},
                                           EmbeddingCase{0x0006, true, true}, EmbeddingCase{0x000A, true, true},
                                           EmbeddingCase{0x0008, true, true}));

TEST(Os2, StoresItsValuesAndTheSymbolCodePage) {
  PdfFont font(nullptr);
  font.ParseOs2(Span(Os2(2, 0, 0x80000000u).bytes()));
  EXPECT_EQ(font.program.usWeightClass, 700);
  EXPECT_EQ(font.program.fsSelection, 0x20);
  EXPECT_EQ(font.program.usFirstCharIndex, 0xF020);
  EXPECT_EQ(font.program.usLastCharIndex, 0xF0FF);
  EXPECT_EQ(font.program.sxHeight, 500);
  EXPECT_EQ(font.program.sCapHeight, 700);
  EXPECT_TRUE(font.flags & PdfFont::kSymbolFont);

  PdfFont version0(nullptr);
  version0.ParseOs2(Span(Os2(0, 0, 0x80000000u).bytes()));
  EXPECT_FALSE(version0.flags & PdfFont::kSymbolFont);
  EXPECT_EQ(version0.program.sCapHeight, 0);

  PdfFont shortTable(nullptr);
  shortTable.program.flags = kEmbedSubset;
  shortTable.ParseOs2(Span(Os2(1, 0x0002).bytes()).first(77));
  EXPECT_EQ(shortTable.program.flags, kEmbedSubset);
  EXPECT_EQ(shortTable.program.usWeightClass, 0);
}

BeBytes Head(uint16_t unitsPerEm, uint16_t locFormat) {
  BeBytes t;
  t.Zeros(18)
      .U16(unitsPerEm)
      .Zeros(16)
      .U16(static_cast<uint16_t>(-100))
      .U16(static_cast<uint16_t>(-200))
      .U16(900)
      .U16(800);
  t.Zeros(50 - t.size()).U16(locFormat).U16(0);
  return t;
}

TEST(Head, ImpossibleValuesMakeTheProgramUnusable) {
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    bool usable;
  };
  std::vector<uint8_t> shortHead = Head(1000, 0).bytes();
  shortHead.pop_back();
  const Case cases[] = {{"Good", Head(2048, 1).bytes(), true},
                        {"ZeroUnitsPerEm", Head(0, 0).bytes(), false},
                        {"LocFormatTwo", Head(1000, 2).bytes(), false},
                        {"Short", shortHead, false}};
  for (const Case& c : cases) {
    PdfFont font(nullptr);
    font.program.flags = kEmbedSubset;
    font.ParseHead(Span(c.bytes));
    EXPECT_EQ((font.program.flags & FontProgramInfo::kUsable) != 0, c.usable) << c.label;
    EXPECT_EQ((font.program.flags & FontProgramInfo::kSubset) != 0, c.usable) << c.label;
    EXPECT_TRUE(font.program.flags & FontProgramInfo::kEmbed) << c.label;
  }
  PdfFont font(nullptr);
  font.ParseHead(Span(Head(2048, 1).bytes()));
  EXPECT_EQ(font.program.unitsPerEm, 2048);
  EXPECT_EQ(font.program.xMin, -100);
  EXPECT_EQ(font.program.yMin, -200);
  EXPECT_EQ(font.program.xMax, 900);
  EXPECT_EQ(font.program.yMax, 800);
  EXPECT_EQ(font.program.indexToLocFormat, 1);
}

BeBytes Hhea(uint16_t metrics) {
  BeBytes t;
  t.U32(0x10000).U16(1800).U16(static_cast<uint16_t>(-400)).Zeros(34 - 8).U16(metrics);
  return t;
}

TEST(Hhea, MetricCountIsBoundedByTheGlyphCount) {
  PdfFont font(nullptr);
  font.program.flags = kEmbedSubset;
  font.program.numGlyphs = 4;
  font.ParseHhea(Span(Hhea(10).bytes()));
  EXPECT_EQ(font.program.numberOfHMetrics, 4u);
  EXPECT_EQ(font.program.ascender, 1800);
  EXPECT_EQ(font.program.descender, -400);
  font.ParseHhea(Span(Hhea(0).bytes()));
  EXPECT_EQ(font.program.flags, FontProgramInfo::kEmbed);
}

TEST(Maxp, NeedsGlyphs) {
  PdfFont font(nullptr);
  font.program.flags = kEmbedSubset;
  BeBytes maxp;
  maxp.U32(0x5000).U16(42);
  font.ParseMaxp(Span(maxp.bytes()));
  EXPECT_EQ(font.program.numGlyphs, 42u);
  EXPECT_EQ(font.program.flags, kEmbedSubset);
  font.ParseMaxp(Span(maxp.bytes()).first(5));
  EXPECT_EQ(font.program.flags, FontProgramInfo::kEmbed);
}

// hmtx with `metrics` long metrics of the given advances, then short ones.
BeBytes Hmtx(const std::vector<uint16_t>& advances, uint32_t glyphs) {
  BeBytes t;
  for (uint16_t a : advances) t.U16(a).U16(0);
  t.Zeros(2 * (glyphs - advances.size()));
  return t;
}

PdfFont FontWithMetrics(uint32_t glyphs, uint32_t metrics, uint16_t unitsPerEm) {
  PdfFont font(nullptr);
  font.program.flags = kEmbedSubset;
  font.program.numGlyphs = glyphs;
  font.program.numberOfHMetrics = metrics;
  font.program.unitsPerEm = unitsPerEm;
  return font;
}

TEST(Hmtx, OneMetricIsAFixedWidth) {
  PdfFont font = FontWithMetrics(4, 1, 2048);
  font.ParseHmtx(Span(Hmtx({1229}, 4).bytes()));
  EXPECT_EQ(font.program.fixedWidth, 600);
  EXPECT_EQ(font.program.firstAdvances[2], 600);
  EXPECT_EQ(font.CodeWidth(0x41), 600);
  EXPECT_EQ(font.GlyphWidth(3), 600);
  EXPECT_TRUE(font.widthRanges.empty());
}

TEST(Hmtx, AdvancesInThousandthsAndTheLastMetricForTheRest) {
  PdfFont font = FontWithMetrics(6, 4, 2048);
  font.ParseHmtx(Span(Hmtx({1024, 512, 2048, 1229}, 6).bytes()));
  EXPECT_EQ(font.program.fixedWidth, 0);
  EXPECT_EQ(font.program.firstAdvances[0], 500);
  EXPECT_EQ(font.program.firstAdvances[1], 250);
  EXPECT_EQ(font.program.firstAdvances[2], 1000);
  EXPECT_EQ(font.GlyphWidth(3), 600);
  EXPECT_EQ(font.GlyphWidth(5), 600);  // beyond the long metrics
}

TEST(Hmtx, ShorterThanItsMetricsMakesTheProgramUnusable) {
  PdfFont font = FontWithMetrics(11, 11, 2048);
  font.ParseHmtx(Span(Hmtx({1024, 512}, 2).bytes()));
  EXPECT_TRUE(font.program.advances.empty());
  EXPECT_FALSE(font.program.flags & FontProgramInfo::kUsable);
  EXPECT_EQ(font.CodeWidth(0x41), 0);
  EXPECT_EQ(font.GlyphWidth(7), 0);
}

TEST(WidthRanges, JoinNeighboursOfEqualWidth) {
  PdfFont font = FontWithMetrics(20, 20, 1000);
  std::vector<uint16_t> advances(20, 500);
  advances[15] = 700;
  font.ParseHmtx(Span(Hmtx(advances, 20).bytes()));
  for (uint32_t g : {10u, 12u, 11u, 15u, 14u, 3u, 16u}) font.GlyphWidth(g);
  const std::vector<std::array<int32_t, 3>> expected = {
      {3, 3, 500}, {10, 12, 500}, {14, 14, 500}, {15, 15, 700}, {16, 16, 500}};
  ASSERT_EQ(font.widthRanges.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(font.widthRanges[i].first, expected[i][0]);
    EXPECT_EQ(font.widthRanges[i].last, expected[i][1]);
    EXPECT_EQ(font.widthRanges[i].width, expected[i][2]);
  }
  font.GlyphWidth(13);
  EXPECT_EQ(font.widthRanges[1].last, 14);  // 10-12, 13 and 14 are one range now
  EXPECT_EQ(font.usedCodes.first, 3);
  EXPECT_EQ(font.usedCodes.last, 16);
  EXPECT_EQ(font.usedCodes.highestBelow256, 16);
}

// A name table: records of (platform, encoding, name id, bytes).
std::vector<uint8_t> NameTable(
    const std::vector<std::tuple<uint16_t, uint16_t, uint16_t, std::vector<uint8_t>>>& records) {
  BeBytes t;
  const auto count = static_cast<uint32_t>(records.size());
  t.U16(0).U16(count).U16(6 + 12 * count);
  uint32_t offset = 0;
  for (const auto& [platform, encoding, id, bytes] : records) {
    t.U16(platform).U16(encoding).U16(0).U16(id).U16(static_cast<uint32_t>(bytes.size())).U16(offset);
    offset += static_cast<uint32_t>(bytes.size());
  }
  for (const auto& record : records) t.Append(std::get<3>(record));
  return t.bytes();
}

std::vector<uint8_t> Utf16Be(std::u16string_view text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c >> 8));
    bytes.push_back(static_cast<uint8_t>(c));
  }
  return bytes;
}

std::vector<uint8_t> Latin(std::string_view text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(Name, PostScriptNameWithWindowsPreferred) {
  struct Case {
    const char* label;
    std::vector<uint8_t> table;
    std::string base;
  };
  const Case cases[] = {
      {"MacThenWindows", NameTable({{1, 0, 6, Latin("MacName")}, {3, 1, 6, Utf16Be(u"Win Name")}}), "Win#20Name"},
      {"WindowsFirstStops", NameTable({{3, 1, 6, Utf16Be(u"First")}, {3, 1, 6, Utf16Be(u"Second")}}), "First"},
      {"MacOnly", NameTable({{3, 1, 1, Utf16Be(u"Family")}, {1, 0, 6, Latin("Caf\x8E")}}), "Caf\xE9"},
      {"ShortWindowsEndsWithoutName", NameTable({{1, 0, 6, Latin("Mac")}, {3, 1, 6, {0x41}}}), ""},
      {"OtherPlatformsIgnored", NameTable({{0, 3, 6, Utf16Be(u"Unicode")}, {3, 10, 6, Utf16Be(u"Full")}}), ""},
  };
  for (const Case& c : cases) {
    PdfFont font(nullptr);
    font.ParseName(Span(c.table));
    EXPECT_EQ(font.baseName, c.base) << c.label;
    EXPECT_EQ(font.fullName, c.base) << c.label;
  }
}

TEST(Name, StringsAndRecordsOutsideTheTableAreNotRead) {
  std::vector<uint8_t> past = NameTable({{3, 1, 6, Utf16Be(u"Name")}});
  past.resize(past.size() - 2);  // the string runs past the table
  std::vector<uint8_t> records = NameTable({{3, 1, 6, Utf16Be(u"Name")}});
  BeBytes many;
  many.Append(records);
  many.PutU16At(2, 0x7FFF);
  std::vector<uint8_t> format2 = NameTable({{3, 1, 6, Utf16Be(u"Name")}});
  format2[1] = 2;
  for (const auto& table : {past, many.bytes(), format2}) {
    PdfFont font(nullptr);
    font.ParseName(Span(table));
    EXPECT_EQ(font.baseName, "");
  }
}

TEST(Post, ReadsItsFirst32Bytes) {
  BeBytes post;
  post.U32(0x30000).U32(0xFFF38000u).U16(static_cast<uint16_t>(-150)).U16(50).Zeros(20);
  PdfFont font(nullptr);
  font.ParsePost(Span(post.bytes()).first(31));
  EXPECT_FALSE(font.program.flags & FontProgramInfo::kPostRead);
  font.ParsePost(Span(post.bytes()));
  EXPECT_TRUE(font.program.flags & FontProgramInfo::kPostRead);
  EXPECT_EQ(font.program.italicAngleInteger, -13);
  EXPECT_EQ(font.program.italicAngleFraction, 0x8000);
  EXPECT_EQ(font.program.underlinePosition, -150);
  EXPECT_EQ(font.program.underlineThickness, 50);
}

TEST(Loca, OffsetsPastGlyfKeepTheProgramFromBeingSubset) {
  struct Case {
    const char* label;
    uint16_t format;
    std::vector<uint32_t> offsets;
    uint64_t glyf;
    bool subset;
  };
  const Case cases[] = {{"ShortFits", 0, {0, 10, 20, 20}, 40, true},
                        {"LongFits", 1, {0, 10, 20, 40}, 40, true},
                        {"ShortPastGlyf", 0, {0, 10, 50, 20}, 40, false},
                        {"LongPastGlyf", 1, {0, 10, 41, 41}, 40, false},
                        {"TooFewEntries", 1, {0, 10, 20}, 40, false}};
  for (const Case& c : cases) {
    PdfFont font(nullptr);
    font.program.flags = kEmbedSubset;
    font.program.numGlyphs = 3;
    font.program.indexToLocFormat = c.format;
    BeBytes loca;
    for (uint32_t o : c.offsets) c.format == 1 ? loca.U32(o) : loca.U16(o / 2);
    font.CheckLoca(Span(loca.bytes()), c.glyf);
    EXPECT_EQ((font.program.flags & FontProgramInfo::kSubset) != 0, c.subset) << c.label;
    EXPECT_TRUE(font.program.flags & FontProgramInfo::kEmbed) << c.label;
  }
}

TEST(BaseName, EscapesDelimitersAndEncodesWideUnits) {
  struct Case {
    std::u16string text;
    bool dropBlanks;
    std::string name;
  };
  const Case cases[] = {{u"Times New Roman", true, "TimesNewRoman"},
                        {u"Times New Roman", false, "Times#20New#20Roman"},
                        {u"A(b)#%/<>[]{}", false, "A#28b#29#23#25#2F#3C#3E#5B#5D#7B#7D"},
                        {u"Caf\u00E9", false, "Caf\xE9"},
                        {u"\u0416\u4E2D", false, "\xD0\x96\xE4\xB8\xAD"},
                        {u"Stops\0Here", false, "Stops"}};
  for (const Case& c : cases) {
    PdfFont font(nullptr);
    font.subsetPrefix = "ABCDEF+";
    font.styleSuffix = ",Bold";
    font.SetBaseName(c.text.data(), c.text.size(), c.dropBlanks);
    EXPECT_EQ(font.baseName, c.name);
    EXPECT_EQ(font.fullName, c.name);
    EXPECT_TRUE(font.subsetPrefix.empty());
  }
  PdfFont counted(nullptr);
  counted.SetBaseName(u"ABCDEF", 3, false);
  EXPECT_EQ(counted.baseName, "ABC");
}

TEST(SfntChecksum, SumsBigEndianWordsWithAZeroPaddedTail) {
  const uint8_t bytes[] = {0x00, 0x01, 0x02, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0x04};
  EXPECT_EQ(SumWords32(bytes, 8), 0x00010202u);  // modulo 2^32
  EXPECT_EQ(SumWords32(bytes, 9), 0x04010202u);
  EXPECT_EQ(SumWords32(bytes, 0), 0u);
}

TEST(SortedCodeList, InsertsOnceInResourceOrder) {
  std::vector<std::pair<uint32_t, uint32_t>> list;
  SortedCodeList::Insert(list, {3, 30});
  SortedCodeList::Insert(list, {1, 10});
  SortedCodeList::Insert(list, {2, 20});
  SortedCodeList::Insert(list, {1, 99});
  const std::vector<std::pair<uint32_t, uint32_t>> expected = {{1, 10}, {2, 20}, {3, 30}};
  EXPECT_EQ(list, expected);
}

}  // namespace
