// Private heaps. Nothing is allocated from them here: a heap is a checked
// handle whose existence tells its creator that setup succeeded.
#include "kernel/handle_registry.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

using zq::platform::HandleKind;
using zq::platform::HandleRegistry;

struct Heap {};

HandleRegistry<Heap>& Heaps() {
  static auto* heaps = new HandleRegistry<Heap>(HandleKind::Heap);
  return *heaps;
}

// A value of the heap kind that the counter never makes (serial 0).
const HANDLE kProcessHeap = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(HandleKind::Heap));

}  // namespace

extern "C" {

HANDLE HeapCreate(DWORD /*options*/, SIZE_T initialSize, SIZE_T maximumSize) {
  if (maximumSize != 0 && initialSize > maximumSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (ZqTestShouldFail("HeapCreate")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto& heaps = Heaps();
  try {
    auto lock = heaps.Acquire();
    return reinterpret_cast<HANDLE>(heaps.Add(lock, Heap{}));
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

BOOL HeapDestroy(HANDLE heap) {
  auto& heaps = Heaps();
  auto lock = heaps.Acquire();
  // The process heap is not in the registry, so it is refused too.
  if (!heaps.Erase(lock, reinterpret_cast<uintptr_t>(heap))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE GetProcessHeap(void) { return kProcessHeap; }

}  // extern "C"
