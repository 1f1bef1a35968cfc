// What complex-script shaping keeps between runs: the script items of the
// text, the glyphs, cluster maps and positions of every item, the clusters
// formed from them, and per item its bidi level, visual order and ABC
// widths. Held by the text shaper; storage grows and is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shaping.h"

// One cluster: characters and glyphs that belong together (ten 32-bit fields).
struct ShapingCluster {
  static constexpr uint32_t kArabic = 0x1;
  static constexpr uint32_t kHebrew = 0x2;
  static constexpr uint32_t kOther = 0x4;

  uint32_t chars = 0;
  uint32_t glyphs = 0;
  uint32_t firstChar = 0;   // index into the text
  uint32_t firstGlyph = 0;  // index into the item's glyphs
  uint32_t mapFirst = 0;    // the first glyph as the cluster map gave it
  int32_t advance = 0;      // the characters' metafile advances, logical units
  int32_t advance1000 = 0;  // the same in thousandths of an em
  int32_t placed = 0;       // the placed advances of its glyphs
  uint32_t firstRecord = 0; // index of its first glyph record
  uint32_t joining = 0;     // kArabic, kHebrew, kOther; 0 not yet known
};
static_assert(sizeof(ShapingCluster) == 40);

struct ComplexShapingBuffers {
  std::vector<SCRIPT_ITEM> items;
  uint32_t firstItemRoom = 0;  // the item room of the first reservation
  std::vector<ShapingCluster> clusters;
  // Per item.
  std::vector<uint32_t> itemGlyphs;      // glyph count
  std::vector<uint32_t> itemGlyphStart;  // first glyph in the buffers below
  std::vector<BYTE> levels;
  std::vector<int> visualOrder;  // visual position -> logical item
  std::vector<ABC> abc;
  // Glyph buffers of all items, item after item; the cluster map per character.
  std::vector<WORD> glyphIds;
  std::vector<SCRIPT_VISATTR> attributes;
  std::vector<int> advances;
  std::vector<GOFFSET> offsets;
  std::vector<WORD> clusterMap;
};

// The GDI character set of a right-to-left UTF-16 unit (177 Hebrew, 178
// Arabic), 0 for any other unit.
uint8_t GetRtlCharset(char16_t unit);

// A cluster map can be trusted when every value points into the item's
// glyphs and the values never go back against the reading order
// (non-decreasing left-to-right, non-increasing right-to-left).
bool IsClusterMapUsable(const WORD* map, uint32_t chars, uint32_t glyphs, bool rightToLeft);

// More kashidas than this in one cluster are not inserted: a widened run is
// filled, a hostile advance does not make millions of glyph records.
constexpr int32_t kMaxKashidasPerCluster = 256;
