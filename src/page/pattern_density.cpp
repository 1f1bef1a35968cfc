// The opacity of a 1-bit DIB pattern brush: the share of its pixels that
// are not set. The host draws translucent fills as a pattern of dots.
#include "page/pattern_density.h"

#include <bit>

#include "page/emf_record.h"

namespace {

constexpr uint32_t kOffBmi = 16;
constexpr uint32_t kOffBits = 24;
constexpr uint32_t kCbBits = 28;
constexpr uint32_t kHeaderSize = 40;
constexpr uint32_t kWidth = 4;
constexpr uint32_t kHeight = 8;
constexpr uint32_t kBitCount = 14;

}  // namespace

std::optional<int16_t> PatternDensity(const EmfRecord& record) {
  if (!record.Holds(kOffBmi, 4) || !record.Holds(kCbBits, 4)) return std::nullopt;
  const uint32_t header = record.U32(kOffBmi);
  if (!record.Holds(header, kHeaderSize)) return std::nullopt;
  if (record.U16(header + kBitCount) != 1) return 0;
  const int64_t width = record.I32(header + kWidth);
  const int32_t signedHeight = record.I32(header + kHeight);
  const int64_t height = signedHeight < 0 ? -int64_t{signedHeight} : int64_t{signedHeight};
  // A pattern without pixels has no density to measure (and would divide
  // by zero).
  if (width <= 0 || height == 0) return 0;

  const uint32_t bits = record.U32(kOffBits);
  const uint32_t length = record.U32(kCbBits);
  if (!record.Holds(bits, length)) return std::nullopt;
  const uint8_t* data = record.bytes() + bits;

  // Rows of `width` pixels in 32-bit aligned rows, as far as the bits go.
  const uint64_t stride = static_cast<uint64_t>((width + 31) / 32) * 4;
  const uint64_t fullBytes = static_cast<uint64_t>(width / 8);
  const uint32_t restBits = static_cast<uint32_t>(width % 8);
  const auto restMask = static_cast<uint8_t>(0xFF00u >> restBits);
  uint64_t set = 0;
  for (uint64_t row = 0; row < static_cast<uint64_t>(height) && (row + 1) * stride <= length; ++row) {
    const uint8_t* line = data + row * stride;
    for (uint64_t i = 0; i < fullBytes; ++i) set += static_cast<uint64_t>(std::popcount(line[i]));
    if (restBits != 0) set += static_cast<uint64_t>(std::popcount(static_cast<uint8_t>(line[fullBytes] & restMask)));
  }
  const double density =
      256.0 - static_cast<double>(set) / (static_cast<double>(width) * static_cast<double>(height)) * 256.0;
  return static_cast<int16_t>(density > 255.0 ? 255 : static_cast<int>(density));
}
