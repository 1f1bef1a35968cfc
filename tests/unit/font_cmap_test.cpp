// Character maps: the format 4, 12 and 14 subtables as loaded and looked
// up, their checks against malformed lengths, counts and offsets, the byte
// ranges that keep a format 14 subtable's parts apart, and the choice of
// subtables in a cmap table.
#include <gtest/gtest.h>

#include <array>

#include "fonts/byte_range_set.h"
#include "fonts/cmap.h"
#include "fonts/pdf_font.h"
#include "tests/unit/font_fixtures.h"

namespace {

using zq::test::BeBytes;
using zq::test::CmapTable;

// Borrows the vector's memory. A temporary may be passed only when the span is used within the
// same full expression, as in map.Load(Span(with(...).bytes())).
std::span<const uint8_t> Span(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// Covers the codes from start to end, both included. Without glyphs, a code's glyph is code +
// delta modulo 65536; with them, it is glyphs[code - start], to which delta is added unless the
// entry is 0.
struct Segment {
  uint16_t start, end;
  uint16_t delta;
  std::vector<uint16_t> glyphs;  // through glyphIdArray when not empty
};

// Lays out a format 4 subtable: 14 header bytes, the end codes, a padding word, then start codes,
// deltas, range offsets and glyph words. Nothing is sorted or completed here, so the caller passes
// the segments in ascending order and supplies the closing 0xFFFF segment.
std::vector<uint8_t> Format4(const std::vector<Segment>& segments) {
  const auto n = static_cast<uint32_t>(segments.size());
  BeBytes t;
  // The length is written as 0 and patched at the end. The three search fields stay 0, so these
  // tests also require that loading and lookup do not depend on them.
  t.U16(4).U16(0).U16(0).U16(2 * n).U16(0).U16(0).U16(0);
  for (const Segment& s : segments) t.U16(s.end);
  t.U16(0);
  for (const Segment& s : segments) t.U16(s.start);
  for (const Segment& s : segments) t.U16(s.delta);
  // idRangeOffset: from the entry's own position to the segment's glyphs.
  uint32_t glyphWords = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (segments[i].glyphs.empty()) {
      t.U16(0);
    } else {
      // Skips this entry and the ones after it, then the glyph words of earlier segments. For
      // kSegments, n is 4 and the array belongs to i = 1: 2 * (4 - 1) + 0 = 6 bytes.
      t.U16(2 * (n - i) + 2 * glyphWords);
      glyphWords += static_cast<uint32_t>(segments[i].glyphs.size());
    }
  }
  for (const Segment& s : segments)
    for (uint16_t g : s.glyphs) t.U16(g);
  // The size is known only after the glyph words. For kSegments it is 14 + 2 + 4 * 8 + 3 * 2 = 54.
  t.PutU16At(2, static_cast<uint32_t>(t.size()));
  return t.bytes();
}

// Negative deltas are stored modulo 65536: -29 becomes 65507, and 0x20 + 65507 = 65539 wraps to
// glyph 3. The last segment maps 0xFFFF to 0 in the same way.
const std::vector<Segment> kSegments = {{0x20, 0x20, static_cast<uint16_t>(-29), {}},  // U+0020 to glyph 3
                                        {0x41, 0x43, 5, {10, 0, 12}},
                                        {0xFFF0, 0xFFF0, 0x20, {}},  // wraps to glyph 0x10
                                        {0xFFFF, 0xFFFF, 1, {}}};

TEST(CmapFormat4, LooksUpDeltasAndGlyphArrays) {
  CmapFormat4 map;
  const auto bytes = Format4(kSegments);
  ASSERT_TRUE(map.Load(Span(bytes)));
  // 0x41 reads array entry 10 and adds delta 5, giving 15. The entry for 0x42 is 0 and must stay 0
  // instead of becoming 5. 0x1F and 0x44 lie just outside a segment.
  const std::pair<uint32_t, uint16_t> cases[] = {{0x20, 3}, {0x41, 15},     {0x42, 0},   {0x43, 17},  {0x44, 0},
                                                 {0x1F, 0}, {0xFFF0, 0x10}, {0xFFFF, 0}, {0x10000, 0}};
  for (const auto& [code, glyph] : cases) EXPECT_EQ(map.Lookup(code), glyph) << std::hex << code;
}

TEST(CmapFormat4, RefusesWhatDoesNotFit) {
  const auto good = Format4(kSegments);
  struct Case {
    const char* label;
    std::vector<uint8_t> bytes;
    size_t available;
  };
  // Changes one 16-bit field in a copy of the good subtable, so that each patched case has a
  // single reason to be refused.
  auto patched = [&](size_t at, uint32_t value) {
    BeBytes b;
    b.Append(good);
    b.PutU16At(at, value);
    return b.bytes();
  };
  // The good subtable states 54 bytes, so offering 53 must fail, and 13 is one short of the
  // header. Offset 2 holds the length and offset 6 twice the segment count: 0x7FFE means 16383
  // segments of 8 bytes each, far more than 54 bytes can hold.
  const Case cases[] = {
      {"LongerThanAvailable", good, good.size() - 1},     {"ThirteenBytes", good, 13},
      {"LengthBelowHeader", patched(2, 10), good.size()}, {"SegmentsPastLength", patched(6, 0x7FFE), good.size()},
      {"NoSegments", patched(6, 0), good.size()},
  };
  for (const Case& c : cases) {
    CmapFormat4 map;
    EXPECT_FALSE(map.Load(Span(c.bytes).first(c.available))) << c.label;
    EXPECT_TRUE(map.empty()) << c.label;
  }
}

TEST(CmapFormat4, GlyphArrayOutsideTheCopyAnswersZero) {
  auto bytes = Format4({{0x41, 0x43, 0, {7, 8, 9}}, {0xFFFF, 0xFFFF, 1, {}}});
  // idRangeOffset of the first segment far beyond the subtable.
  BeBytes b;
  b.Append(bytes);
  // The first range offset follows the header (14), the padding word (2) and three arrays of two
  // words (12), so it is at 28. The value 0xFFF0 points to 28 + 65520 = 65548, while the subtable
  // has 38 bytes. Load still accepts it, and it is the lookup that has to answer 0.
  b.PutU16At(16 + 6 * 2, 0xFFF0);
  CmapFormat4 map;
  ASSERT_TRUE(map.Load(Span(b.bytes())));
  EXPECT_EQ(map.Lookup(0x41), 0);
  EXPECT_EQ(map.Lookup(0x43), 0);
}

// Builds a 16-byte header and one 12-byte group per entry: first code, last code, glyph of the
// first code. Groups are written as given, so the caller keeps them in ascending order for the
// search.
std::vector<uint8_t> Format12(const std::vector<std::array<uint32_t, 3>>& groups) {
  BeBytes t;
  t.U16(12).U16(0).U32(16 + 12 * static_cast<uint32_t>(groups.size())).U32(0).U32(static_cast<uint32_t>(groups.size()));
  for (const auto& g : groups) t.U32(g[0]).U32(g[1]).U32(g[2]);
  return t.bytes();
}

TEST(CmapFormat12, SearchesItsGroups) {
  CmapFormat12 map;
  const auto bytes =
      Format12({{0x41, 0x43, 10}, {0x100, 0x100, 30}, {0x1F600, 0x1F601, 20}, {0x20000, 0x20001, 0xFFFF}});
  ASSERT_TRUE(map.Load(Span(bytes)));
  // Within a group the glyph advances with the code: 0x43 gives 10 + 2 = 12. 0x40, 0x44 and
  // 0x1F602 stand directly beside a group and must miss.
  const std::pair<uint32_t, uint16_t> cases[] = {{0x40, 0},    {0x41, 10},        {0x43, 12},
                                                 {0x44, 0},    {0x100, 30},       {0x1F601, 21},
                                                 {0x1F602, 0}, {0x20000, 0xFFFF}, {0x20001, 0}};  // past glyph 0xFFFF
  for (const auto& [code, glyph] : cases) EXPECT_EQ(map.Lookup(code), glyph) << std::hex << code;
}

TEST(CmapFormat12, GroupCountBoundedByTheLength) {
  const auto good = Format12({{0x41, 0x43, 10}});
  BeBytes huge;
  huge.Append(good);
  // 0x10000000 groups of 12 bytes would need 0xC0000000 bytes, but the subtable has 28. The count
  // has to be checked against the length before any group is read.
  huge.PutU32At(12, 0x10000000);
  BeBytes longer;
  longer.Append(good);
  longer.PutU32At(4, static_cast<uint32_t>(good.size() + 1));
  CmapFormat12 map;
  EXPECT_FALSE(map.Load(Span(huge.bytes())));
  EXPECT_FALSE(map.Load(Span(longer.bytes())));
  EXPECT_FALSE(map.Load(Span(good).first(15)));
  // The same object is used after three refusals, so a failed Load must not prevent a later one
  // from succeeding.
  EXPECT_TRUE(map.Load(Span(good)));
}

// Records: FE00 with a default table (U+2295) and a non-default one
// (U+2296 -> 7), FE01 with a non-default table (U+0041 -> 9).
BeBytes Format14() {
  BeBytes t;
  t.U16(14).U32(0).U32(2);
  // The header takes 10 bytes and each record 11, so the tables start at 32. The others follow at
  // 40 and 49, and the whole subtable is 58 bytes long. Tests below patch fields by these
  // positions.
  const uint32_t records = 10 + 2 * 11;
  const uint32_t defaultFe00 = records;                // 4 + 4
  const uint32_t nonDefaultFe00 = defaultFe00 + 8;     // 4 + 5
  const uint32_t nonDefaultFe01 = nonDefaultFe00 + 9;  // 4 + 5
  t.U24(0xFE00).U32(defaultFe00).U32(nonDefaultFe00);
  // A zero offset means that the selector has no table of that sort.
  t.U24(0xFE01).U32(0).U32(nonDefaultFe01);
  // The final byte counts the additional characters after the first, so 0 makes a range of U+2295
  // alone.
  t.U32(1).U24(0x2295).U8(0);
  t.U32(1).U24(0x2296).U16(7);
  t.U32(1).U24(0x41).U16(9);
  t.PutU32At(2, static_cast<uint32_t>(t.size()));
  return t;
}

using Variation = CmapFormat14::Variation;

TEST(CmapFormat14, FindsDefaultAndNonDefaultSequences) {
  CmapFormat14 map;
  const BeBytes bytes = Format14();
  ASSERT_TRUE(map.Load(Span(bytes.bytes())));
  struct Case {
    uint32_t base, selector;
    Variation::Kind kind;
    uint16_t glyph;
  };
  // A default sequence reports glyph 0 because the base character's own glyph applies, which this
  // map does not know. The kNone cases are a base missing from both FE00 tables, one listed only
  // under another selector, and a selector without a record.
  const Case cases[] = {{0x2295, 0xFE00, Variation::kDefault, 0}, {0x2296, 0xFE00, Variation::kGlyph, 7},
                        {0x41, 0xFE01, Variation::kGlyph, 9},     {0x41, 0xFE00, Variation::kNone, 0},
                        {0x2295, 0xFE01, Variation::kNone, 0},    {0x41, 0xFE02, Variation::kNone, 0}};
  for (const Case& c : cases) {
    const Variation v = map.Lookup(c.base, c.selector);
    EXPECT_EQ(v.kind, c.kind) << std::hex << c.base << " " << c.selector;
    EXPECT_EQ(v.glyph, c.glyph);
  }
}

TEST(CmapFormat14, RejectsDescendingSelectorsAndBadCounts) {
  const BeBytes good = Format14();
  // Width 4 replaces a whole 32-bit field. Any other width is for a selector and leaves its top
  // byte alone, which is already 0 here.
  auto with = [&](size_t at, uint32_t value, int width) {
    BeBytes b;
    b.Append(good.bytes());
    if (width == 4)
      b.PutU32At(at, value);
    else
      b.PutU16At(at + 1, value);  // low 16 bits of a 24-bit selector
    return b;
  };
  CmapFormat14 map;
  // Offset 10 + 11 is the second record's selector. Changing FE01 to FE00 makes the two equal, and
  // selectors have to ascend strictly.
  EXPECT_FALSE(map.Load(Span(with(10 + 11, 0xFE00, 3).bytes()))) << "equal selectors";
  EXPECT_FALSE(map.Load(Span(with(6, 0, 4).bytes()))) << "no records";
  EXPECT_FALSE(map.Load(Span(with(6, 0x1000000, 4).bytes()))) << "records past the length";
  EXPECT_FALSE(map.Load(Span(with(2, static_cast<uint32_t>(good.size() + 1), 4).bytes()))) << "longer than available";
  EXPECT_FALSE(map.Load(Span(good.bytes()).first(10)));
  EXPECT_TRUE(map.empty());
}

TEST(CmapFormat14, IgnoresOnlyTheTableThatOverlapsTheRecords) {
  BeBytes bytes = Format14();
  // The default offset follows the record's 3-byte selector. 12 falls inside the records, which
  // occupy bytes 10 to 31. Only this table may be dropped: FE00's other table and FE01 must still
  // answer.
  bytes.PutU32At(10 + 3, 12);  // FE00's default table inside the records
  CmapFormat14 map;
  ASSERT_TRUE(map.Load(Span(bytes.bytes())));
  EXPECT_EQ(map.Lookup(0x2295, 0xFE00).kind, Variation::kNone);
  EXPECT_EQ(map.Lookup(0x2296, 0xFE00).glyph, 7);
  EXPECT_EQ(map.Lookup(0x41, 0xFE01).glyph, 9);
}

TEST(CmapFormat14, RangesPastTheLastValueOrStartingAtZeroAreIgnored) {
  BeBytes start = Format14();
  // Position 36 is past the default table's 4-byte range count. The 32-bit write covers both the
  // 24-bit first character and the 8-bit additional count.
  start.PutU32At(10 + 22 + 4, 0);  // default range U+000000
  CmapFormat14 map;
  ASSERT_TRUE(map.Load(Span(start.bytes())));
  EXPECT_EQ(map.Lookup(0x2295, 0xFE00).kind, Variation::kNone);

  BeBytes past = Format14();
  // The range would end at 0xFFFFFF + 2 = 0x1000001, which does not fit in 24 bits. Even its first
  // character must then find nothing.
  past.PutU32At(10 + 22 + 4, 0xFFFFFF02);  // U+FFFFFF plus 2
  ASSERT_TRUE(map.Load(Span(past.bytes())));
  EXPECT_EQ(map.Lookup(0xFFFFFF, 0xFE00).kind, Variation::kNone);
}

TEST(ByteRangeSet, KeepsRangesApart) {
  struct Step {
    uint64_t first, end, base;
    int32_t kind;
    int32_t result;
  };
  // The bounds are 10 and 100, and false keeps touching ranges separate. The steps share this set,
  // so each result depends on the insertions before it and their order matters.
  ByteRangeSet set(10, 100, false);
  // A range runs from base + first up to but not including base + end, which is why 20..30 may
  // follow 10..20. Kind 1 is treated like kind 0 at an equal start, kind 2 is not. An identical
  // range, 60..64, is shared. In the last step 0xFFFFFFFF + 1 must not wrap to 0, which would be
  // below the minimum instead of above the maximum.
  const Step steps[] = {
      {10, 20, 0, 0, ByteRangeSet::kInserted},        {15, 25, 0, 0, ByteRangeSet::kOverlapsPrevious},
      {20, 30, 0, 0, ByteRangeSet::kInserted},        {20, 22, 0, 0, ByteRangeSet::kSameStart},
      {20, 22, 0, 1, ByteRangeSet::kSameStart},       {20, 22, 0, 2, ByteRangeSet::kSameStartOther},
      {35, 45, 0, 0, ByteRangeSet::kInserted},        {31, 36, 0, 0, ByteRangeSet::kOverlapsNext},
      {30, 35, 0, 0, ByteRangeSet::kInserted},        {50, 50, 0, 0, ByteRangeSet::kEmpty},
      {5, 8, 0, 0, ByteRangeSet::kBelowMinimum},      {95, 101, 0, 0, ByteRangeSet::kAboveMaximum},
      {0, 4, 60, 1, ByteRangeSet::kInserted},         {60, 64, 0, 0, ByteRangeSet::kShared},
      {0, 4, 62, 0, ByteRangeSet::kOverlapsPrevious}, {1, 2, 0xFFFFFFFFull, 0, ByteRangeSet::kAboveMaximum},
  };
  for (const Step& s : steps)
    EXPECT_EQ(set.Insert(s.first, s.end, s.base, s.kind), s.result) << s.first << "+" << s.base << ".." << s.end;
  // The set holds 10..20, 20..30, 30..35, 35..45 and 60..64. Shared and refused ranges add
  // nothing.
  EXPECT_EQ(set.size(), 5u);
}

TEST(ByteRangeSet, JoinsAdjacentRangesOfOneKind) {
  ByteRangeSet set(0, 100, true);
  EXPECT_EQ(set.Insert(0, 10, 0, 2), ByteRangeSet::kInserted);
  EXPECT_EQ(set.Insert(20, 30, 0, 2), ByteRangeSet::kInserted);
  // This range touches both neighbours and closes the gap, so three insertions end as the single
  // range 0..30.
  EXPECT_EQ(set.Insert(10, 20, 0, 2), ByteRangeSet::kInserted);
  EXPECT_EQ(set.size(), 1u);
  EXPECT_EQ(set.Insert(30, 40, 0, 3), ByteRangeSet::kInserted);  // another kind stays apart
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(set.Insert(5, 6, 0, 2), ByteRangeSet::kOverlapsPrevious);
}

// ---- The choice of subtables in a cmap table ----

class CmapTableTest : public ::testing::Test {
 protected:
  // The glyph count must be set before parsing results are looked up, because ids at or above it
  // answer 0. 100 leaves room for every glyph these tests expect, the highest being 60.
  CmapTableTest() : font_(nullptr) {
    font_.program.flags = FontProgramInfo::kUsable | FontProgramInfo::kEmbed | FontProgramInfo::kSubset;
    font_.program.numGlyphs = 100;
  }
  void Parse(const std::vector<uint8_t>& table) { font_.ParseCmap(Span(table)); }
  uint32_t flags() const { return font_.program.flags; }
  PdfFont font_;
};

// Maps 0x41 to glyph 20 and 0x42 to glyph 21.
const std::vector<uint8_t> kFormat4 =
    Format4({{0x41, 0x42, static_cast<uint16_t>(-0x41 + 20), {}}, {0xFFFF, 0xFFFF, 1, {}}});

TEST_F(CmapTableTest, TakesFormat12BeforeFormat4) {
  Parse(CmapTable({{3, 1, kFormat4}, {3, 10, Format12({{0x41, 0x41, 50}, {0x1F600, 0x1F600, 60}})}}));
  EXPECT_TRUE(flags() & FontProgramInfo::kCmapFormat4);
  EXPECT_TRUE(flags() & FontProgramInfo::kCmapFormat12);
  EXPECT_TRUE(flags() & FontProgramInfo::kSupplementary);
  // Format 4 would give 20 here. Code 0x42 below is glyph 21 in format 4 but absent from format
  // 12, so its 0 shows that lookups do not fall back to the other subtable.
  EXPECT_EQ(font_.GlyphForCode(0x41), 50);
  EXPECT_EQ(font_.GlyphForCode(0x1F600), 60);
  EXPECT_EQ(font_.GlyphForCode(0x42), 0);
}

TEST_F(CmapTableTest, TrailingGlyphZeroGroupsAreNoSupplementaryCharacters) {
  // Codes above 0xFFFF are present, but their groups start at glyph 0, so they must not set
  // kSupplementary.
  Parse(CmapTable({{3, 10, Format12({{0x41, 0x5A, 10}, {0x10000, 0x10000, 0}, {0x1F000, 0x1F000, 0}})}}));
  EXPECT_TRUE(flags() & FontProgramInfo::kCmapFormat12);
  EXPECT_FALSE(flags() & FontProgramInfo::kSupplementary);
  EXPECT_TRUE(flags() & FontProgramInfo::kUsable);
}

TEST_F(CmapTableTest, OnlyAMacintoshSubtableLosesTheProgram) {
  BeBytes format6;
  // A format 6 subtable of 16 bytes: five header words and glyphs 1 to 3 for the codes from 0x41.
  format6.U16(6).U16(16).U16(0).U16(0x41).U16(3).U16(1).U16(2).U16(3);
  Parse(CmapTable({{1, 0, format6.bytes()}}));
  EXPECT_FALSE(flags() & FontProgramInfo::kUsable);
  EXPECT_FALSE(flags() & FontProgramInfo::kSubset);
  EXPECT_TRUE(flags() & FontProgramInfo::kEmbed);
}

TEST_F(CmapTableTest, GlyphIdsBeyondTheGlyphCountAreZero) {
  font_.program.numGlyphs = 21;
  Parse(CmapTable({{3, 1, kFormat4}}));
  EXPECT_EQ(font_.GlyphForCode(0x41), 20);
  EXPECT_EQ(font_.GlyphForCode(0x42), 0);  // glyph 21 of 21
}

TEST_F(CmapTableTest, SkipsSubtablesOutsideTheTableAndKeepsALaterGoodOne) {
  // Four records end at 4 + 4 * 8 = 36, where the good subtable starts. It comes last, so the
  // three bad records before it must be passed over without ending the search.
  BeBytes table;
  table.U16(0).U16(4);
  table.U16(3).U16(1).U32(0x7FFFFFF0);                                        // past the table
  table.U16(3).U16(1).U32(4);                                                 // inside the records
  table.U16(3).U16(10).U32(36 + static_cast<uint32_t>(kFormat4.size()) - 2);  // 6 bytes do not fit
  table.U16(3).U16(1).U32(36);
  table.Append(kFormat4);
  Parse(table.bytes());
  EXPECT_TRUE(flags() & FontProgramInfo::kCmapFormat4);
  EXPECT_FALSE(flags() & FontProgramInfo::kCmapFormat12);
  EXPECT_EQ(font_.GlyphForCode(0x41), 20);
}

TEST_F(CmapTableTest, RecordsThatDoNotFitLeaveEverythingAsItWas) {
  BeBytes table;
  // Three records would end at 4 + 3 * 8 = 28, but the table stops at 12. The second input is
  // shorter than the 4-byte header.
  table.U16(0).U16(3).U16(3).U16(1).U32(12);
  Parse(table.bytes());
  Parse({0, 0});
  EXPECT_EQ(flags(), FontProgramInfo::kUsable | FontProgramInfo::kEmbed | FontProgramInfo::kSubset);
}

TEST_F(CmapTableTest, VariationSequencesComeFromFormat14) {
  // Format 12 maps U+2296 to 31, so the 7 expected below can come only from format 14. It also
  // gives U+0041 glyph 9, yet the unlisted sequence with FE00 must answer 0 and not that glyph.
  Parse(CmapTable({{0, 5, Format14().bytes()}, {3, 10, Format12({{0x41, 0x41, 9}, {0x2295, 0x2296, 30}})}}));
  EXPECT_TRUE(flags() & FontProgramInfo::kCmapFormat14);
  EXPECT_EQ(font_.GlyphForVariation(0x2295, 0xFE00), 30);  // default: the base's own glyph
  EXPECT_EQ(font_.GlyphForVariation(0x2296, 0xFE00), 7);
  EXPECT_EQ(font_.GlyphForVariation(0x41, 0xFE01), 9);
  EXPECT_EQ(font_.GlyphForVariation(0x41, 0xFE00), 0);
}

}  // namespace
