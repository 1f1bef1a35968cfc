// Kernel services: heaps, global memory, files, memory queries, modules and
// resources, time, code pages and integer helpers.
#pragma once

#include "platform/types.h"

extern "C" {

// ---- Last error -----------------------------------------------------------
#define ERROR_SUCCESS 0u
#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_ACCESS_DENIED 5u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_NOT_ENOUGH_MEMORY 8u
#define ERROR_INVALID_DATA 13u
#define ERROR_INVALID_PASSWORD 86u
#define ERROR_WRITE_FAULT 29u
#define ERROR_READ_FAULT 30u
#define ERROR_HANDLE_DISK_FULL 39u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_BROKEN_PIPE 109u
#define ERROR_INSUFFICIENT_BUFFER 122u
#define ERROR_INVALID_NAME 123u
#define ERROR_INVALID_LEVEL 124u
#define ERROR_MOD_NOT_FOUND 126u
#define ERROR_PROC_NOT_FOUND 127u
#define ERROR_NOT_LOCKED 158u
#define ERROR_MORE_DATA 234u
#define ERROR_CAN_NOT_COMPLETE 1003u
#define ERROR_INVALID_FLAGS 1004u
#define ERROR_INVALID_USER_BUFFER 1784u
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813u
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814u
#define ERROR_NO_UNICODE_TRANSLATION 1113u

// GetLastError and SetLastError are hosts' calls too (zq_platform.h).

// ---- Heaps ----------------------------------------------------------------
HANDLE HeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
BOOL HeapDestroy(HANDLE heap);
HANDLE GetProcessHeap(void);

// ---- Global memory ----------------------------------------------------------
// A movable block is named by an opaque handle and reached through
// GlobalLock; a fixed block's handle is its address. Handles the layer did
// not hand out are refused (ERROR_INVALID_HANDLE), never dereferenced.
// GlobalAlloc, GlobalLock, GlobalUnlock, GlobalSize and GlobalFree with the
// GMEM_ flags they take are the hosts' calls (zq_platform.h).
#define GMEM_MODIFY 0x0080u

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);

// ---- Files ----------------------------------------------------------------
// A file HANDLE is the file descriptor's value.
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written, void* overlapped);
BOOL ReadFile(HANDLE file, void* bytes, DWORD count, DWORD* read, void* overlapped);
BOOL SetEndOfFile(HANDLE file);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method);

// ---- Memory queries ---------------------------------------------------------
#define MEM_COMMIT 0x1000u
#define MEM_RESERVE 0x2000u
#define MEM_FREE 0x10000u
#define MEM_PRIVATE 0x20000u
#define MEM_MAPPED 0x40000u
#define MEM_IMAGE 0x1000000u

#define PAGE_NOACCESS 0x01u
#define PAGE_READONLY 0x02u
#define PAGE_READWRITE 0x04u
#define PAGE_WRITECOPY 0x08u
#define PAGE_EXECUTE 0x10u
#define PAGE_EXECUTE_READ 0x20u
#define PAGE_EXECUTE_READWRITE 0x40u
#define PAGE_GUARD 0x100u

typedef struct _MEMORY_BASIC_INFORMATION {
  void* BaseAddress;
  void* AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
} MEMORY_BASIC_INFORMATION;

// Describes the region of pages with equal state and protection that holds
// `address` (read from the process's own mapping table). Answers the number
// of bytes written to `info`, 0 on failure.
SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length);

// ---- Modules and resources --------------------------------------------------
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x2u
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x4u

// "ntdll.dll" names the platform layer itself (it offers RtlGetVersion).
HMODULE GetModuleHandleW(const WCHAR* name);
BOOL GetModuleHandleExW(DWORD flags, const WCHAR* nameOrAddress, HMODULE* module);
// For a library handle from LoadLibraryW, the library's own entries.
FARPROC GetProcAddress(HMODULE module, const char* name);

// The system libraries the layer stands in for: "advapi32.dll",
// "crypt32.dll", "wininet.dll" and "winspool.drv", by file name alone or
// after the system directory. Each library has one handle while it is
// loaded; every LoadLibraryW needs its FreeLibrary. Other names fail with
// ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(const WCHAR* name);
BOOL FreeLibrary(HMODULE module);
// The directory without a trailing separator; the length, or the room
// needed (terminator included) when `size` is too small; 0 on failure.
UINT GetSystemDirectoryW(WCHAR* buffer, UINT size);

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOOPENFILEERRORBOX 0x8000u
// Answers the previous mode.
UINT SetErrorMode(UINT mode);

#define MAKEINTRESOURCEA(i) (reinterpret_cast<const char*>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define RT_VERSION MAKEINTRESOURCEA(16)

// Resources are carried by the module as ELF notes of the owner
// ZQ_RESOURCE_NOTE_OWNER whose note type is the resource type and whose
// description is a u32 resource id, a u32 byte length and the bytes.
#define ZQ_RESOURCE_NOTE_OWNER "ZQRSRC"

HRSRC FindResourceA(HMODULE module, const char* name, const char* type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
void* LockResource(HGLOBAL resource);
DWORD SizeofResource(HMODULE module, HRSRC resource);

// ---- Operating-system version -------------------------------------------------
typedef struct _OSVERSIONINFOW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
} RTL_OSVERSIONINFOW;

typedef NTSTATUS (*RtlGetVersionFunction)(RTL_OSVERSIONINFOW* info);
NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOW* info);

// ---- Time -------------------------------------------------------------------
void GetSystemTime(SYSTEMTIME* time);
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time);

// ---- Profile (there is no initialisation file here: every key answers its default) ----
DWORD GetProfileStringA(const char* section, const char* key, const char* fallback, char* out,
                        DWORD size);

// ---- Code pages ---------------------------------------------------------------
#define CP_ACP 0u
#define CP_MACCP 2u
#define CP_UTF8 65001u
#define WC_NO_BEST_FIT_CHARS 0x400u
#define MB_ERR_INVALID_CHARS 0x8u

// Supported: 1252 (and CP_ACP, which is 1252 here), Macintosh Roman
// (CP_MACCP and 10000) and CP_UTF8.
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideCount, char* out,
                        int outSize, const char* defaultChar, BOOL* usedDefault);
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int byteCount, WCHAR* out,
                        int outCount);

// What is known of a code page: the ANSI code page (1252), which pages the
// conversions support, their longest character and their lead bytes (none
// of the supported pages has any).
#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2
typedef struct _cpinfo {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];
} CPINFO;
UINT GetACP(void);
BOOL IsValidCodePage(UINT codePage);
BOOL GetCPInfo(UINT codePage, CPINFO* info);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);

// ---- Locale ------------------------------------------------------------------
typedef DWORD LCID;
typedef DWORD LCTYPE;
#define LOCALE_SYSTEM_DEFAULT 0x800u
#define LOCALE_USER_DEFAULT 0x400u
#define LOCALE_SSHORTDATE 0x1Fu
// Only the short date pattern is known ("M/d/yyyy" unless a test set
// another). With outCount 0 the units needed, with the terminator.
int GetLocaleInfoW(LCID locale, LCTYPE type, WCHAR* out, int outCount);

// ---- Integer helpers ------------------------------------------------------------
// (a × b) / c with a 64-bit intermediate, rounded half away from zero;
// -1 when c is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

}  // extern "C"
