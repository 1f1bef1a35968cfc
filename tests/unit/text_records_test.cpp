// Text records that lie about their parts: the character count, the string
// and the advances are checked against the record's size before use, in
// the wide records and in the ANSI ones and their conversion.
#include <gtest/gtest.h>

#include <string>

#include "host/byte_writer.h"
#include "host/emf_font_records.h"
#include "support/error.h"
#include "tests/unit/font_fixtures.h"
#include "tests/unit/page_player.h"

namespace {

using zq::host::ByteWriter;
using zq::host::EmfBuilder;

struct RecordCase {
  std::string label;
  uint32_t type;  // 84 wide, 83 ANSI
  uint32_t nChars;
  uint32_t offString;
  uint32_t offDx;
  uint32_t options;
  bool valid;
};

// A text record with 4 string bytes and 8 advance bytes after its 76-byte
// fixed part, whatever its fields claim.
EmfBuilder Page(const RecordCase& c) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0);
  zq::host::LogicalFont font;
  font.face = u"ZQ Test";
  emf.Record(zq::host::emr::kExtCreateFontIndirectW, zq::host::FontRecordBody(1, font)).SelectObject(1);
  ByteWriter body;
  body.I32(0).I32(0).I32(-1).I32(-1).U32(1).U32(0x3F800000).U32(0x3F800000);
  body.I32(100).I32(1000).U32(c.nChars).U32(c.offString).U32(c.options);
  body.I32(0).I32(0).I32(-1).I32(-1).U32(c.offDx);
  if (c.type == 84)
    body.U16(u'A').U16(u'B');
  else
    body.U8('A').U8('B').U8(0).U8(0);
  body.I32(120).I32(120);
  emf.Record(c.type, body.bytes());
  return emf;
}

class TextRecordBounds : public ::testing::TestWithParam<RecordCase> {};

TEST_P(TextRecordBounds, PartsOutsideTheRecordAreAFormatError) {
  const RecordCase& c = GetParam();
  PagePlayer player(Page(c));
  if (c.valid) {
    player.PlayAll();
    EXPECT_NE(player.Drawn().find("TJ"), std::string::npos);
    return;
  }
  try {
    player.PlayAll();
    FAIL() << "no error";
  } catch (const vk::exception& error) {
    EXPECT_EQ(error.code(), 9);
  }
  EXPECT_EQ(player.Drawn().find("TJ"), std::string::npos);
}

// The record is 76 + 4 + 8 = 88 bytes: string at 76, advances at 80 (two
// x advances, or one x and y pair).
INSTANTIATE_TEST_SUITE_P(
    Records, TextRecordBounds,
    ::testing::Values(RecordCase{"wide", 84, 2, 76, 80, 0, true},
                      RecordCase{"wide_count_past_string", 84, 3, 76, 80, 0, false},
                      RecordCase{"wide_huge_count", 84, 0x80000000u, 76, 80, 0, false},
                      RecordCase{"wide_string_outside", 84, 2, 0xFFFFFFF0u, 80, 0, false},
                      RecordCase{"wide_advances_outside", 84, 2, 76, 90, 0, false},
                      RecordCase{"wide_pdy_needs_eight_bytes", 84, 2, 76, 80, 0x2000, false},
                      RecordCase{"wide_pdy", 84, 1, 76, 80, 0x2000, true},
                      RecordCase{"ansi", 83, 2, 76, 80, 0, true},
                      RecordCase{"ansi_count_past_record", 83, 40, 76, 80, 0, false},
                      RecordCase{"ansi_advances_outside", 83, 2, 76, 92, 0, false},
                      RecordCase{"ansi_pdy_needs_eight_bytes", 83, 2, 76, 80, 0x2000, false},
                      RecordCase{"ansi_pdy", 83, 1, 76, 80, 0x2000, true}),
    zq::test::CaseLabel());

}  // namespace
