#include "page/pattern_colours.h"

#include <algorithm>
#include <cstring>

#include "page/bitmap_header.h"
#include "page/emf_record.h"
#include "page/pattern_density.h"

namespace {

// Of EMR_CREATEDIBPATTERNBRUSHPT.
constexpr uint32_t kUsage = 12;
constexpr uint32_t kOffBmi = 16;  // then cbBmi, offBits, cbBits
constexpr uint32_t kDibPalColours = 1;
constexpr uint32_t kBitCount = 14;  // of the header
constexpr uint64_t kGrid = 64;      // samples along each side at most

struct Sum {
  uint64_t red = 0;
  uint64_t green = 0;
  uint64_t blue = 0;
};

// A masked channel scaled to 0..255 (a mask below 2 divides by 1).
uint64_t Channel(uint32_t pixel, uint32_t mask) {
  const uint64_t divisor = mask < 2 ? 1 : mask;
  return (255 * uint64_t{pixel & mask} + divisor / 2) / divisor;
}

void AddPixel(const DibSource& source, const DibHeader& h, const uint8_t* row, uint64_t x, Sum& sum) {
  if (h.bitCount <= 8) {
    const uint64_t bit = x * h.bitCount;
    const uint32_t index = (row[bit / 8] >> (8 - h.bitCount - bit % 8)) & ((1u << h.bitCount) - 1);
    // Indexes beyond the entries read are black, as in the converters.
    if (index >= h.paletteEntries()) return;
    const uint8_t* entry = source.header + h.size + 4 * index;
    sum.blue += entry[0];
    sum.green += entry[1];
    sum.red += entry[2];
    return;
  }
  if (h.bitCount == 24) {
    const uint8_t* p = row + 3 * x;
    sum.blue += p[0];
    sum.green += p[1];
    sum.red += p[2];
    return;
  }
  const bool wide = h.bitCount == 32;
  uint32_t masks[3] = {wide ? 0xFF0000u : 0x7C00u, wide ? 0x00FF00u : 0x03E0u, wide ? 0x0000FFu : 0x001Fu};
  if (h.compression == dib::kBitFields) std::memcpy(masks, h.masks, sizeof masks);
  uint32_t pixel = 0;
  std::memcpy(&pixel, row + x * (h.bitCount / 8), h.bitCount / 8);  // little-endian words
  sum.red += Channel(pixel, masks[0]);
  sum.green += Channel(pixel, masks[1]);
  sum.blue += Channel(pixel, masks[2]);
}

// The sample positions along a side of `length` pixels: the middles of at
// most kGrid equal parts.
uint64_t Samples(uint64_t length) { return std::min(length, kGrid); }
uint64_t Position(uint64_t i, uint64_t samples, uint64_t length) { return (2 * i + 1) * length / (2 * samples); }

}  // namespace

bool IsMonoPattern(const EmfRecord& record) {
  if (!record.Holds(kOffBmi, 4)) return false;
  const uint64_t header = record.U32(kOffBmi);
  return record.Holds(header, dib::kInfoHeaderSize) && record.U16(static_cast<uint32_t>(header) + kBitCount) == 1;
}

std::optional<uint32_t> PatternMeanColour(const EmfRecord& record) {
  if (!record.Holds(kOffBmi, 16)) return std::nullopt;
  const uint64_t offBmi = record.U32(kOffBmi);
  const uint64_t cbBmi = record.U32(kOffBmi + 4);
  const uint64_t offBits = record.U32(kOffBmi + 8);
  const uint64_t cbBits = record.U32(kOffBmi + 12);
  if (!record.Holds(offBmi, cbBmi) || !record.Holds(offBits, cbBits)) return std::nullopt;
  const DibSource source{record.bytes() + offBmi, static_cast<uint32_t>(cbBmi), record.bytes() + offBits, cbBits};
  if (!IsUsableDib(source)) return std::nullopt;
  const DibHeader h = *ReadDibHeader(source);
  if (h.bitCount <= 8 && record.U32(kUsage) == kDibPalColours) return std::nullopt;

  const auto width = static_cast<uint64_t>(h.width);
  const uint64_t rows = h.rows();
  const uint64_t across = Samples(width);
  const uint64_t down = Samples(rows);
  Sum sum;
  // Every row read lies inside the bits (IsUsableDib); the order of the
  // rows does not change a mean.
  for (uint64_t j = 0; j < down; ++j) {
    const uint8_t* row = source.bits + Position(j, down, rows) * h.stride();
    for (uint64_t i = 0; i < across; ++i) AddPixel(source, h, row, Position(i, across, width), sum);
  }
  const uint64_t count = across * down;
  const auto mean = [count](uint64_t total) { return static_cast<uint32_t>((total + count / 2) / count); };
  return mean(sum.red) | mean(sum.green) << 8 | mean(sum.blue) << 16;
}

PatternPaint ReadPatternPaint(const EmfRecord& record) {
  PatternPaint paint;
  paint.colours = !IsMonoPattern(record);
  paint.density = PatternDensity(record);
  if (paint.colours) paint.meanColour = PatternMeanColour(record);
  return paint;
}
