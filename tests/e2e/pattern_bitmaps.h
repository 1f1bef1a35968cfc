// The DIB pattern brushes the brush tests select, in pictures and on the
// page: a 1-bit pattern of dots and two patterns of colours of known means.
#pragma once

#include <cstdint>

#include "host/emf_builder.h"

namespace pattern_test {

using zq::host::Bytes;
using zq::host::MakeDib;

// The bits of an 8 × 8 pattern of 1 bit with half its pixels set: an
// opacity of 128.
inline Bytes HalfPattern() {
  Bytes half;
  for (int row = 0; row < 8; ++row) half.insert(half.end(), {static_cast<uint8_t>(row % 2 ? 0xAA : 0x55), 0, 0, 0});
  return half;
}

// An 8 × 8 pattern of 8 bits, its pixels alternating between the two
// entries of the palette: red and blue, whose mean is (128, 0, 128).
inline zq::host::Dib RedBluePattern() {
  const uint32_t palette[] = {0x0000FF, 0xFF0000};
  Bytes bits;
  for (int row = 0; row < 8; ++row)
    for (int x = 0; x < 8; ++x) bits.push_back(static_cast<uint8_t>((x + row) % 2));
  return MakeDib(8, 8, 8, palette, bits);
}

// 2 × 2 pixels of 24 bits, green and white across: a mean of (128, 255, 128).
inline zq::host::Dib GreenWhitePattern() {
  const Bytes bits = {0, 255, 0, 255, 255, 255, 0, 0, 255, 255, 255, 0, 255, 0, 0, 0};
  return MakeDib(2, 2, 24, {}, bits);
}

}  // namespace pattern_test
