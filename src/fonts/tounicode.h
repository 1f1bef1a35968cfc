// ToUnicode CMaps of Identity-H fonts, built from the glyph-to-Unicode table
// that text encoding and shaping filled: glyph id to code point, to a
// sequence of code points (ligatures), or glyph 0 to nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// An entry of the glyph-to-Unicode table that points into the sequences.
constexpr uint32_t kGlyphSequence = 0x2000000;

// The CMap text for glyphs 0 to glyphCount - 1; empty when no glyph has an
// entry. Sequences are stored as a count followed by the code points.
std::string BuildToUnicodeText(std::span<const uint32_t> table, std::span<const uint32_t> sequences,
                               uint32_t glyphCount);
