// GetFontData: the whole file, the collection file, single tables, and the
// bounds of every read.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/unit/font_fixtures.h"

namespace {

using zq::test::FixtureFont;
using zq::test::FontToolsValues;
using zq::test::MakeLogFont;
using zq::test::ReadBytes;
using zq::test::SelectedFontDc;
using zq::test::Tag;

TEST(FontData, TablesAreTheBytesOfTheFile) {
  SelectedFontDc selected(MakeLogFont(u"ZQ Test"));
  ASSERT_TRUE(selected.ok());
  const std::vector<uint8_t> file = ReadBytes(FixtureFont("zq-test.ttf"));
  const auto where = FontToolsValues(FixtureFont("zq-test.ttf"),
                                     "for tag in ('cmap', 'head', 'OS/2'):\n"
                                     "    e = f.reader.tables[tag]\n"
                                     "    out(tag.strip().replace('/', '') + '.offset', e.offset)\n"
                                     "    out(tag.strip().replace('/', '') + '.length', e.length)\n");
  for (const auto& [name, tag] : {std::pair{"cmap", Tag("cmap")}, {"head", Tag("head")}, {"OS2", Tag("OS/2")}}) {
    const auto offset = static_cast<size_t>(where.at(std::string(name) + ".offset"));
    const auto length = static_cast<size_t>(where.at(std::string(name) + ".length"));
    const std::vector<uint8_t> expected(file.begin() + static_cast<ptrdiff_t>(offset),
                                        file.begin() + static_cast<ptrdiff_t>(offset + length));
    EXPECT_EQ(selected.Table(tag), expected) << name;
  }
}

struct ReadCase {
  const char* label;
  DWORD offset;
  DWORD size;    // requested; 0 asks for the size
  DWORD answer;  // expected answer, GDI_ERROR or the bytes copied
};

class HeadReads : public ::testing::TestWithParam<ReadCase> {};

// head is 54 bytes long in every font.
TEST_P(HeadReads, CopyAtMostWhatIsLeft) {
  const ReadCase& c = GetParam();
  SelectedFontDc selected(MakeLogFont(u"ZQ Test"));
  ASSERT_TRUE(selected.ok());
  const std::vector<uint8_t> head = selected.Table(Tag("head"));
  ASSERT_EQ(head.size(), 54u);
  std::vector<uint8_t> buffer(128, 0xEE);
  const DWORD answer = GetFontData(selected.dc(), Tag("head"), c.offset, c.size ? buffer.data() : nullptr, c.size);
  EXPECT_EQ(answer, c.answer);
  if (c.size != 0 && answer != GDI_ERROR) {
    EXPECT_EQ(0, std::memcmp(buffer.data(), head.data() + c.offset, answer));
    EXPECT_EQ(buffer[answer], 0xEE);  // nothing written past the copy
  }
}

INSTANTIATE_TEST_SUITE_P(Bounds, HeadReads,
                         ::testing::Values(ReadCase{"SizeQuery", 0, 0, 54}, ReadCase{"Whole", 0, 54, 54},
                                           ReadCase{"MoreThanTheTable", 0, 100, 54}, ReadCase{"FromInside", 50, 100, 4},
                                           ReadCase{"SizeFromInside", 50, 0, 4}, ReadCase{"AtTheEnd", 54, 10, 0},
                                           ReadCase{"PastTheEnd", 55, 10, GDI_ERROR},
                                           ReadCase{"FarPastTheEnd", 0xFFFFFFF0u, 10, GDI_ERROR}),
                         zq::test::CaseLabel());

TEST(FontData, CollectionTagOnlyForMembersOfACollection) {
  SelectedFontDc single(MakeLogFont(u"ZQ Test"));
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(GetFontData(single.dc(), Tag("ttcf"), 0, nullptr, 0), GDI_ERROR);

  SelectedFontDc member(MakeLogFont(u"ZQ Coll Two", -1000, FW_BOLD));
  ASSERT_TRUE(member.ok());
  const std::vector<uint8_t> file = ReadBytes(FixtureFont("zq-collection.ttc"));
  EXPECT_EQ(member.Table(Tag("ttcf")), file);
  EXPECT_EQ(member.Table(0), file);
  // The member's own tables: its name table names it.
  const std::vector<uint8_t> name = member.Table(Tag("name"));
  const std::u16string two = u"ZQ Coll Two";
  std::string utf16be;
  for (char16_t c : two) {
    utf16be.push_back(static_cast<char>(c >> 8));
    utf16be.push_back(static_cast<char>(c & 0xFF));
  }
  EXPECT_NE(std::string(name.begin(), name.end()).find(utf16be), std::string::npos);
}

TEST(FontData, MissingAndDamagedTablesAreErrors) {
  SelectedFontDc selected(MakeLogFont(u"ZQ Bad Directory"));
  ASSERT_TRUE(selected.ok());
  EXPECT_EQ(GetFontData(selected.dc(), Tag("GDEF"), 0, nullptr, 0), GDI_ERROR);  // beyond the file
  EXPECT_EQ(GetFontData(selected.dc(), Tag("ZZZZ"), 0, nullptr, 0), GDI_ERROR);  // absent
  EXPECT_EQ(GetFontData(selected.dc(), Tag("head"), 0, nullptr, 0), 54u);
}

TEST(FontData, CollectionMemberBeyondTheFileIsNotRead) {
  SelectedFontDc selected(MakeLogFont(u"ZQ Bad Coll Two", -1000, FW_BOLD));
  ASSERT_TRUE(selected.ok());
  EXPECT_EQ(selected.Face(), u"ZQ Bad Coll Two");
  uint8_t header[12];
  EXPECT_EQ(GetFontData(selected.dc(), Tag("ttcf"), 0x7FFFFF00u, header, sizeof header), GDI_ERROR);
  EXPECT_EQ(GetFontData(selected.dc(), Tag("ttcf"), 0, header, sizeof header), 12u);
}

TEST(FontData, RefusesContextsWithoutAFontOrUnknown) {
  EXPECT_EQ(GetFontData(nullptr, 0, 0, nullptr, 0), GDI_ERROR);
  EXPECT_EQ(GetFontData(reinterpret_cast<HDC>(0x1234), 0, 0, nullptr, 0), GDI_ERROR);
}

}  // namespace
