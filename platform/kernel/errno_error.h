// The last-error value for a failed system call's errno.
#pragma once

#include "platform/types.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// `fallback` names the failure when errno says nothing more specific
// (ERROR_WRITE_FAULT for writes, ERROR_READ_FAULT for reads).
DWORD ErrorFromErrno(int error, DWORD fallback);

}  // namespace zq::platform

#pragma GCC visibility pop
