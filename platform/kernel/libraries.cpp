// LoadLibraryW and FreeLibrary over the layer's own system libraries. A
// name is found by its file name (ASCII case ignored), alone or after the
// system directory; each library has one handle while it is referenced.
#include "kernel/libraries.h"

#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "kernel/handle_registry.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "testing/hooks.h"

namespace zq::platform {

namespace {

// No path of the system is longer.
constexpr size_t kMaxPathUnits = 32767;

struct LoadedLibrary {
  const SystemLibrary* library = nullptr;
  UINT references = 0;
};

struct LoadedLibraries {
  HandleRegistry<LoadedLibrary> handles{HandleKind::Library};
  // The handle of each library while it is loaded (guarded by the
  // registry's lock).
  std::unordered_map<const SystemLibrary*, uintptr_t> byLibrary;
};

// Never destroyed: libraries may be freed from other libraries' unload code.
LoadedLibraries& State() {
  static auto* state = new LoadedLibraries;
  return *state;
}

char16_t FoldAscii(char16_t unit) {
  return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
}

bool SameFileName(std::u16string_view name, const char* fileName) {
  const size_t length = std::strlen(fileName);
  if (name.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (FoldAscii(name[i]) != static_cast<char16_t>(fileName[i])) return false;
  }
  return true;
}

const SystemLibrary* LibraryNamed(std::u16string_view name) {
  for (const SystemLibrary& library : SystemLibraries()) {
    if (SameFileName(name, library.fileName)) return &library;
  }
  return nullptr;
}

const SystemLibrary* LibraryNamed(const char* name) {
  std::u16string wide;
  for (const char* c = name; *c != '\0'; ++c) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*c)));
  return LibraryNamed(std::u16string_view(wide));
}

// The library a path names where a test has placed it, or null.
const SystemLibrary* Locate(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"\\/");
  const std::u16string_view fileName = separator == std::u16string_view::npos ? path : path.substr(separator + 1);
  const SystemLibrary* library = LibraryNamed(fileName);
  if (library == nullptr) return nullptr;
  const UINT places = LibraryPlaces(library->fileName);
  if (separator == std::u16string_view::npos) return places != 0 ? library : nullptr;  // the whole search path
  // The layer's libraries live nowhere but in the system directory.
  const std::u16string& systemDirectory = SystemDirectory();
  const bool inSystemDirectory = !systemDirectory.empty() && path.substr(0, separator) == systemDirectory;
  return inSystemDirectory && (places & ZQ_TEST_LIBRARY_IN_SYSTEM_DIRECTORY) != 0 ? library : nullptr;
}

}  // namespace

bool IsLibraryHandle(HMODULE module) {
  const auto value = reinterpret_cast<uintptr_t>(module);
  if (!HasKind(value, HandleKind::Library)) return false;
  LoadedLibraries& state = State();
  auto lock = state.handles.Acquire();
  return state.handles.Find(lock, value) != nullptr;
}

FARPROC LibraryProcAddress(HMODULE module, const char* name) {
  LoadedLibraries& state = State();
  const SystemLibrary* library = nullptr;
  {
    auto lock = state.handles.Acquire();
    const LoadedLibrary* loaded = state.handles.Find(lock, reinterpret_cast<uintptr_t>(module));
    if (loaded == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    library = loaded->library;
  }
  // Ordinals (values below 0x10000) are not offered.
  if (reinterpret_cast<uintptr_t>(name) > 0xFFFF && !IsLibraryEntryHidden(library->fileName, name)) {
    for (const LibraryEntry& entry : library->entries) {
      if (std::strcmp(entry.name, name) == 0) return entry.function;
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

UINT LoadedLibraryReferences(const char* fileName) {
  const SystemLibrary* library = LibraryNamed(fileName);
  if (library == nullptr) return 0;
  LoadedLibraries& state = State();
  auto lock = state.handles.Acquire();
  auto found = state.byLibrary.find(library);
  if (found == state.byLibrary.end()) return 0;
  const LoadedLibrary* loaded = state.handles.Find(lock, found->second);
  return loaded != nullptr ? loaded->references : 0;
}

}  // namespace zq::platform

extern "C" {

HMODULE LoadLibraryW(const WCHAR* name) {
  using namespace zq::platform;
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t length = 0;
  while (length <= kMaxPathUnits && name[length] != 0) ++length;
  const SystemLibrary* library = length <= kMaxPathUnits ? Locate(std::u16string_view(name, length)) : nullptr;
  if (library == nullptr || ZqTestShouldFail("LoadLibraryW")) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  LoadedLibraries& state = State();
  try {
    auto lock = state.handles.Acquire();
    auto found = state.byLibrary.find(library);
    if (found != state.byLibrary.end()) {
      ++state.handles.Find(lock, found->second)->references;
      return reinterpret_cast<HMODULE>(found->second);
    }
    auto [slot, created] = state.byLibrary.try_emplace(library, 0);
    try {
      slot->second = state.handles.Add(lock, LoadedLibrary{library, 1});
    } catch (...) {
      if (created) state.byLibrary.erase(slot);
      throw;
    }
    return reinterpret_cast<HMODULE>(slot->second);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL FreeLibrary(HMODULE module) {
  using namespace zq::platform;
  LoadedLibraries& state = State();
  const auto value = reinterpret_cast<uintptr_t>(module);
  auto lock = state.handles.Acquire();
  LoadedLibrary* loaded = state.handles.Find(lock, value);
  if (loaded == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (--loaded->references == 0) {
    state.byLibrary.erase(loaded->library);
    state.handles.Erase(lock, value);
  }
  return TRUE;
}

}  // extern "C"
