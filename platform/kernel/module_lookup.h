// Loaded objects as modules: an HMODULE is the base address of a loaded
// object (what dladdr reports as dli_fbase).
#pragma once

#include "platform/types.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// The module holding the address, or null.
HMODULE ModuleContaining(const void* address);
// The main program's module.
HMODULE MainProgramModule();

}  // namespace zq::platform

#pragma GCC visibility pop
