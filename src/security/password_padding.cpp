#include "security/password_padding.h"

#include <algorithm>
#include <cstring>

#include "platform/kernel.h"
#include "security/wipe_guard.h"
#include "support/error.h"

const uint8_t kPasswordPadding[kPaddedPasswordBytes] = {
    0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E, 0x56, 0xFF, 0xFA, 0x01, 0x08,
    0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68, 0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

namespace {

// Every character gives at least one byte, so no character after the 32nd
// can count; one unit more keeps a surrogate pair whole.
constexpr size_t kMaxUnits = kPaddedPasswordBytes + 1;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool PadPassword(const char16_t* password, uint8_t padded[kPaddedPasswordBytes]) {
  std::memcpy(padded, kPasswordPadding, kPaddedPasswordBytes);
  if (password == nullptr) return false;
  const int64_t available = SafeWcsnlen(password, kMaxUnits);
  if (available < 0) RaiseError(kErrorInternal);
  if (available == 0) return false;

  char16_t units[kMaxUnits];
  char bytes[2 * kMaxUnits];
  WipeGuard unitsGuard(units, sizeof units);
  WipeGuard bytesGuard(bytes, sizeof bytes);
  // Host text need not be aligned.
  std::memcpy(units, password, static_cast<size_t>(available) * sizeof(char16_t));
  size_t count = std::min<size_t>(static_cast<size_t>(available), kPaddedPasswordBytes);
  if (count < static_cast<size_t>(available) && IsHighSurrogate(units[count - 1]) && IsLowSurrogate(units[count]))
    ++count;

  BOOL usedDefault = FALSE;
  const int converted = WideCharToMultiByte(CP_ACP, 0, units, static_cast<int>(count), bytes,
                                            static_cast<int>(sizeof bytes), nullptr, &usedDefault);
  if (converted <= 0 || usedDefault) RaiseError(kErrorInternal);
  const size_t n = std::min<size_t>(static_cast<size_t>(converted), kPaddedPasswordBytes);
  std::memcpy(padded, bytes, n);
  std::memcpy(padded + n, kPasswordPadding, kPaddedPasswordBytes - n);
  return true;
}
