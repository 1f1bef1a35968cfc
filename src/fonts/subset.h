// Subsetting of TrueType programs: the composite closure over the used
// glyphs and the reduced sfnt that keeps only the tables a PDF reader needs
// and only the outlines of the used glyphs, glyph ids unchanged. The core
// works on table reads of any source, so that it runs over GDI fonts and
// over plain bytes alike.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "fonts/font_tags.h"

// Reads `size` bytes of the table `tag` (GetFontData's tag) from `offset`
// into `out`; false when fewer came.
using FontTableReader = std::function<bool(uint32_t tag, uint32_t offset, uint8_t* out, uint32_t size)>;

struct SubsetSource {
  const uint32_t* tableSizes = nullptr;  // indexed by FontTable, 0 when absent
  uint32_t numGlyphs = 0;
  bool longLoca = false;  // indexToLocFormat 1
  FontTableReader read;
};

// An entry of the glyph-to-Unicode table of a glyph used without a known
// code point.
constexpr uint32_t kGlyphUsedWithoutCode = 0x1000000;

// Marks the components of used composite glyphs as used (entries that are
// not 0 are used; the table is grown to the glyph count). Nothing outside
// loca and glyf is read; a glyph that leaves glyf ends the closure.
void CloseCompositeGlyphs(std::span<const uint8_t> loca, std::span<const uint8_t> glyf, uint32_t numGlyphs,
                          bool longLoca, std::vector<uint32_t>& used);

// The subset's size; with `out` it zeroes `capacity` bytes and writes the
// subset there. 0 when a needed table is missing, a read falls short, or
// the subset would not fit the capacity.
uint32_t BuildSubsetSfnt(const SubsetSource& source, std::span<const uint32_t> used, uint8_t* out, uint64_t capacity);
