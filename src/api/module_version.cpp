/*
 * Reads a module's four-part file version straight from its version resource. Each size and offset
 * is checked against the block before the bytes behind it are read, and the signature is checked
 * before the numbers are used.
 */
#include "api/module_version.h"

#include <cstring>

#include "platform/kernel.h"

namespace {

constexpr uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr size_t kFixedInfoSize = 52;

uint16_t ReadU16(const uint8_t* bytes) {
  uint16_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

uint32_t ReadU32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

bool GetModuleFileVersion(HMODULE module, uint32_t version[4]) {
  // Zeroed first, so every failure leaves 0.0.0.0.
  version[0] = version[1] = version[2] = version[3] = 0;
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(1), RT_VERSION);
  if (resource == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  auto* block = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  const size_t available = SizeofResource(module, resource);
  if (block == nullptr || available < 6) return false;

  const size_t length = ReadU16(block);
  // The minimum length also keeps the later subtraction of kFixedInfoSize from wrapping around.
  if (length < 60 || length > available || ReadU16(block + 2) < kFixedInfoSize || ReadU16(block + 4) != 0)
    return false;
  // The key ends with a zero unit; the fixed information follows at the
  // next four-byte boundary.
  size_t zero = 6;
  while (zero + 2 <= length && ReadU16(block + zero) != 0) zero += 2;
  if (zero + 2 > length) return false;
  size_t fixed = zero + 2;
  // The offset is even, so one step of two aligns it: a 15-character key ends at 36, giving 38 and
  // then 40.
  if (fixed % 4 != 0) fixed += 2;
  if (fixed > length - kFixedInfoSize || ReadU32(block + fixed) != kFixedInfoSignature) return false;

  // Each word packs two parts: 0x00020005 gives 2 and 5.
  const uint32_t high = ReadU32(block + fixed + 8);
  const uint32_t low = ReadU32(block + fixed + 12);
  version[0] = high >> 16;
  version[1] = high & 0xFFFF;
  version[2] = low >> 16;
  version[3] = low & 0xFFFF;
  return true;
}
