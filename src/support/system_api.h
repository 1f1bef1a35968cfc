// The system functions loaded at run time: the cryptographic, certificate,
// HTTP and print-spooler libraries, so that an export that needs none of
// them works where a library or an entry is missing. One table per export;
// each wrapper answers 0 (FALSE, or a null handle) while its entry is missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/crypto.h"
#include "platform/kernel.h"
#include "platform/spooler.h"
#include "platform/types.h"

enum class SystemLibrary : uint32_t { kAdvapi32, kCrypt32, kWininet, kWinspool };
constexpr size_t kSystemLibraryCount = 4;

// Every entry of the table, grouped by library in the library order above.
enum class SystemEntry : uint32_t {
  // advapi32.dll
  CryptAcquireContextA,
  CryptAcquireContextW,
  CryptDestroyKey,
  CryptEncrypt,
  CryptGenRandom,
  CryptImportKey,
  CryptReleaseContext,
  // crypt32.dll
  CertCloseStore,
  CertEnumCertificatesInStore,
  CertFreeCertificateChain,
  CertFreeCertificateContext,
  CertGetCertificateChain,
  CertGetCertificateContextProperty,
  CertGetEnhancedKeyUsage,
  CertGetNameStringW,
  CryptDecodeObject,
  CryptMsgClose,
  CryptMsgGetParam,
  CryptMsgOpenToDecode,
  CryptMsgUpdate,
  CryptSignMessage,
  CryptVerifyMessageSignature,
  // wininet.dll
  HttpOpenRequestW,
  HttpQueryInfoA,
  HttpSendRequestA,
  InternetCloseHandle,
  InternetConnectW,
  InternetOpenA,
  InternetQueryDataAvailable,
  InternetQueryOptionA,
  InternetReadFile,
  InternetSetOptionA,
  // winspool.drv
  EnumPrintersA,
};
constexpr size_t kSystemEntryCount = static_cast<size_t>(SystemEntry::EnumPrintersA) + 1;

// The entry's name as GetProcAddress takes it, and the library's file name.
const char* SystemEntryName(SystemEntry entry);
const char16_t* SystemLibraryName(SystemLibrary library);

// Loads a library with the system's error boxes off; null for a null or
// empty path and for any failure.
HMODULE LoadLibrarySafe(const char16_t* path);
// Loads the library and resolves `count` entries into `functions`, in order;
// a missing entry stays null (with `stopAtMissing` the module is freed and
// null answered instead). Null, with every pointer null, when nothing loads.
HMODULE LoadLibraryAndResolve(const char16_t* path, const char* const* names, size_t count, FARPROC* functions,
                              bool stopAtMissing);
bool FreeLibrarySafe(HMODULE module);

class SystemApi {
 public:
  SystemApi() = default;
  SystemApi(const SystemApi&) = delete;
  SystemApi& operator=(const SystemApi&) = delete;
  ~SystemApi() { FreeLibraries(); }

  // Learns the system directory, then loads advapi32.dll and crypt32.dll.
  void LoadSystemLibraries();
  // Loads one library (once): from the system directory, then by its bare
  // name. True when it is loaded. Never throws.
  bool LoadModule(SystemLibrary library);
  void FreeLibraries();

  // Empty, or ending with a backslash.
  const std::u16string& system_directory() const { return systemDirectory_; }
  HMODULE module(SystemLibrary library) const { return modules_[static_cast<size_t>(library)]; }
  FARPROC entry(SystemEntry entry) const { return functions_[static_cast<size_t>(entry)]; }

  // Calls a loaded entry with the signature of `Function`; 0 when the entry
  // is missing. Wrappers of entries whose types live with their callers
  // are written with it.
  template <class Function, class... Args>
  auto Call(SystemEntry which, Args... args) const {
    using Result = decltype(static_cast<Function*>(nullptr)(args...));
    const FARPROC function = entry(which);
    if constexpr (std::is_void_v<Result>) {
      if (function != nullptr) reinterpret_cast<Function*>(function)(args...);
    } else {
      if (function == nullptr) return Result{};
      return reinterpret_cast<Function*>(function)(args...);
    }
  }

  // advapi32.dll
  BOOL CryptAcquireContextA(HCRYPTPROV* provider, const char* container, const char* providerName, DWORD type,
                            DWORD flags) const;
  BOOL CryptAcquireContextW(HCRYPTPROV* provider, const WCHAR* container, const WCHAR* providerName, DWORD type,
                            DWORD flags) const;
  BOOL CryptDestroyKey(HCRYPTKEY key) const;
  BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length,
                    DWORD bufferLength) const;
  BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer) const;
  BOOL CryptImportKey(HCRYPTPROV provider, const BYTE* blob, DWORD blobLength, HCRYPTKEY exchangeKey, DWORD flags,
                      HCRYPTKEY* key) const;
  BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags) const;

  // winspool.drv
  BOOL EnumPrintersA(DWORD flags, char* name, DWORD level, BYTE* printers, DWORD bufferSize, DWORD* needed,
                     DWORD* returned) const;

 private:
  std::u16string systemDirectory_;
  HMODULE modules_[kSystemLibraryCount] = {};
  FARPROC functions_[kSystemEntryCount] = {};
};
