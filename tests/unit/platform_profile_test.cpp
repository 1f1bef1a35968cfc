#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

TEST(PlatformProfile, KeysAnswerTheirDefaultCutToTheBuffer) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(GetProfileStringA("windows", "device", "", out, sizeof out), 0u);
  EXPECT_EQ(std::string(out), "");
  EXPECT_EQ(GetProfileStringA("intl", "sLanguage", "ENU", out, sizeof out), 3u);
  EXPECT_EQ(std::string(out), "ENU");
  EXPECT_EQ(GetProfileStringA("intl", "x", "a long default", out, sizeof out), 7u);
  EXPECT_EQ(std::string(out), "a long ");
  EXPECT_EQ(GetProfileStringA("intl", "x", nullptr, out, sizeof out), 0u);
}

TEST(PlatformProfile, TheDefaultPrinterComesFromTheTestHook) {
  ZqTestSetDefaultPrinter("Office Printer,winspool,LPT1:", 300);
  char out[260];
  const DWORD length = GetProfileStringA("Windows", "DEVICE", "", out, sizeof out);
  ZqTestSetDefaultPrinter(nullptr, 0);
  EXPECT_EQ(std::string(out), "Office Printer,winspool,LPT1:");
  EXPECT_EQ(length, 29u);
  EXPECT_EQ(GetProfileStringA("windows", "device", "", out, sizeof out), 0u);
}

}  // namespace
