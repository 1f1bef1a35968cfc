// The profile of the system. There is no initialisation file here, so every
// key answers its default, except the default printer a test has set.
#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "platform/testing.h"
#include "testing/hooks.h"

namespace {

bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a;
    char y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

}  // namespace

extern "C" DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* out, DWORD size) {
  if (out == nullptr || size == 0) return 0;
  std::string value = fallback != nullptr ? fallback : "";
  zq::platform::PrinterSetting printer;
  // A forced failure reads as a profile without the key, so that the
  // printer is then known only to the spooler.
  if (section != nullptr && key != nullptr && EqualNoCase(section, "windows") && EqualNoCase(key, "device") &&
      !ZqTestShouldFail("GetProfileStringA") && zq::platform::DefaultPrinter(&printer)) {
    value.swap(printer.profile);
  }
  // A value that does not fit is cut, and still terminated.
  const size_t copied = value.size() < size ? value.size() : size - 1;
  std::memcpy(out, value.data(), copied);
  out[copied] = '\0';
  return static_cast<DWORD>(copied);
}
