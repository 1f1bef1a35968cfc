// Kashida justification: a right-to-left cluster whose metafile advance
// exceeds what its glyphs were placed with by at least one kashida, between
// two Arabic clusters, is widened with kashida glyphs inserted before its
// first glyph record.
#pragma once

#include <cstdint>

#include "fonts/complex_shaping.h"

class PdfFont;
class TextShaper;

struct KashidaContext {
  PdfFont& font;
  TextShaper& shaper;
};

// The joining class of a cluster from its first character (kept in it).
uint32_t JoiningClass(const TextShaper& shaper, ShapingCluster& cluster);

// Inserts the kashidas of `cluster` (whose glyph records end the shaper's
// records) and spends the filled width on its own glyphs; the number of
// records inserted.
uint32_t FillWithKashidas(KashidaContext& context, ShapingCluster& left, ShapingCluster& cluster);
