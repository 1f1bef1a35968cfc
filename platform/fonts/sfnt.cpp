#include "fonts/sfnt.h"

#include <algorithm>

namespace zq::platform {

namespace {

constexpr uint32_t kCollectionTag = TagValue("ttcf");
constexpr uint64_t kOffsetTableSize = 12;
constexpr uint64_t kEntrySize = 16;

bool Fits(std::span<const uint8_t> bytes, uint64_t at, uint64_t length) {
  return at <= bytes.size() && length <= bytes.size() - at;
}

}  // namespace

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t at) {
  if (!Fits(bytes, at, 2)) return 0;
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

int16_t ReadI16(std::span<const uint8_t> bytes, size_t at) { return static_cast<int16_t>(ReadU16(bytes, at)); }

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t at) {
  if (!Fits(bytes, at, 4)) return 0;
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::optional<std::vector<uint32_t>> ReadCollectionOffsets(std::span<const uint8_t> file) {
  if (!Fits(file, 0, kOffsetTableSize)) return std::nullopt;
  const uint32_t tag = static_cast<uint32_t>(file[0]) | static_cast<uint32_t>(file[1]) << 8 |
                       static_cast<uint32_t>(file[2]) << 16 | static_cast<uint32_t>(file[3]) << 24;
  if (tag != kCollectionTag) return std::nullopt;
  const uint64_t count = ReadU32(file, 8);
  if (count == 0 || !Fits(file, kOffsetTableSize, 4 * count)) return std::nullopt;
  std::vector<uint32_t> offsets;
  offsets.reserve(count);
  for (uint64_t i = 0; i < count; ++i) offsets.push_back(ReadU32(file, kOffsetTableSize + 4 * i));
  return offsets;
}

std::optional<std::vector<TableEntry>> ReadTableDirectory(std::span<const uint8_t> file, uint64_t start) {
  if (!Fits(file, start, kOffsetTableSize)) return std::nullopt;
  const uint64_t count = ReadU16(file, start + 4);
  if (count == 0 || !Fits(file, start + kOffsetTableSize, kEntrySize * count)) return std::nullopt;
  std::vector<TableEntry> tables;
  tables.reserve(count);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = start + kOffsetTableSize + kEntrySize * i;
    TableEntry entry;
    entry.tag = static_cast<uint32_t>(file[at]) | static_cast<uint32_t>(file[at + 1]) << 8 |
                static_cast<uint32_t>(file[at + 2]) << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
    entry.offset = ReadU32(file, at + 8);
    entry.length = ReadU32(file, at + 12);
    if (!Fits(file, entry.offset, entry.length)) continue;
    const bool seen =
        std::any_of(tables.begin(), tables.end(), [&](const TableEntry& t) { return t.tag == entry.tag; });
    if (!seen) tables.push_back(entry);
  }
  return tables;
}

std::span<const uint8_t> FindTable(std::span<const uint8_t> file, const std::vector<TableEntry>& tables, uint32_t tag) {
  for (const TableEntry& entry : tables) {
    if (entry.tag == tag) return file.subspan(entry.offset, entry.length);
  }
  return {};
}

}  // namespace zq::platform
