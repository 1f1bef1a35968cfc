#include "fonts/sfnt_checksum.h"

uint32_t SumWords32(const uint8_t* bytes, uint64_t length) {
  uint32_t sum = 0;
  uint64_t i = 0;
  for (; i + 4 <= length; i += 4) {
    sum += static_cast<uint32_t>(bytes[i]) << 24 | static_cast<uint32_t>(bytes[i + 1]) << 16 |
           static_cast<uint32_t>(bytes[i + 2]) << 8 | bytes[i + 3];
  }
  uint32_t last = 0;
  for (int shift = 24; i < length; ++i, shift -= 8) last |= static_cast<uint32_t>(bytes[i]) << shift;
  return sum + last;
}
