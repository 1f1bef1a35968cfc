// What the layer itself reads from the test hooks. A build for tests
// answers from platform/testing/*.cpp, which also export the hooks; the
// release library answers the defaults (testing/release/) and has no hook.
#pragma once

#include <string>

#include "platform/types.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// True, with the time, while a test has fixed the clock.
bool FixedSystemTime(SYSTEMTIME* time);

// The printer a test has made the default one.
struct PrinterSetting {
  std::string profile;  // "device,driver,port" as the profile key holds it
  std::string device;   // the text before the first comma
  int dpi = 0;
};
bool DefaultPrinter(PrinterSetting* printer);

// Where a test has put a system library (ZQ_TEST_LIBRARY_* bits; both by
// default), and whether it has hidden one of its entries. Library names are
// compared without regard to ASCII case.
UINT LibraryPlaces(const char* library);
bool IsLibraryEntryHidden(const char* library, const char* entry);

// The HTTP time limits in milliseconds, a test's or the defaults.
constexpr UINT kDefaultConnectMs = 10000;
constexpr UINT kDefaultTotalMs = 30000;
void InternetTimeouts(long* connectMs, long* totalMs);

// True, with the pattern, while a test has set the short date pattern.
bool ShortDatePattern(std::u16string* pattern);

}  // namespace zq::platform

#pragma GCC visibility pop
