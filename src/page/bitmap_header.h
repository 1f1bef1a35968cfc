// A device-independent bitmap as a metafile record carries it: the
// BITMAPINFOHEADER with its colour table (the header block) and the pixel
// rows, each with the size the record declares. Nothing reads a bitmap
// before IsUsableDib has found every part it will read inside those sizes.
#pragma once

#include <cstdint>
#include <optional>

namespace dib {
constexpr uint32_t kRgb = 0;  // biCompression values
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kInfoHeaderSize = 40;
// The three colour masks of BI_BITFIELDS follow the 40-byte header fields.
constexpr uint32_t kMasksEnd = 52;
// No page bitmap is larger; more is refused rather than expanded (a 1-bit
// bitmap grows 24 times when converted).
constexpr uint64_t kMaxPixels = uint64_t{64} * 1024 * 1024;
}  // namespace dib

struct DibSource {
  const uint8_t* header = nullptr;
  uint32_t headerSize = 0;  // header plus colour table (cbBmiSrc)
  const uint8_t* bits = nullptr;
  uint64_t bitsSize = 0;  // cbBitsSrc
};

// The BITMAPINFOHEADER fields the filter reads.
struct DibHeader {
  uint32_t size = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint32_t masks[3] = {0, 0, 0};  // red, green, blue; BI_BITFIELDS only

  uint64_t rows() const { return height < 0 ? 0 - static_cast<uint64_t>(int64_t{height}) : uint64_t(height); }
  // Source rows are padded to 32 bits.
  uint64_t stride() const { return (uint64_t(width) * bitCount + 31) / 32 * 4; }
  // The colour-table entries a palette bitmap uses: biClrUsed when it is
  // 1 to 2^bitCount, else all 2^bitCount; 0 above 8 bits.
  uint32_t paletteEntries() const;
};

// The header's fields; empty when the block cannot hold the 40-byte header.
std::optional<DibHeader> ReadDibHeader(const DibSource& source);

// The header is one the filter converts (width at least 1, height not 0,
// depth 1, 4, 8, 16, 24 or 32, BI_RGB or BI_BITFIELDS at 16 and 32 bits),
// and every byte a converter reads lies inside the declared sizes: biSize
// inside the header block, the colour table and the masks inside it, rows
// times stride inside the bits; at most kMaxPixels pixels.
bool IsUsableDib(const DibSource& source);
