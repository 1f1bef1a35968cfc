// The profile of the system. There is no initialisation file here, so every
// key answers its default, except the default printer a test has set.
#include <cstring>
#include <string>

#include "kernel/ascii_case.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "testing/hooks.h"

extern "C" DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* out, DWORD size) {
  if (out == nullptr || size == 0) return 0;
  std::string value = fallback != nullptr ? fallback : "";
  zq::platform::PrinterSetting printer;
  // A forced failure reads as a profile without the key, so that the
  // printer is then known only to the spooler.
  using zq::platform::EqualNoCase;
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
