// The short date pattern a test may give the system locale.
#include <mutex>
#include <optional>
#include <string>

#include "platform/testing.h"
#include "testing/hooks.h"

namespace {

struct ShortDateSetting {
  std::mutex mutex;
  std::optional<std::u16string> pattern;
};

ShortDateSetting& State() {
  static auto* setting = new ShortDateSetting;
  return *setting;
}

}  // namespace

namespace zq::platform {

bool ShortDatePattern(std::u16string* pattern) {
  ShortDateSetting& setting = State();
  std::lock_guard lock(setting.mutex);
  if (!setting.pattern) return false;
  *pattern = *setting.pattern;
  return true;
}

}  // namespace zq::platform

extern "C" void ZqTestSetShortDatePattern(const WCHAR* pattern) {
  ShortDateSetting& setting = State();
  std::lock_guard lock(setting.mutex);
  try {
    if (pattern != nullptr) {
      setting.pattern = std::u16string(pattern);
    } else {
      setting.pattern.reset();
    }
  } catch (...) {
    // Left as it was: the test sees the old pattern and fails itself.
  }
}
