#include "page/bitmap_header.h"

#include <cstring>

namespace {

template <typename T>
T Field(const uint8_t* header, uint32_t offset) {
  T value;
  std::memcpy(&value, header + offset, sizeof value);
  return value;
}

}  // namespace

uint32_t DibHeader::paletteEntries() const {
  if (bitCount > 8) return 0;
  const uint32_t all = 1u << bitCount;
  return clrUsed >= 1 && clrUsed <= all ? clrUsed : all;
}

std::optional<DibHeader> ReadDibHeader(const DibSource& source) {
  if (source.header == nullptr || source.headerSize < dib::kInfoHeaderSize) return std::nullopt;
  DibHeader h;
  h.size = Field<uint32_t>(source.header, 0);
  h.width = Field<int32_t>(source.header, 4);
  h.height = Field<int32_t>(source.header, 8);
  h.bitCount = Field<uint16_t>(source.header, 14);
  h.compression = Field<uint32_t>(source.header, 16);
  h.clrUsed = Field<uint32_t>(source.header, 32);
  if (h.compression == dib::kBitFields && source.headerSize >= dib::kMasksEnd) {
    for (uint32_t i = 0; i < 3; ++i) h.masks[i] = Field<uint32_t>(source.header, dib::kInfoHeaderSize + 4 * i);
  }
  return h;
}

bool IsUsableDib(const DibSource& source) {
  const std::optional<DibHeader> read = ReadDibHeader(source);
  if (!read || source.bits == nullptr) return false;
  const DibHeader& h = *read;
  if (h.size < dib::kInfoHeaderSize || h.size > source.headerSize) return false;
  if (h.width < 1 || h.height == 0) return false;
  switch (h.bitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
  }
  if (h.compression == dib::kBitFields) {
    if (h.bitCount != 16 && h.bitCount != 32) return false;
    if (source.headerSize < dib::kMasksEnd) return false;
  } else if (h.compression != dib::kRgb) {
    return false;
  }
  // The colour table starts after the header's own size.
  if (uint64_t{h.size} + uint64_t{h.paletteEntries()} * 4 > source.headerSize) return false;
  const uint64_t rows = h.rows();
  if (uint64_t(h.width) * rows > dib::kMaxPixels) return false;
  return h.stride() * rows <= source.bitsSize;
}
