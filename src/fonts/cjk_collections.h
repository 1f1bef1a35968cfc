// The Unicode-to-CID tables of the four predefined CJK character
// collections (Adobe-Japan1, -GB1, -Korea1, -CNS1), each the content of the
// collection's UCS-2 CMap reduced to ranges, and the lookup over them.
#pragma once

#include <cstdint>
#include <span>

// Code points first..last map to consecutive CIDs from cid.
struct CjkRange {
  uint16_t first;
  uint16_t last;
  uint16_t cid;
};

// Sorted by code point, disjoint, all in the basic plane (src/data/cjk_*.cpp,
// generated from the published CMaps).
std::span<const CjkRange> CjkJapan1Ranges();
std::span<const CjkRange> CjkGb1Ranges();
std::span<const CjkRange> CjkKorea1Ranges();
std::span<const CjkRange> CjkCns1Ranges();

// The CID of a code point in a table; 1 (the collection's space) for a code
// point the table does not map, also for one outside the basic plane.
uint16_t LookUpCid(std::span<const CjkRange> table, uint32_t codePoint);
