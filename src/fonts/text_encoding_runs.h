// Text-run encoding: the encoding kinds of a font, and the single-byte
// mappings that decide whether a run can be shown in a simple font.
#pragma once

#include <cstdint>

namespace EncodingKind {
constexpr int32_t kSingleByte = 0;  // the low byte, through the font's own 256 widths
constexpr int32_t kWinAnsi = 1;
constexpr int32_t kNotSingleByte = 2;  // only while a run is decided
constexpr int32_t kJapan1 = 3;
constexpr int32_t kGb1 = 4;
constexpr int32_t kKorea1 = 5;
constexpr int32_t kCns1 = 6;
constexpr int32_t kIdentity = 7;
}  // namespace EncodingKind

// The Windows-1252 byte of a unit: 0 to 255 stand for themselves, the 27
// characters of 0x80..0x9F for their bytes; 0 when there is none.
uint8_t UnicodeToWinAnsi(uint32_t unit);
// The byte of a unit in a code page (symbol-font area U+F000..F0FF as its
// low byte); 0 when the page has no single byte that maps back to it.
uint8_t UnicodeToCodePageChar(char16_t unit, uint32_t codePage);

// How many kashida glyphs fill `extra` thousandths of an em: whole kashidas
// and a narrowed last one for a rest above 9; none for a kashida without a
// width.
struct KashidaFill {
  int32_t count = 0;
  int32_t rest = 0;  // the narrowed last one's width, 0 when none
};
KashidaFill CountKashidas(int32_t extra, int32_t kashidaWidth);
