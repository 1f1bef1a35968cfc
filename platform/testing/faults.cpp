// Forced failures of single calls, so that tests reach every error path.
#include <atomic>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/testing.h"

namespace {

struct Faults {
  std::mutex mutex;
  std::unordered_map<std::string, UINT> successesLeft;
  // Lets the calls on hot paths skip the lock while no fault is pending.
  std::atomic<size_t> pending{0};
};

// Never destroyed: calls may come from other libraries' unload code.
Faults& State() {
  static auto* faults = new Faults;
  return *faults;
}

}  // namespace

extern "C" {

void ZqTestFailCall(const char* name, UINT successes) {
  if (name == nullptr) return;
  Faults& faults = State();
  std::lock_guard lock(faults.mutex);
  try {
    faults.successesLeft.insert_or_assign(std::string(name), successes);
  } catch (...) {
    // A test that cannot arm its fault sees the call succeed and fails itself.
  }
  faults.pending.store(faults.successesLeft.size(), std::memory_order_relaxed);
}

void ZqTestClearFaults(void) {
  Faults& faults = State();
  std::lock_guard lock(faults.mutex);
  faults.successesLeft.clear();
  faults.pending.store(0, std::memory_order_relaxed);
}

BOOL ZqTestShouldFail(const char* name) {
  Faults& faults = State();
  if (name == nullptr || faults.pending.load(std::memory_order_relaxed) == 0) return FALSE;
  std::lock_guard lock(faults.mutex);
  try {
    auto found = faults.successesLeft.find(std::string(name));
    if (found == faults.successesLeft.end()) return FALSE;
    if (found->second > 0) {
      --found->second;
      return FALSE;
    }
    faults.successesLeft.erase(found);
    faults.pending.store(faults.successesLeft.size(), std::memory_order_relaxed);
    return TRUE;
  } catch (...) {
    return FALSE;
  }
}

}  // extern "C"
