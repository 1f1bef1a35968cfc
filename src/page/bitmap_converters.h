// Converters from the pixel rows of a device-independent bitmap to the
// sample layouts of PDF image streams: 8-bit colour triples, or one byte a
// pixel (an index or a gray value) for soft masks. Each refuses what it
// does not convert (false, the output left as it was) and answers false
// when the output cannot be allocated; nothing is thrown.
#pragma once

#include <cstdint>

#include "page/bitmap_header.h"
#include "support/byte_buffer.h"

namespace convert {
constexpr uint32_t kTightRows = 0x2;   // rows of width × 3 (or width) bytes, else padded to 4
constexpr uint32_t kRgbOrder = 0x4;    // red, green, blue; else blue, green, red
constexpr uint32_t kTopDown = 0x8;     // a bottom-up source is written top row first
constexpr uint32_t kInvert = 0x10;     // every colour byte becomes 255 minus itself
constexpr uint32_t kPaletteGray = 0x20;  // 8-bit output: the entry's first byte, not the index

constexpr uint32_t kImage = kTightRows | kRgbOrder | kTopDown;
constexpr uint32_t kSoftMask = kImage | kPaletteGray;
}  // namespace convert

bool ConvertDib1To24(ByteBuffer& out, const DibSource& source, uint32_t options);
bool ConvertDib1To8(ByteBuffer& out, const DibSource& source, uint32_t options);
bool ConvertDib4To24(ByteBuffer& out, const DibSource& source, uint32_t options);
bool ConvertDib4To8(ByteBuffer& out, const DibSource& source, uint32_t options);
bool ConvertDib8To24(ByteBuffer& out, const DibSource& source, uint32_t options);
bool ConvertDib16To24(ByteBuffer& out, const DibSource& source, uint32_t options);
bool ConvertDib32To24(ByteBuffer& out, const DibSource& source, uint32_t options);

// The rows as they stand, top row first and packed to (bitCount × width + 7)
// / 8 bytes; 24-bit pixels turned from blue, green, red into red, green,
// blue. For images that keep their depth (palette images and 24 bits).
bool PackDibRows(ByteBuffer& out, const DibSource& source);
