/*
 * Records the module handle and the system version on attach and clears them, together with the
 * private heap, on detach. DllMain picks the step by its reason code; until an attach has run, the
 * getters return null and 0.
 */
#include "api/module_state.h"

#include <cstring>

#include "platform/kernel.h"
#include "support/heap.h"

namespace {

HMODULE g_module = nullptr;
uint32_t g_osVersion = 0;

constexpr DWORD kProcessDetach = 0;
constexpr DWORD kProcessAttach = 1;

void ClearProcessValues() {
  DestroyPrivateHeap();
  g_module = nullptr;
  g_osVersion = 0;
}

}  // namespace

bool OnProcessAttach(HMODULE module) {
  // Values can remain from an earlier attach, for instance one whose heap creation failed after
  // the handle was stored.
  if (g_module != nullptr || IsPrivateHeapRecorded()) ClearProcessValues();
  g_module = module;
  SetLastError(0);
  if (!CreatePrivateHeap(1)) return false;

  HMODULE system = GetModuleHandleW(u"ntdll.dll");
  auto getVersion =
      system ? reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(system, "RtlGetVersion")) : nullptr;
  if (getVersion != nullptr) {
    RTL_OSVERSIONINFOW info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    // Version 6.1 becomes 0x00060001. A failed query leaves 0 and does not fail the attach.
    if (getVersion(&info) == 0) g_osVersion = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
  }
  return true;
}

void OnProcessDetach() { ClearProcessValues(); }

BOOL DllMain(HMODULE module, DWORD reason) {
  if (reason == kProcessAttach) return OnProcessAttach(module) ? TRUE : FALSE;
  if (reason == kProcessDetach) OnProcessDetach();
  return TRUE;
}

HMODULE ModuleHandle() { return g_module; }
uint32_t OsVersion() { return g_osVersion; }
