// Guards for memory handed over by the host: range checks that never fault,
// bounded string measuring, zeroing of secrets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// True when every byte lies in committed, readable (writable) memory. A zero
// length is always true; a null address with a length is false.
bool IsReadableRange(const void* address, size_t length);
bool IsWritableRange(const void* address, size_t length);

// Units before the terminator; -1 for a null pointer or unreadable memory.
// Every page is checked before it is read.
int64_t SafeWcslen(const char16_t* text);
// As SafeWcslen but stops at `maximum`; 0 when the maximum is 0.
int64_t SafeWcsnlen(const char16_t* text, size_t maximum);

// Zeroes bytes in a way the compiler does not remove.
void SecureZero(void* address, size_t length);

struct FreeDeleter {
  void operator()(uint8_t* bytes) const noexcept { delete[] bytes; }
};
std::unique_ptr<uint8_t[], FreeDeleter> MakeZeroedArray(size_t n);
