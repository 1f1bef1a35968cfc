// The process-wide private heap. The filter allocates nothing from it: its
// recorded handle is the sign that the library is attached.
#pragma once

#include <cstddef>

bool CreatePrivateHeap(size_t initialSize);
void DestroyPrivateHeap();
bool IsPrivateHeapRecorded();
