#include "support/heap.h"

#include "platform/kernel.h"

namespace {

// Written only at library attach and detach.
HANDLE gHeap = nullptr;
bool gHeapOwned = false;

}  // namespace

bool CreatePrivateHeap(size_t initialSize) {
  if (gHeap != nullptr) return true;
  HANDLE heap = HeapCreate(0, initialSize, 0);
  if (heap != nullptr) {
    gHeap = heap;
    gHeapOwned = true;
  } else {
    // The process heap still marks the library as attached.
    gHeap = GetProcessHeap();
    gHeapOwned = false;
  }
  return gHeap != nullptr;
}

void DestroyPrivateHeap() {
  if (gHeap != nullptr && gHeapOwned) HeapDestroy(gHeap);
  gHeap = nullptr;
  gHeapOwned = false;
}

bool IsPrivateHeapRecorded() { return gHeap != nullptr; }
