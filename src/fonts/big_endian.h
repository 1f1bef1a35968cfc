// Big-endian fields of font tables, read with bounds: a field that does not
// lie wholly inside the bytes reads as 0.
#pragma once

#include <cstdint>
#include <span>

inline uint16_t ReadBe16(std::span<const uint8_t> bytes, uint64_t at) {
  if (at > bytes.size() || bytes.size() - at < 2) return 0;
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}
inline int16_t ReadBeI16(std::span<const uint8_t> bytes, uint64_t at) {
  return static_cast<int16_t>(ReadBe16(bytes, at));
}
inline uint32_t ReadBe24(std::span<const uint8_t> bytes, uint64_t at) {
  if (at > bytes.size() || bytes.size() - at < 3) return 0;
  return static_cast<uint32_t>(bytes[at]) << 16 | static_cast<uint32_t>(bytes[at + 1]) << 8 | bytes[at + 2];
}
inline uint32_t ReadBe32(std::span<const uint8_t> bytes, uint64_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return 0;
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}
inline void WriteBe32(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}
// True when [at, at + length) lies inside a buffer of `size` bytes.
inline bool RangeFits(uint64_t size, uint64_t at, uint64_t length) { return at <= size && length <= size - at; }
