// Random bytes from the system's generator.
#include <sys/random.h>

#include <cerrno>

#include "crypto/providers.h"
#include "platform/crypto.h"
#include "platform/kernel.h"
#include "platform/testing.h"

extern "C" BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer) {
  if (!zq::platform::IsOpenProvider(provider)) {
    SetLastError(NTE_BAD_UID);
    return FALSE;
  }
  if (buffer == nullptr && length != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (ZqTestShouldFail("CryptGenRandom")) {
    SetLastError(NTE_FAIL);
    return FALSE;
  }
  size_t done = 0;
  while (done < length) {
    // Large requests come back in pieces; a signal may cut one short.
    const ssize_t got = getrandom(buffer + done, length - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      SetLastError(NTE_FAIL);
      return FALSE;
    }
    done += static_cast<size_t>(got);
  }
  return TRUE;
}
