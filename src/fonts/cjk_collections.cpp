// Binary search over the range tables of the CJK collections.
#include "fonts/cjk_collections.h"

#include <algorithm>

uint16_t LookUpCid(std::span<const CjkRange> table, uint32_t codePoint) {
  if (table.empty() || codePoint < table.front().first || codePoint > table.back().last) return 1;
  // The first range that ends at or after the code point.
  const auto at = std::lower_bound(table.begin(), table.end(), codePoint,
                                   [](const CjkRange& range, uint32_t c) { return range.last < c; });
  if (at == table.end() || codePoint < at->first) return 1;
  return static_cast<uint16_t>(at->cid + (codePoint - at->first));
}
