#include "support/host_memory.h"

#include <cstring>
#include <new>

#include "platform/kernel.h"

namespace {

constexpr DWORD kUnreadableMask = PAGE_NOACCESS | PAGE_EXECUTE | PAGE_GUARD;
constexpr DWORD kUnwritableMask = kUnreadableMask | PAGE_READONLY | PAGE_EXECUTE_READ;

// The unit of the string walk: every page size in use is a multiple of it,
// so a span that does not cross a multiple of it lies in one page.
constexpr uintptr_t kPageStep = 4096;

bool IsAccessibleRange(const void* address, size_t length, DWORD forbidden) {
  if (length == 0) return true;
  if (address == nullptr) return false;
  uintptr_t current = reinterpret_cast<uintptr_t>(address);
  // A range that wraps past the top of the address space is never valid.
  if (length - 1 > UINTPTR_MAX - current) return false;
  size_t remaining = length;
  for (;;) {
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<const void*>(current), &info, sizeof info) == 0) return false;
    const uintptr_t base = reinterpret_cast<uintptr_t>(info.BaseAddress);
    if (current < base || current - base >= info.RegionSize) return false;
    // Committed memory always carries a protection; none means no access.
    if (info.State != MEM_COMMIT || info.Protect == 0 || (info.Protect & forbidden) != 0) return false;
    const size_t available = info.RegionSize - (current - base);
    if (available >= remaining) return true;
    // available > 0 here, so every step advances and the walk ends.
    remaining -= available;
    current += available;
  }
}

}  // namespace

bool IsReadableRange(const void* address, size_t length) {
  return IsAccessibleRange(address, length, kUnreadableMask);
}

bool IsWritableRange(const void* address, size_t length) {
  return IsAccessibleRange(address, length, kUnwritableMask);
}

int64_t SafeWcsnlen(const char16_t* text, size_t maximum) {
  if (maximum == 0) return 0;
  if (text == nullptr) return -1;
  // Host strings need not be aligned: units are read bytewise-safe, and a
  // unit that straddles a page end is checked with both of its pages.
  const uint8_t* cursor = reinterpret_cast<const uint8_t*>(text);
  size_t counted = 0;
  while (counted < maximum) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(cursor);
    const uintptr_t toPageEnd = kPageStep - (address & (kPageStep - 1));
    size_t units = toPageEnd / 2;
    if (units == 0) units = 1;
    if (units > maximum - counted) units = maximum - counted;
    if (!IsReadableRange(cursor, units * 2)) return -1;
    for (size_t i = 0; i < units; ++i) {
      char16_t unit;
      std::memcpy(&unit, cursor + i * 2, sizeof unit);
      if (unit == 0) return static_cast<int64_t>(counted + i);
    }
    counted += units;
    cursor += units * 2;
  }
  return static_cast<int64_t>(counted);
}

int64_t SafeWcslen(const char16_t* text) {
  // No string is longer than the address space; the walk stops at the
  // first unreadable page long before this bound.
  return SafeWcsnlen(text, static_cast<size_t>(INT64_MAX / 2));
}

void SecureZero(void* address, size_t length) {
  if (address == nullptr || length == 0) return;
  explicit_bzero(address, length);
}

std::unique_ptr<uint8_t[], FreeDeleter> MakeZeroedArray(size_t n) {
  return std::unique_ptr<uint8_t[], FreeDeleter>(new uint8_t[n]());
}
