// Locale settings. Only what the filter asks for is known: the short date
// pattern of the system locale, which a test may change.
#include <string>

#include "platform/kernel.h"
#include "testing/hooks.h"

namespace {

constexpr char16_t kDefaultShortDate[] = u"M/d/yyyy";

}  // namespace

extern "C" int GetLocaleInfoW(LCID locale, LCTYPE type, WCHAR* out, int outCount) {
  if (locale != LOCALE_SYSTEM_DEFAULT && locale != LOCALE_USER_DEFAULT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (type != LOCALE_SSHORTDATE || outCount < 0 || (outCount > 0 && out == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string shortDate;
  try {
    if (!zq::platform::ShortDatePattern(&shortDate)) shortDate = kDefaultShortDate;
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const auto needed = static_cast<int>(shortDate.size() + 1);
  if (outCount == 0) return needed;  // the size asked for, with the terminator
  if (outCount < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  shortDate.copy(out, shortDate.size());
  out[needed - 1] = 0;
  return needed;
}
