#include "core/file_output.h"

#include "platform/kernel.h"
#include "support/error.h"

bool WriteAllToFile(HANDLE file, const void* bytes, uint64_t n, int32_t errorCode) {
  if (n == 0) return true;
  bool ok = file != INVALID_HANDLE_VALUE && bytes != nullptr;
  auto* cursor = static_cast<const uint8_t*>(bytes);
  while (ok && n > 0) {
    const DWORD chunk = n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(n);
    DWORD written = 0;
    ok = WriteFile(file, cursor, chunk, &written, nullptr) && written == chunk;
    cursor += chunk;
    n -= chunk;
  }
  if (!ok && errorCode != 0) RaiseError(errorCode);
  return ok;
}
