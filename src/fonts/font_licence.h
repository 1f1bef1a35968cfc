// The embedding rights of OS/2 fsType. The licence is in bits 1 to 3, of
// which the least restrictive set bit counts: only "restricted" alone
// forbids embedding; bitmap-only (0x200) forbids embedding outlines; the
// no-subsetting bit (0x100) is a separate matter.
#pragma once

#include <cstdint>

constexpr uint32_t kFsTypeLicenceMask = 0x000E;
constexpr uint32_t kFsTypeRestricted = 0x0002;
constexpr uint32_t kFsTypeNoSubsetting = 0x0100;
constexpr uint32_t kFsTypeBitmapOnly = 0x0200;

constexpr bool LicenceForbidsEmbedding(uint32_t fsType) {
  return (fsType & kFsTypeLicenceMask) == kFsTypeRestricted || (fsType & kFsTypeBitmapOnly) != 0;
}
constexpr bool LicenceForbidsSubsetting(uint32_t fsType) { return (fsType & kFsTypeNoSubsetting) != 0; }
