// The process-wide values of the library, set when it is loaded and cleared
// when it is unloaded.
#pragma once

#include <cstdint>

#include "platform/types.h"

bool OnProcessAttach(HMODULE module);
void OnProcessDetach();
BOOL DllMain(HMODULE module, DWORD reason);

HMODULE ModuleHandle();
// (major << 16) | minor of the running system, 0 when unknown.
uint32_t OsVersion();
