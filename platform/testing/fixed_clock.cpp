// The fixed clock behind GetSystemTime, for byte-identical output.
#include <mutex>

#include "platform/testing.h"
#include "testing/hooks.h"

namespace {

struct FixedClock {
  std::mutex mutex;
  bool fixed = false;
  SYSTEMTIME time{};
};

// Allocated once and never freed, so the clock stays usable for calls made while static objects
// are being destroyed.
FixedClock& State() {
  static auto* clock = new FixedClock;
  return *clock;
}

}  // namespace

namespace zq::platform {

bool FixedSystemTime(SYSTEMTIME* time) {
  FixedClock& clock = State();
  std::lock_guard lock(clock.mutex);
  if (!clock.fixed) return false;
  *time = clock.time;
  return true;
}

}  // namespace zq::platform

extern "C" void ZqTestSetFixedTime(const SYSTEMTIME* time) {
  FixedClock& clock = State();
  std::lock_guard lock(clock.mutex);
  // Flag and time change under one lock, so a reader cannot pair the new flag with the old time.
  clock.fixed = time != nullptr;
  clock.time = time != nullptr ? *time : SYSTEMTIME{};
}
