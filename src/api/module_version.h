// The four-part file version of a module, from its version resource.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Fills major, minor, build and revision; false (all zero) when the module
// has no well-formed version resource.
bool GetModuleFileVersion(HMODULE module, uint32_t version[4]);
