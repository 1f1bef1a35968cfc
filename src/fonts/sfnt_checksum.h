// The OpenType table checksum: the sum modulo 2^32 of the big-endian 32-bit
// words of the bytes, the last word padded with zeros. Only `length` bytes
// are read.
#pragma once

#include <cstdint>

uint32_t SumWords32(const uint8_t* bytes, uint64_t length);

// The value that makes a whole font sum to it, through head.checkSumAdjustment.
constexpr uint32_t kSfntChecksumMagic = 0xB1B0AFBA;
