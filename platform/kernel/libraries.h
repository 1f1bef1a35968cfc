// The system libraries the layer stands in for ("advapi32.dll", ...): what
// each offers, and the handles LoadLibraryW gives out for them.
#pragma once

#include <span>
#include <string>

#include "platform/types.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

struct LibraryEntry {
  const char* name;
  FARPROC function;
};

struct SystemLibrary {
  const char* fileName;  // lower case, as the system spells it
  std::span<const LibraryEntry> entries;
};

// Every library the layer offers.
std::span<const SystemLibrary> SystemLibraries();

// The system directory without a trailing separator; empty when the layer
// cannot tell where it lives.
const std::u16string& SystemDirectory();

// True for a value LoadLibraryW handed out and FreeLibrary has not yet
// released; GetProcAddress then resolves through the library's entries.
bool IsLibraryHandle(HMODULE module);
FARPROC LibraryProcAddress(HMODULE module, const char* name);

// References held through LoadLibraryW on the named library.
UINT LoadedLibraryReferences(const char* fileName);

}  // namespace zq::platform

#pragma GCC visibility pop
