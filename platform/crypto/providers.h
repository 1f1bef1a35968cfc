// Provider contexts as the other crypto calls see them.
#pragma once

#include "platform/crypto.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// True while the value is an open provider context.
bool IsOpenProvider(HCRYPTPROV provider);

}  // namespace zq::platform

#pragma GCC visibility pop
