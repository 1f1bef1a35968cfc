/*
 * Repeats ReadFile until the count is met or a read delivers nothing; each failure ends in one
 * helper that raises a non-zero code or answers false.
 */
#include "support/file_read.h"

#include "platform/kernel.h"
#include "support/error.h"

namespace {

bool Fail(int32_t errorCode) {
  if (errorCode != 0) RaiseError(errorCode);
  return false;
}

}  // namespace

bool ReadFileExact(HANDLE file, void* buffer, uint64_t count, int32_t errorCode, uint64_t* bytesRead) {
  if (bytesRead != nullptr) *bytesRead = 0;
  if (count == 0) return true;
  if (file == INVALID_HANDLE_VALUE || buffer == nullptr) return Fail(errorCode);
  auto* cursor = static_cast<uint8_t*>(buffer);
  uint64_t done = 0;
  while (done < count) {
    const uint64_t left = count - done;
    // ReadFile takes a 32-bit count, so 5 GiB is asked for as 4294967295 bytes and then, if all
    // arrive, 1073741825.
    const DWORD piece = left > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(left);
    DWORD read = 0;
    if (!ReadFile(file, cursor + done, piece, &read, nullptr)) return Fail(errorCode);
    done += read;
    if (read == 0) break;  // the end of the file
  }
  if (bytesRead != nullptr) *bytesRead = done;
  if (done < count && bytesRead == nullptr) return Fail(errorCode);
  return true;
}
