/*
 * Turns an errno value into a last-error code through one switch that folds related causes
 * together and hands back the caller's fallback for the rest.
 */
#include "kernel/errno_error.h"

#include <cerrno>

#include "platform/kernel.h"

namespace zq::platform {

DWORD ErrorFromErrno(int error, DWORD fallback) {
  switch (error) {
    // A path that runs through something other than a directory also counts as not found.
    case ENOENT:
    case ENOTDIR:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_HANDLE_DISK_FULL;
    case EINVAL:
    case ESPIPE:
    case EFAULT:
      return ERROR_INVALID_PARAMETER;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    default:
      return fallback;
  }
}

}  // namespace zq::platform
