// The state of the standard security handler (revision 3, RC4 with a
// 128-bit key): the values of the encryption dictionary, the file key and
// the RC4 that encrypts every string and stream with its object's key.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/crypto.h"
#include "security/rc4.h"

struct StandardSecurity {
  static constexpr uint32_t kKeyBytes = 16;
  // Reserved bits set, no permission granted.
  static constexpr int32_t kInitialPermissions = static_cast<int32_t>(0xFFFFF0C0u);
  // The object number (3 bytes) and generation (2) follow the file key.
  static constexpr size_t kObjectSuffixBytes = 5;

  StandardSecurity() { Rc4::SetKey(rc4, nullptr, 0); }
  StandardSecurity(const StandardSecurity&) = delete;
  StandardSecurity& operator=(const StandardSecurity&) = delete;
  ~StandardSecurity() { Wipe(); }

  // Zeroes every value and key; the own RC4 goes back to the identity.
  // Handles are the owner's to release first.
  void Wipe();

  uint32_t keyLength = kKeyBytes;  // bytes; /Length is eight times this
  uint32_t objectKeyLength = kKeyBytes;
  int32_t permissions = kInitialPermissions;
  uint8_t ownerValue[32] = {};
  uint8_t userValue[32] = {};
  HCRYPTPROV provider = 0;
  HCRYPTKEY key = 0;  // exists only while one object is encrypted
  bool piecesOpen = false;  // a stream is encrypted in pieces between other work
  Rc4State rc4;
  uint8_t keyBuffer[kKeyBytes + kObjectSuffixBytes] = {};
};

// P from the host's permission bits (those above 0x80 are not permissions).
int32_t PermissionsFromHostBits(uint32_t hostBits);
