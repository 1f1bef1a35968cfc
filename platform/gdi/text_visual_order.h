// The glyphs of a text in visual order, for ExtTextOutW: items by script
// and bidi level, each shaped and placed by the script services, the items
// ordered by their levels. The caller's advances stay per character in
// reading order; a cluster takes the advances of its characters.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/affine.h"
#include "platform/gdi.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// One glyph and its origin in the baseline's frame (x along the baseline
// from the pen's start, y upwards), in logical units.
struct PlacedGlyph {
  uint32_t glyph = 0;
  DPoint origin;
};

enum class VisualOrder {
  kLeftToRight,  // nothing to reorder: the text is drawn one glyph per character
  kPlaced,       // the glyphs and the end of the pen are filled in
  kFailed,       // the last error is set
};

// The glyphs of `count` characters in the font selected into `dc`, with
// `dx` (one advance per UTF-16 unit, pairs when `pairs`) or the shaped
// advances. `rightToLeft` makes the paragraph right-to-left; otherwise the
// text is placed here only when it holds a right-to-left run.
VisualOrder PlaceInVisualOrder(HDC dc, const WCHAR* text, UINT count, const INT* dx, bool pairs, bool rightToLeft,
                               std::vector<PlacedGlyph>* glyphs, DPoint* end);

}  // namespace zq::platform

#pragma GCC visibility pop
