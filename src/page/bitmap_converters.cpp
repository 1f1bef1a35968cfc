#include "page/bitmap_converters.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

struct Colour {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
};

// What one conversion reads and writes.
struct Layout {
  DibHeader header;
  uint64_t rows = 0;
  uint64_t sourceStride = 0;
  uint64_t outputRow = 0;
};

std::optional<Layout> Accept(const DibSource& source, uint16_t depth, bool bitFieldsAllowed, uint32_t bytesOut,
                             uint32_t options) {
  if (!IsUsableDib(source)) return std::nullopt;
  const DibHeader h = *ReadDibHeader(source);
  if (h.bitCount != depth) return std::nullopt;
  if (h.compression != dib::kRgb && !(bitFieldsAllowed && h.compression == dib::kBitFields)) return std::nullopt;
  Layout layout{h, h.rows(), h.stride(), uint64_t(h.width) * bytesOut};
  if (!(options & convert::kTightRows)) layout.outputRow = (layout.outputRow + 3) / 4 * 4;
  return layout;
}

// The source row that becomes output row `row`.
const uint8_t* SourceRow(const DibSource& source, const Layout& layout, uint64_t row, uint32_t options) {
  const bool flip = (options & convert::kTopDown) && layout.header.height > 0;
  return source.bits + (flip ? layout.rows - 1 - row : row) * layout.sourceStride;
}

void Put(uint8_t* at, const Colour& colour, uint32_t options) {
  Colour c = colour;
  if (options & convert::kInvert) {
    c.blue = static_cast<uint8_t>(255 - c.blue);
    c.green = static_cast<uint8_t>(255 - c.green);
    c.red = static_cast<uint8_t>(255 - c.red);
  }
  if (options & convert::kRgbOrder) {
    at[0] = c.red;
    at[1] = c.green;
    at[2] = c.blue;
  } else {
    at[0] = c.blue;
    at[1] = c.green;
    at[2] = c.red;
  }
}

// Sizes the output; false when it cannot be allocated.
uint8_t* Prepare(ByteBuffer& out, const Layout& layout) {
  try {
    // Padding bytes of unpadded rows stay zero.
    return out.Reserve(layout.rows * layout.outputRow, ByteBuffer::kDiscard | ByteBuffer::kZero);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

uint32_t Index(const uint8_t* row, uint64_t x, uint16_t depth) {
  switch (depth) {
    case 1: return row[x / 8] >> (7 - x % 8) & 1;
    case 4: return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
    default: return row[x];
  }
}

bool ConvertPalette(ByteBuffer& out, const DibSource& source, uint32_t options, uint16_t depth, bool toGray) {
  const auto layout = Accept(source, depth, false, toGray ? 1 : 3, options);
  if (!layout) return false;
  // Indexes beyond the entries read give black; inversion only touches
  // the entries read.
  Colour palette[256] = {};
  const uint32_t entries = layout->header.paletteEntries();
  const uint8_t* table = source.header + layout->header.size;
  for (uint32_t i = 0; i < entries; ++i) {
    palette[i] = {table[4 * i], table[4 * i + 1], table[4 * i + 2]};
    if (options & convert::kInvert) {
      palette[i] = {static_cast<uint8_t>(255 - palette[i].blue), static_cast<uint8_t>(255 - palette[i].green),
                    static_cast<uint8_t>(255 - palette[i].red)};
    }
  }
  uint8_t* output = Prepare(out, *layout);
  if (output == nullptr) return false;
  const uint32_t colourOptions = options & ~convert::kInvert;  // already applied to the palette
  const auto width = static_cast<uint64_t>(layout->header.width);
  for (uint64_t row = 0; row < layout->rows; ++row) {
    const uint8_t* in = SourceRow(source, *layout, row, options);
    uint8_t* at = output + row * layout->outputRow;
    for (uint64_t x = 0; x < width; ++x) {
      const uint32_t index = Index(in, x, depth);
      if (!toGray) {
        Put(at + 3 * x, palette[index], colourOptions);
      } else {
        at[x] = (options & convert::kPaletteGray) ? palette[index].blue : static_cast<uint8_t>(index);
      }
    }
  }
  return true;
}

// MulDiv(255, value, mask), rounded to the nearest; a mask below 2 divides by 1.
uint8_t Component(uint32_t pixel, uint32_t mask) {
  const uint64_t divisor = mask < 2 ? 1 : mask;
  const uint64_t value = pixel & mask;
  return static_cast<uint8_t>((255 * value + divisor / 2) / divisor);
}

bool ConvertMasked(ByteBuffer& out, const DibSource& source, uint32_t options, uint16_t depth) {
  const auto layout = Accept(source, depth, true, 3, options);
  if (!layout) return false;
  const DibHeader& h = layout->header;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  const bool bitFields = h.compression == dib::kBitFields;
  if (bitFields) std::memcpy(masks, h.masks, sizeof masks);
  // 32 bits in the plain layout copy their bytes.
  const bool copy = depth == 32 && (!bitFields || (masks[0] == 0xFF0000 && masks[1] == 0x00FF00 && masks[2] == 0x0000FF));
  uint8_t* output = Prepare(out, *layout);
  if (output == nullptr) return false;
  const uint32_t bytesIn = depth / 8;
  const auto width = static_cast<uint64_t>(h.width);
  for (uint64_t row = 0; row < layout->rows; ++row) {
    const uint8_t* in = SourceRow(source, *layout, row, options);
    uint8_t* at = output + row * layout->outputRow;
    for (uint64_t x = 0; x < width; ++x) {
      const uint8_t* p = in + x * bytesIn;
      Colour c;
      if (copy) {
        c = {p[0], p[1], p[2]};
      } else {
        uint32_t pixel = 0;
        std::memcpy(&pixel, p, bytesIn);  // little-endian words
        c = {Component(pixel, masks[2]), Component(pixel, masks[1]), Component(pixel, masks[0])};
      }
      Put(at + 3 * x, c, options);
    }
  }
  return true;
}

}  // namespace

bool ConvertDib1To24(ByteBuffer& out, const DibSource& s, uint32_t o) { return ConvertPalette(out, s, o, 1, false); }
bool ConvertDib1To8(ByteBuffer& out, const DibSource& s, uint32_t o) { return ConvertPalette(out, s, o, 1, true); }
bool ConvertDib4To24(ByteBuffer& out, const DibSource& s, uint32_t o) { return ConvertPalette(out, s, o, 4, false); }
bool ConvertDib4To8(ByteBuffer& out, const DibSource& s, uint32_t o) { return ConvertPalette(out, s, o, 4, true); }
bool ConvertDib8To24(ByteBuffer& out, const DibSource& s, uint32_t o) { return ConvertPalette(out, s, o, 8, false); }
bool ConvertDib16To24(ByteBuffer& out, const DibSource& s, uint32_t o) { return ConvertMasked(out, s, o, 16); }
bool ConvertDib32To24(ByteBuffer& out, const DibSource& s, uint32_t o) { return ConvertMasked(out, s, o, 32); }

bool PackDibRows(ByteBuffer& out, const DibSource& source) {
  if (!IsUsableDib(source)) return false;
  const DibHeader h = *ReadDibHeader(source);
  if (h.compression != dib::kRgb || h.bitCount > 24 || h.bitCount == 16) return false;
  Layout layout{h, h.rows(), h.stride(), (uint64_t(h.width) * h.bitCount + 7) / 8};
  uint8_t* output = Prepare(out, layout);
  if (output == nullptr) return false;
  for (uint64_t row = 0; row < layout.rows; ++row) {
    uint8_t* at = output + row * layout.outputRow;
    std::memcpy(at, SourceRow(source, layout, row, convert::kTopDown), layout.outputRow);
    if (h.bitCount == 24) {
      for (uint64_t x = 0; x + 2 < layout.outputRow; x += 3) std::swap(at[x], at[x + 2]);
    }
  }
  return true;
}
