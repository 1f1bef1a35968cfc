// The colour of a DIB pattern brush, in pictures and on the page. A 1-bit
// pattern is the host's dots for a translucent fill and keeps its opacity
// reading; a pattern of colours (a texture of a drawing program or an
// office suite) is not drawn as a tiling, so it paints in the mean colour
// of its pixels. Both are read once, when the brush is filed or first
// selected, so that selecting a large pattern again costs nothing.
#pragma once

#include <cstdint>
#include <optional>

class EmfRecord;

// How the fills under a DIB pattern brush paint.
struct PatternPaint {
  // Not 1 bit deep (or its header lies outside the record): it paints
  // opaque, in meanColour when that can be read.
  bool colours = false;
  // PatternDensity's reading (0 for a pattern of colours); empty when the
  // bitmap does not lie inside the record.
  std::optional<int16_t> density;
  // Of a pattern of colours, PatternMeanColour's.
  std::optional<uint32_t> meanColour;
};

// The reading of an EMR_CREATEDIBPATTERNBRUSHPT record.
PatternPaint ReadPatternPaint(const EmfRecord& record);

// The record's bitmap is 1 bit deep (its header lies inside the record).
bool IsMonoPattern(const EmfRecord& record);
// The mean colour (a COLORREF) of the pixels of an EMR_CREATEDIBPATTERNBRUSHPT
// bitmap, over a grid of at most 64 x 64 of them, so that a large pattern
// costs no more than a small one. Empty when the bitmap is not one
// the converters take, or its colours are palette indexes (DIB_PAL_COLORS)
// of a palette the picture does not keep.
std::optional<uint32_t> PatternMeanColour(const EmfRecord& record);
