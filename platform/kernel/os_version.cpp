// The operating-system version the layer reports: the release the filter
// was written against.
#include <cstring>

#include "platform/kernel.h"

namespace {

constexpr NTSTATUS kStatusInvalidParameter = static_cast<NTSTATUS>(0xC000000Du);

// The record may also be the extended one, which adds 8 bytes of service
// pack and product fields. Those are left as the caller set them, so that a
// size field that claims the extended record can never make this call
// write past the basic one.
constexpr DWORD kBasicSize = 276;
constexpr DWORD kExtendedSize = 284;
static_assert(sizeof(RTL_OSVERSIONINFOW) == kBasicSize);

}  // namespace

extern "C" NTSTATUS RtlGetVersion(RTL_OSVERSIONINFOW* info) {
  if (info == nullptr) return kStatusInvalidParameter;
  if (info->dwOSVersionInfoSize != kBasicSize && info->dwOSVersionInfoSize != kExtendedSize)
    return kStatusInvalidParameter;
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 19045;
  info->dwPlatformId = 2;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return 0;
}
