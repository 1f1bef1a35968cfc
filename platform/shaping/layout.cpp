// Visual order of runs from their embedding levels: from the highest level
// down to the lowest odd one, every maximal sequence of runs at that level
// or above is reversed.
#include <algorithm>
#include <new>
#include <numeric>
#include <vector>

#include "platform/shaping.h"

extern "C" HRESULT ScriptLayout(int runs, const BYTE* levels, int* visualToLogical, int* logicalToVisual) {
  if (runs < 0 || (runs > 0 && levels == nullptr)) return E_INVALIDARG;
  if (runs == 0) return S_OK;
  try {
    std::vector<int> order(static_cast<size_t>(runs));
    std::iota(order.begin(), order.end(), 0);
    const BYTE highest = *std::max_element(levels, levels + runs);
    BYTE lowestOdd = 0xFF;
    for (int i = 0; i < runs; ++i) {
      if (levels[i] & 1) lowestOdd = std::min(lowestOdd, levels[i]);
    }
    if (lowestOdd != 0xFF) {
      for (int level = highest; level >= lowestOdd; --level) {
        int i = 0;
        while (i < runs) {
          if (levels[order[static_cast<size_t>(i)]] < level) {
            ++i;
            continue;
          }
          int end = i;
          while (end < runs && levels[order[static_cast<size_t>(end)]] >= level) ++end;
          std::reverse(order.begin() + i, order.begin() + end);
          i = end;
        }
      }
    }
    for (int v = 0; v < runs; ++v) {
      const int logical = order[static_cast<size_t>(v)];
      if (visualToLogical != nullptr) visualToLogical[v] = logical;
      if (logicalToVisual != nullptr) logicalToVisual[logical] = v;
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
