// Locale settings. Only what the filter asks for is known: the short date
// pattern of the system locale, which a test may change.
#include <mutex>
#include <string>

#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

constexpr char16_t kDefaultShortDate[] = u"M/d/yyyy";

struct LocaleSettings {
  std::mutex mutex;
  std::u16string shortDate = kDefaultShortDate;
};

LocaleSettings& Settings() {
  static auto* settings = new LocaleSettings;
  return *settings;
}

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
  LocaleSettings& settings = Settings();
  std::lock_guard lock(settings.mutex);
  const auto needed = static_cast<int>(settings.shortDate.size() + 1);
  if (outCount == 0) return needed;  // the size asked for, with the terminator
  if (outCount < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  settings.shortDate.copy(out, settings.shortDate.size());
  out[needed - 1] = 0;
  return needed;
}

extern "C" void ZqTestSetShortDatePattern(const WCHAR* pattern) {
  LocaleSettings& settings = Settings();
  std::lock_guard lock(settings.mutex);
  settings.shortDate = pattern != nullptr ? std::u16string(pattern) : kDefaultShortDate;
}
