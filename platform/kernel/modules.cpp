// Modules over the dynamic loader. Only the module the filter asks for by
// name is known by name: "ntdll.dll", which this library stands in for.
#include <dlfcn.h>
#include <link.h>

#include <cstdio>

#include "kernel/libraries.h"
#include "kernel/module_lookup.h"
#include "platform/kernel.h"

namespace zq::platform {

HMODULE ModuleContaining(const void* address) {
  Dl_info info{};
  // dladdr consults the loader's tables only; the address is not read.
  if (dladdr(address, &info) == 0 || info.dli_fbase == nullptr) return nullptr;
  return static_cast<HMODULE>(info.dli_fbase);
}

HMODULE MainProgramModule() {
  // The loader lists the main program first.
  const void* inside = nullptr;
  dl_iterate_phdr(
      [](dl_phdr_info* object, size_t, void* result) {
        for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
          if (object->dlpi_phdr[i].p_type == PT_LOAD) {
            *static_cast<const void**>(result) =
                reinterpret_cast<const void*>(object->dlpi_addr + object->dlpi_phdr[i].p_vaddr);
            break;
          }
        }
        return 1;
      },
      &inside);
  return inside != nullptr ? ModuleContaining(inside) : nullptr;
}

}  // namespace zq::platform

namespace {

using zq::platform::MainProgramModule;
using zq::platform::ModuleContaining;

bool IsOwnName(const WCHAR* name) {
  static constexpr char kNames[2][10] = {"ntdll.dll", "ntdll"};
  for (const char* own : kNames) {
    size_t i = 0;
    for (; own[i] != '\0'; ++i) {
      WCHAR unit = name[i];
      if (unit >= u'A' && unit <= u'Z') unit = static_cast<WCHAR>(unit - u'A' + u'a');
      if (unit != static_cast<WCHAR>(own[i])) break;
    }
    if (own[i] == '\0' && name[i] == 0) return true;
  }
  return false;
}

HMODULE ModuleNamed(const WCHAR* name) {
  if (name == nullptr) return MainProgramModule();
  if (IsOwnName(name)) return ModuleContaining(reinterpret_cast<const void*>(&RtlGetVersion));
  return nullptr;
}

}  // namespace

extern "C" {

HMODULE GetModuleHandleW(const WCHAR* name) {
  HMODULE module = ModuleNamed(name);
  if (module == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
  return module;
}

// Modules are never unloaded through this layer, so there is no reference
// count to keep: every request behaves as with the unchanged-count flag.
BOOL GetModuleHandleExW(DWORD flags, const WCHAR* nameOrAddress, HMODULE* module) {
  if (module == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) != 0
                ? ModuleContaining(reinterpret_cast<const void*>(nameOrAddress))
                : ModuleNamed(nameOrAddress);
  if (*module == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  if (zq::platform::IsLibraryHandle(module)) return zq::platform::LibraryProcAddress(module, name);
  // Only a module's own base names it; anything else is refused unread.
  Dl_info info{};
  if (module == nullptr || dladdr(module, &info) == 0 || info.dli_fbase != module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Ordinals (values below 0x10000) are not offered.
  if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  const bool mainProgram = module == MainProgramModule();
  void* object = dlopen(mainProgram ? nullptr : info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (object == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The layer's own calls are found under their symbols' prefix (zq_).
  const bool ownModule = module == ModuleContaining(reinterpret_cast<const void*>(&RtlGetVersion));
  char prefixed[256];
  const int length = ownModule ? std::snprintf(prefixed, sizeof prefixed, "zq_%s", name) : 0;
  if (length < 0 || static_cast<size_t>(length) >= sizeof prefixed) {
    dlclose(object);
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* symbol = dlsym(object, ownModule ? prefixed : name);
  dlclose(object);
  // dlsym also searches the module's dependencies; a symbol of another
  // module is not this module's.
  if (symbol == nullptr || ModuleContaining(symbol) != module) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

}  // extern "C"
