// Macintosh Roman, the code page of Macintosh name records in font files.
#include <gtest/gtest.h>

#include <string>

#include "platform/kernel.h"

namespace {

TEST(MacRomanCodePage, DecodesAndEncodesTheHighHalf) {
  const struct {
    unsigned char byte;
    char16_t unit;
  } cases[] = {{0x41, u'A'},   {0x80, 0x00C4}, {0x8E, 0x00E9}, {0xA5, 0x2022}, {0xCA, 0x00A0},
               {0xD0, 0x2013}, {0xDE, 0xFB01}, {0xF0, 0xF8FF}, {0xFF, 0x02C7}};
  for (UINT codePage : {CP_MACCP, 10000u}) {
    for (const auto& c : cases) {
      const char byte = static_cast<char>(c.byte);
      WCHAR unit = 0;
      ASSERT_EQ(MultiByteToWideChar(codePage, 0, &byte, 1, &unit, 1), 1);
      EXPECT_EQ(unit, c.unit) << std::hex << int{c.byte};
      char back = 0;
      BOOL usedDefault = TRUE;
      ASSERT_EQ(WideCharToMultiByte(codePage, 0, &c.unit, 1, &back, 1, nullptr, &usedDefault), 1);
      EXPECT_EQ(static_cast<unsigned char>(back), c.byte);
      EXPECT_FALSE(usedDefault);
    }
  }
}

TEST(MacRomanCodePage, UnmappableCharactersTakeTheDefault) {
  const WCHAR unit = 0x0416;  // Cyrillic
  char byte = 0;
  BOOL usedDefault = FALSE;
  ASSERT_EQ(WideCharToMultiByte(CP_MACCP, 0, &unit, 1, &byte, 1, "?", &usedDefault), 1);
  EXPECT_EQ(byte, '?');
  EXPECT_TRUE(usedDefault);
}

}  // namespace
