// Missing system libraries and missing entries, so that tests reach every
// fallback of a caller that loads libraries at run time.
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "kernel/libraries.h"
#include "platform/testing.h"
#include "testing/hooks.h"

namespace {

constexpr UINT kEverywhere = ZQ_TEST_LIBRARY_IN_SYSTEM_DIRECTORY | ZQ_TEST_LIBRARY_ON_SEARCH_PATH;

struct LibraryHooks {
  std::mutex mutex;
  std::map<std::string, UINT> places;  // only the libraries a test has moved
  std::set<std::pair<std::string, std::string>> hiddenEntries;
};

LibraryHooks& State() {
  static auto* hooks = new LibraryHooks;
  return *hooks;
}

std::string Folded(const char* name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

}  // namespace

namespace zq::platform {

UINT LibraryPlaces(const char* library) {
  LibraryHooks& hooks = State();
  std::lock_guard lock(hooks.mutex);
  try {
    auto found = hooks.places.find(Folded(library));
    return found == hooks.places.end() ? kEverywhere : found->second;
  } catch (...) {
    return kEverywhere;
  }
}

bool IsLibraryEntryHidden(const char* library, const char* entry) {
  LibraryHooks& hooks = State();
  std::lock_guard lock(hooks.mutex);
  if (hooks.hiddenEntries.empty()) return false;
  try {
    return hooks.hiddenEntries.count({Folded(library), std::string(entry)}) != 0;
  } catch (...) {
    return false;
  }
}

}  // namespace zq::platform

extern "C" {

void ZqTestPlaceLibrary(const char* library, UINT places) {
  if (library == nullptr) return;
  LibraryHooks& hooks = State();
  std::lock_guard lock(hooks.mutex);
  try {
    hooks.places.insert_or_assign(Folded(library), places & kEverywhere);
  } catch (...) {
    // A test that cannot move its library sees it where it was and fails itself.
  }
}

void ZqTestHideLibraryEntry(const char* library, const char* entry) {
  if (library == nullptr || entry == nullptr) return;
  LibraryHooks& hooks = State();
  std::lock_guard lock(hooks.mutex);
  try {
    hooks.hiddenEntries.emplace(Folded(library), std::string(entry));
  } catch (...) {
  }
}

void ZqTestResetLibraries(void) {
  LibraryHooks& hooks = State();
  std::lock_guard lock(hooks.mutex);
  hooks.places.clear();
  hooks.hiddenEntries.clear();
}

UINT ZqTestLibraryReferences(const char* library) {
  return library == nullptr ? 0 : zq::platform::LoadedLibraryReferences(library);
}

}  // extern "C"
