/*
 * Binds functions of system libraries at run time. A table of names and a table of pointers share
 * the SystemEntry value as index, and each library owns one contiguous slice of both.
 * LoadSystemLibraries records the system directory and loads the first two libraries, LoadModule
 * fills the slice of one library, and FreeLibraries empties them all. The member wrappers pass
 * their arguments on to Call together with the entry they stand for.
 */
#include "support/system_api.h"

#include <algorithm>

#include "support/host_memory.h"

namespace {

// The order must match SystemEntry, because the enumerator's value is the index; a name out of
// place would bind a wrapper to another function.
constexpr const char* kEntryNames[kSystemEntryCount] = {
    // advapi32.dll
    "CryptAcquireContextA", "CryptAcquireContextW", "CryptDestroyKey", "CryptEncrypt", "CryptGenRandom",
    "CryptImportKey", "CryptReleaseContext",
    // crypt32.dll
    "CertCloseStore", "CertEnumCertificatesInStore", "CertFreeCertificateChain", "CertFreeCertificateContext",
    "CertGetCertificateChain", "CertGetCertificateContextProperty", "CertGetEnhancedKeyUsage", "CertGetNameStringW",
    "CryptDecodeObject", "CryptMsgClose", "CryptMsgGetParam", "CryptMsgOpenToDecode", "CryptMsgUpdate",
    "CryptSignMessage", "CryptVerifyMessageSignature",
    // wininet.dll
    "HttpOpenRequestW", "HttpQueryInfoA", "HttpSendRequestA", "InternetCloseHandle", "InternetConnectW", "InternetOpenA",
    "InternetQueryDataAvailable", "InternetQueryOptionA", "InternetReadFile", "InternetSetOptionA",
    // winspool.drv
    "EnumPrintersA",
};

// One library's slice: the entries from first up to, but not including, first + count.
struct LibraryEntries {
  const char16_t* name;
  SystemEntry first;
  size_t count;
};

// Indexed by SystemLibrary. The crypt32.dll row starts at 7 and holds 15 entries, so it covers
// indices 7 to 21.
constexpr LibraryEntries kLibraries[kSystemLibraryCount] = {
    {u"advapi32.dll", SystemEntry::CryptAcquireContextA, 7},
    {u"crypt32.dll", SystemEntry::CertCloseStore, 15},
    {u"wininet.dll", SystemEntry::HttpOpenRequestW, 10},
    {u"winspool.drv", SystemEntry::EnumPrintersA, 1},
};

// The groups cover the entry list without gaps.
static_assert(static_cast<size_t>(SystemEntry::CertCloseStore) == 0 + 7);
// The literals repeat the counts in kLibraries, so a new entry changes the row and these sums
// together.
static_assert(static_cast<size_t>(SystemEntry::HttpOpenRequestW) == 7 + 15);
static_assert(static_cast<size_t>(SystemEntry::EnumPrintersA) == 22 + 10);

// Room GetSystemDirectoryW is given, terminator included.
constexpr UINT kPathRoom = 260;

// The system shows no error box while a library is looked for.
constexpr UINT kQuietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX;

}  // namespace

const char* SystemEntryName(SystemEntry entry) { return kEntryNames[static_cast<size_t>(entry)]; }

const char16_t* SystemLibraryName(SystemLibrary library) { return kLibraries[static_cast<size_t>(library)].name; }

HMODULE LoadLibrarySafe(const char16_t* path) {
  // Null or unreadable text measures -1 and an empty string 0, so neither reaches the loader.
  if (SafeWcslen(path) <= 0) return nullptr;
  try {
    // The error mode belongs to the whole process, so the previous value is put back right after
    // the load.
    const UINT previous = SetErrorMode(kQuietErrorMode);
    HMODULE module = LoadLibraryW(path);
    SetErrorMode(previous);
    return module;
  } catch (...) {
    return nullptr;
  }
}

// Fills functions with the address of each name and answers the module, which the caller then has
// to free. The slots are cleared first, so they are null whenever the answer is null. Without
// stopAtMissing a missing name leaves a null slot in an otherwise usable result, and callers must
// test the slot they use.
HMODULE LoadLibraryAndResolve(const char16_t* path, const char* const* names, size_t count, FARPROC* functions,
                              bool stopAtMissing) {
  std::fill_n(functions, count, nullptr);
  if (count == 0) return nullptr;
  HMODULE module = LoadLibrarySafe(path);
  if (module == nullptr) return nullptr;
  try {
    for (size_t i = 0; i < count; ++i) {
      functions[i] = GetProcAddress(module, names[i]);
      if (functions[i] == nullptr && stopAtMissing) {
        FreeLibrarySafe(module);
        // Addresses already found would point into a module that has been released.
        std::fill_n(functions, count, nullptr);
        return nullptr;
      }
    }
  } catch (...) {
    FreeLibrarySafe(module);
    std::fill_n(functions, count, nullptr);
    return nullptr;
  }
  return module;
}

bool FreeLibrarySafe(HMODULE module) { return module != nullptr && FreeLibrary(module) != FALSE; }

// Neither an unknown directory nor a failed load is reported here. With the directory empty,
// LoadModule passes the bare file name and leaves the search to the system.
void SystemApi::LoadSystemLibraries() {
  try {
    WCHAR directory[kPathRoom] = {};
    const UINT length = GetSystemDirectoryW(directory, kPathRoom);
    // An answer of kPathRoom or more is the room it would need: not used.
    if (length >= 1 && length < kPathRoom) {
      // The length leaves out the terminator: "C:\Windows\System32" counts 19 and becomes 20 with
      // the separator added.
      systemDirectory_.assign(directory, length);
      if (systemDirectory_.back() != u'\\') systemDirectory_.push_back(u'\\');
    } else {
      systemDirectory_.clear();
    }
  } catch (...) {
    systemDirectory_.clear();
  }
  LoadModule(SystemLibrary::kAdvapi32);
  LoadModule(SystemLibrary::kCrypt32);
}

// A library that is already loaded is not loaded again, so repeated calls add no references. True
// means the module is held, not that each of its functions was found.
bool SystemApi::LoadModule(SystemLibrary library) {
  const size_t index = static_cast<size_t>(library);
  if (modules_[index] != nullptr) return true;
  const LibraryEntries& entries = kLibraries[index];
  const size_t first = static_cast<size_t>(entries.first);
  try {
    const std::u16string path = systemDirectory_ + entries.name;
    HMODULE module =
        LoadLibraryAndResolve(path.c_str(), kEntryNames + first, entries.count, functions_ + first, false);
    // The system's own search order finds a library kept elsewhere.
    if (module == nullptr && !systemDirectory_.empty())
      module = LoadLibraryAndResolve(entries.name, kEntryNames + first, entries.count, functions_ + first, false);
    // Recorded even when null, so a later call tries the load again.
    modules_[index] = module;
    return module != nullptr;
  } catch (...) {
    // Building the path can throw; the slice is then left null, in line with the module slot,
    // which is still null.
    std::fill_n(functions_ + first, entries.count, nullptr);
    return false;
  }
}

// The pointers are cleared before their module goes, so no slot outlives the code it points to.
// Libraries that were not loaded pass through harmlessly, and the null module slots let LoadModule
// load them again.
void SystemApi::FreeLibraries() {
  for (size_t i = 0; i < kSystemLibraryCount; ++i) {
    const LibraryEntries& entries = kLibraries[i];
    std::fill_n(functions_ + static_cast<size_t>(entries.first), entries.count, nullptr);
    FreeLibrarySafe(modules_[i]);
    modules_[i] = nullptr;
  }
}

// Here and in the wrappers below, decltype takes the signature from the platform's own
// declaration. The type and the entry must name the same function, since the table holds plain
// FARPROC values.
BOOL SystemApi::CryptAcquireContextA(HCRYPTPROV* provider, const char* container, const char* providerName,
                                     DWORD type, DWORD flags) const {
  return Call<decltype(::CryptAcquireContextA)>(SystemEntry::CryptAcquireContextA, provider, container,
                                                providerName, type, flags);
}

BOOL SystemApi::CryptAcquireContextW(HCRYPTPROV* provider, const WCHAR* container, const WCHAR* providerName,
                                     DWORD type, DWORD flags) const {
  return Call<decltype(::CryptAcquireContextW)>(SystemEntry::CryptAcquireContextW, provider, container,
                                                providerName, type, flags);
}

BOOL SystemApi::CryptDestroyKey(HCRYPTKEY key) const {
  return Call<decltype(::CryptDestroyKey)>(SystemEntry::CryptDestroyKey, key);
}

BOOL SystemApi::CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length,
                             DWORD bufferLength) const {
  return Call<decltype(::CryptEncrypt)>(SystemEntry::CryptEncrypt, key, hash, final, flags, data, length,
                                        bufferLength);
}

BOOL SystemApi::CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer) const {
  return Call<decltype(::CryptGenRandom)>(SystemEntry::CryptGenRandom, provider, length, buffer);
}

BOOL SystemApi::CryptImportKey(HCRYPTPROV provider, const BYTE* blob, DWORD blobLength, HCRYPTKEY exchangeKey,
                               DWORD flags, HCRYPTKEY* key) const {
  return Call<decltype(::CryptImportKey)>(SystemEntry::CryptImportKey, provider, blob, blobLength, exchangeKey,
                                          flags, key);
}

BOOL SystemApi::CryptReleaseContext(HCRYPTPROV provider, DWORD flags) const {
  return Call<decltype(::CryptReleaseContext)>(SystemEntry::CryptReleaseContext, provider, flags);
}

// The slot lies in the winspool.drv slice, which LoadSystemLibraries does not fill; LoadModule
// does so for that library.
BOOL SystemApi::EnumPrintersA(DWORD flags, char* name, DWORD level, BYTE* printers, DWORD bufferSize,
                              DWORD* needed, DWORD* returned) const {
  return Call<decltype(::EnumPrintersA)>(SystemEntry::EnumPrintersA, flags, name, level, printers, bufferSize,
                                         needed, returned);
}
