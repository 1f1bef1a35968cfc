/*
 * Takes EnumPrintersA through the usual two-step protocol: ask for the size, then fetch the
 * records into a buffer that is big enough. The default printer is global test state set through
 * ZqTestSetDefaultPrinter, and the fixture clears it after every test, so a test that installs
 * none can count on an empty list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "platform/spooler.h"
#include "platform/testing.h"

namespace {

constexpr DWORD kDefaultAndLocal = PRINTER_ENUM_DEFAULT | PRINTER_ENUM_LOCAL;

class PlatformSpooler : public testing::Test {
 protected:
  void TearDown() override { ZqTestSetDefaultPrinter(nullptr, 0); }
};

TEST_F(PlatformSpooler, NoPrinterByDefault) {
  // Both start at 5 so that the zeros below must have been written by the call.
  DWORD needed = 5, returned = 5;
  EXPECT_TRUE(EnumPrintersA(kDefaultAndLocal, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
}

TEST_F(PlatformSpooler, TheDefaultPrinterAtLevelTwo) {
  ZqTestSetDefaultPrinter("Office Printer, winspool,  LPT1:", 300);
  DWORD needed = 0, returned = 0;
  EXPECT_FALSE(EnumPrintersA(kDefaultAndLocal, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // sizeof a literal counts its terminator, so the texts take 15 + 9 + 6 = 30 bytes. The blanks
  // around the commas of the installed string are not part of that.
  const DWORD texts = sizeof "Office Printer" + sizeof "winspool" + sizeof "LPT1:";
  ASSERT_EQ(needed, sizeof(PRINTER_INFO_2A) + texts);

  std::vector<BYTE> small(needed - 1);
  EXPECT_FALSE(EnumPrintersA(kDefaultAndLocal, nullptr, 2, small.data(), needed - 1, &needed, &returned));
  EXPECT_EQ(returned, 0u);

  // One byte in, so that the records need not be aligned.
  std::vector<BYTE> buffer(needed + 1, 0xEE);
  BYTE* list = buffer.data() + 1;
  ASSERT_TRUE(EnumPrintersA(kDefaultAndLocal, nullptr, 2, list, needed, &needed, &returned));
  ASSERT_EQ(returned, 1u);
  // Copied out because list may be misaligned for the pointers in the record; reading it through a
  // cast pointer would be undefined.
  PRINTER_INFO_2A info;
  std::memcpy(&info, list, sizeof info);
  EXPECT_STREQ(info.pPrinterName, "Office Printer");
  EXPECT_STREQ(info.pDriverName, "winspool");
  EXPECT_STREQ(info.pPortName, "LPT1:");
  EXPECT_EQ(info.pDevMode, nullptr);
  EXPECT_EQ(info.Attributes, PRINTER_ATTRIBUTE_DEFAULT | PRINTER_ATTRIBUTE_LOCAL);
  // The texts lie inside the caller's buffer, after the record.
  for (const char* text : {info.pPrinterName, info.pDriverName, info.pPortName}) {
    EXPECT_GE(reinterpret_cast<const BYTE*>(text), list + sizeof info);
    EXPECT_LT(reinterpret_cast<const BYTE*>(text), list + needed);
  }
  // The buffer was filled with 0xEE, so a zero here was written by the call. With list starting at
  // byte 1, back() is list[needed - 1].
  EXPECT_EQ(buffer.back(), 0);  // the last terminator is the last byte
}

TEST_F(PlatformSpooler, Refusals) {
  DWORD needed = 0, returned = 0;
  char server[] = "\\\\server";
  BYTE buffer[8];
  struct Case {
    const char* label;
    DWORD flags;
    char* name;
    DWORD level;
    BYTE* printers;
    DWORD size;
    DWORD error;
  };
  // Every row departs from the accepted call in one respect, so the error code can be tied to that
  // argument.
  const Case cases[] = {
      {"other level", kDefaultAndLocal, nullptr, 1, nullptr, 0, ERROR_INVALID_LEVEL},
      {"remote name", kDefaultAndLocal, server, 2, nullptr, 0, ERROR_INVALID_NAME},
      {"network printers", 0x40, nullptr, 2, nullptr, 0, ERROR_INVALID_FLAGS},
      {"no flags", 0, nullptr, 2, nullptr, 0, ERROR_INVALID_FLAGS},
      {"size without buffer", kDefaultAndLocal, nullptr, 2, nullptr, 8, ERROR_INVALID_USER_BUFFER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(EnumPrintersA(c.flags, c.name, c.level, c.printers, c.size, &needed, &returned));
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_FALSE(EnumPrintersA(kDefaultAndLocal, nullptr, 2, buffer, 8, nullptr, &returned));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
