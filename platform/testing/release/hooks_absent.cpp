// What the layer reads from the test hooks in the library without them (the
// release and installed one): the real clock, no forced failure, no printer
// of a test's, every system library in place with all of its entries, the
// default time limits and date pattern. Nothing here is exported.
#include "platform/testing.h"
#include "testing/hooks.h"

extern "C" BOOL ZqTestShouldFail(const char*) { return FALSE; }

namespace zq::platform {

bool FixedSystemTime(SYSTEMTIME*) { return false; }

bool DefaultPrinter(PrinterSetting*) { return false; }

UINT LibraryPlaces(const char*) { return ZQ_TEST_LIBRARY_IN_SYSTEM_DIRECTORY | ZQ_TEST_LIBRARY_ON_SEARCH_PATH; }

bool IsLibraryEntryHidden(const char*, const char*) { return false; }

void InternetTimeouts(long* connectMs, long* totalMs) {
  *connectMs = static_cast<long>(kDefaultConnectMs);
  *totalMs = static_cast<long>(kDefaultTotalMs);
}

bool ShortDatePattern(std::u16string*) { return false; }

}  // namespace zq::platform
