#include "support/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DocCase {
  char16_t unit;
  uint8_t byte;
};

TEST(UnicodeToPdfDocByte, EachRangeOfTheEncoding) {
  const DocCase cases[] = {
      // controls below the accents map to themselves; U+0000 is not representable
      {0x0000, 0},
      {0x0001, 0x01},
      {0x0009, 0x09},
      {0x000A, 0x0A},
      {0x0017, 0x17},
      // the accent bytes are not the control characters of the same value
      {0x0018, 0},
      {0x001F, 0},
      {0x02D8, 0x18},  // breve
      {0x02C7, 0x19},  // caron
      {0x02C6, 0x1A},  // circumflex
      {0x02D9, 0x1B},  // dot accent
      {0x02DD, 0x1C},  // double acute
      {0x02DB, 0x1D},  // ogonek
      {0x02DA, 0x1E},  // ring
      {0x02DC, 0x1F},  // small tilde
      // printable ASCII
      {0x0020, 0x20},
      {0x0041, 0x41},
      {0x007E, 0x7E},
      {0x007F, 0},
      // the C1 controls and the no-break space have no byte
      {0x0080, 0},
      {0x0095, 0},
      {0x009F, 0},
      {0x00A0, 0},
      // the typographic range
      {0x2022, 0x80},  // bullet
      {0x2020, 0x81},  // dagger
      {0x2021, 0x82},  // double dagger
      {0x2026, 0x83},  // ellipsis
      {0x2014, 0x84},  // em dash
      {0x2013, 0x85},  // en dash
      {0x0192, 0x86},  // florin
      {0x2044, 0x87},  // fraction slash
      {0x2039, 0x88},  // single left angle quote
      {0x203A, 0x89},  // single right angle quote
      {0x2212, 0x8A},  // minus
      {0x2030, 0x8B},  // per mille
      {0x201E, 0x8C},  // low double quote
      {0x201C, 0x8D},  // left double quote
      {0x201D, 0x8E},  // right double quote
      {0x2018, 0x8F},  // left single quote
      {0x2019, 0x90},  // right single quote
      {0x201A, 0x91},  // low single quote
      {0x2122, 0x92},  // trade mark
      {0xFB01, 0x93},  // fi
      {0xFB02, 0x94},  // fl
      {0x0141, 0x95},  // Lslash
      {0x0152, 0x96},  // OE
      {0x0160, 0x97},  // Scaron
      {0x0178, 0x98},  // Ydieresis
      {0x017D, 0x99},  // Zcaron
      {0x0131, 0x9A},  // dotless i
      {0x0142, 0x9B},  // lslash
      {0x0153, 0x9C},  // oe
      {0x0161, 0x9D},  // scaron
      {0x017E, 0x9E},  // zcaron
      {0x20AC, 0xA0},  // Euro
      // Latin-1, except the soft hyphen
      {0x00A1, 0xA1},
      {0x00AC, 0xAC},
      {0x00AD, 0},
      {0x00AE, 0xAE},
      {0x00E9, 0xE9},
      {0x00FF, 0xFF},
      // everything else
      {0x0100, 0},
      {0x03A9, 0},
      {0x20AD, 0},
      {0xD800, 0},
      {0xFFFF, 0},
  };
  for (const DocCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.unit));
    EXPECT_EQ(UnicodeToPdfDocByte(c.unit), c.byte);
  }
}

TEST(UnicodeToPdfDocByte, NoTwoUnitsShareAByte) {
  int hits[256] = {};
  for (uint32_t u = 0; u <= 0xFFFF; ++u) ++hits[UnicodeToPdfDocByte(static_cast<char16_t>(u))];
  for (int b = 1; b < 256; ++b) EXPECT_LE(hits[b], 1) << "byte " << b;
  // 23 control bytes + 95 ASCII + 8 accents + 32 typographic + 94 Latin-1
  int mapped = 0;
  for (int b = 1; b < 256; ++b) mapped += hits[b];
  EXPECT_EQ(mapped, 23 + 95 + 8 + 32 + 94);
}

TEST(ToPdfDocEncoding, Conversions) {
  struct Case {
    const char* name;
    std::u16string text;
    uint8_t substitute;
    bool answer;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", u"", 0, true, ""},
      {"latin1", u"Caf\u00E9 \u00FC", 0, true, "Caf\xE9 \xFC"},
      {"typographic", u"\u201CA\u201D\u2014\u20AC", 0, true, "\x8D" "A\x8E\x84\xA0"},
      {"unmappable_without_substitute", u"A\u03A9B", 0, false, ""},
      {"unmappable_with_substitute", u"A\u03A9B\u4E00", '?', false, "A?B?"},
      {"ends_at_terminator", std::u16string(u"AB\0\u03A9", 4), 0, true, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "stale";
    EXPECT_EQ(ToPdfDocEncoding(c.text, out, c.substitute), c.answer);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST(WideToWinAnsi, CodePage1252WithDefaultCharacter) {
  EXPECT_EQ(WideToWinAnsi(u""), "");
  EXPECT_EQ(WideToWinAnsi(u"Abc"), "Abc");
  // 1252 differs from PDFDocEncoding above 0x7F: the Euro sign is 0x80 here.
  EXPECT_EQ(WideToWinAnsi(u"\u20AC\u00E9\u2022\u0160"), "\x80\xE9\x95\x8A");
  EXPECT_EQ(WideToWinAnsi(u"A\u03A9B"), "A?B");
  EXPECT_EQ(WideToWinAnsi(std::u16string(u"AB\0C", 4)), "AB");
}

}  // namespace
