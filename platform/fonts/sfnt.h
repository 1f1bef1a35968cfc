// Bounds-checked reading of sfnt files: big-endian fields, the collection
// header and a member's table directory. Nothing here trusts a count or an
// offset of the file; every range is checked in 64-bit arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#pragma GCC visibility push(hidden)

namespace zq::platform {

// A table tag as the four bytes of the file, read as a little-endian DWORD
// (the way GetFontData names tables).
constexpr uint32_t TagValue(const char (&tag)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// Big-endian fields; 0 for a field that does not lie inside the bytes.
uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at);
int16_t ReadI16(std::span<const uint8_t> bytes, size_t at);
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at);

struct TableEntry {
  uint32_t tag = 0;  // as TagValue
  uint32_t offset = 0;
  uint32_t length = 0;
};

// The member offsets of a collection ("ttcf" header), or nothing when the
// bytes are not a collection or its header does not fit the file.
std::optional<std::vector<uint32_t>> ReadCollectionOffsets(std::span<const uint8_t> file);

// The table directory of the sfnt starting at `start`. Fails when the
// header or the directory do not fit the file. Entries whose table lies
// outside the file are kept out, so every entry answered is readable; the
// first entry of a tag wins.
std::optional<std::vector<TableEntry>> ReadTableDirectory(std::span<const uint8_t> file, uint64_t start);

// The bytes of a table, empty when the directory has no such tag.
std::span<const uint8_t> FindTable(std::span<const uint8_t> file, const std::vector<TableEntry>& tables, uint32_t tag);

}  // namespace zq::platform

#pragma GCC visibility pop
