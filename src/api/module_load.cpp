// Load and unload of the shared library: the system calls the entry with
// the module's own handle, as it would for any library of this kind.
#include "api/module_state.h"
#include "platform/kernel.h"

namespace {

__attribute__((constructor)) void OnLoad() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<const WCHAR*>(&OnLoad), &self);
  DllMain(self, 1);
}

__attribute__((destructor)) void OnUnload() { DllMain(nullptr, 0); }

}  // namespace
