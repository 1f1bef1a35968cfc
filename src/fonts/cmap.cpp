#include "fonts/cmap.h"

#include <cstring>
#include <map>

#include "fonts/big_endian.h"
#include "fonts/byte_range_set.h"

namespace {

constexpr uint64_t kFormat4Header = 14;
constexpr uint64_t kFormat12Header = 16;
constexpr uint64_t kFormat12Group = 12;
constexpr uint64_t kFormat14Header = 10;
constexpr uint64_t kFormat14Record = 11;
constexpr uint32_t kMaxSequenceValue = 0xFFFFFF;

// Copies `length` bytes into the buffer.
void CopyInto(ByteBuffer& buffer, std::span<const uint8_t> bytes, uint64_t length) {
  uint8_t* data = buffer.Reserve(length, ByteBuffer::kFill);
  std::memcpy(data, bytes.data(), static_cast<size_t>(length));
}

}  // namespace

bool CmapFormat4::Load(std::span<const uint8_t> available) {
  Clear();
  if (available.size() <= 13) return false;
  const uint64_t length = ReadBe16(available, 2);
  if (length < kFormat4Header || length > available.size()) return false;
  const uint32_t segCount = ReadBe16(available, 6) / 2u;
  // endCode, reservedPad, startCode, idDelta, idRangeOffset.
  if (segCount == 0 || 16 + 8 * uint64_t{segCount} > length) return false;
  CopyInto(copy_, available, length);
  segCount_ = segCount;
  endCode_ = kFormat4Header;
  startCode_ = 16 + 2 * uint64_t{segCount};
  idDelta_ = 16 + 4 * uint64_t{segCount};
  idRangeOffset_ = 16 + 6 * uint64_t{segCount};
  glyphIdArray_ = 16 + 8 * uint64_t{segCount};
  return true;
}

uint16_t CmapFormat4::Lookup(uint32_t code) const {
  if (code > 0xFFFF) return 0;
  const auto bytes = Bytes();
  for (uint32_t i = 0; i < segCount_; ++i) {
    if (ReadBe16(bytes, endCode_ + 2 * uint64_t{i}) < code) continue;
    const uint16_t start = ReadBe16(bytes, startCode_ + 2 * uint64_t{i});
    if (code < start || start == 0xFFFF) return 0;
    const uint16_t delta = ReadBe16(bytes, idDelta_ + 2 * uint64_t{i});
    const uint64_t rangeOffsetAt = idRangeOffset_ + 2 * uint64_t{i};
    const uint16_t rangeOffset = ReadBe16(bytes, rangeOffsetAt);
    if (rangeOffset == 0) return static_cast<uint16_t>(code + delta);
    // The word rangeOffset / 2 + (code - start) words after the offset's own.
    const uint64_t at = rangeOffsetAt + rangeOffset + 2 * (uint64_t{code} - start);
    if (!RangeFits(bytes.size(), at, 2)) return 0;
    const uint16_t glyph = ReadBe16(bytes, at);
    return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
  }
  return 0;
}

void CmapFormat4::Clear() {
  copy_.Clear();
  segCount_ = 0;
  endCode_ = startCode_ = idDelta_ = idRangeOffset_ = glyphIdArray_ = 0;
}

bool CmapFormat12::Load(std::span<const uint8_t> available) {
  Clear();
  if (available.size() <= 15) return false;
  const uint64_t length = ReadBe32(available, 4);
  if (length < kFormat12Header || length > available.size()) return false;
  const uint64_t groups = ReadBe32(available, 12);
  if (kFormat12Header + kFormat12Group * groups > length) return false;
  CopyInto(copy_, available, length);
  groups_ = static_cast<uint32_t>(groups);
  return true;
}

void CmapFormat12::Group(uint32_t i, uint32_t* start, uint32_t* end, uint32_t* glyph) const {
  const auto bytes = Bytes();
  const uint64_t at = kFormat12Header + kFormat12Group * uint64_t{i};
  *start = ReadBe32(bytes, at);
  *end = ReadBe32(bytes, at + 4);
  *glyph = ReadBe32(bytes, at + 8);
}

uint16_t CmapFormat12::Lookup(uint32_t code) const {
  int64_t lo = -1;
  int64_t hi = groups_;
  while (hi - lo > 1) {
    const int64_t mid = (lo + hi) / 2;
    uint32_t start, end, glyph;
    Group(static_cast<uint32_t>(mid), &start, &end, &glyph);
    if (code >= start) {
      if (code <= end) {
        const uint64_t result = uint64_t{glyph} + (code - start);
        return result > 0xFFFF ? 0 : static_cast<uint16_t>(result);
      }
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0;
}

void CmapFormat12::Clear() {
  copy_.Clear();
  groups_ = 0;
}

bool CmapFormat14::Load(std::span<const uint8_t> available) {
  Clear();
  if (available.size() <= kFormat14Header) return false;
  const uint64_t length = ReadBe32(available, 2);
  if (length <= kFormat14Header || length > available.size()) return false;
  const uint64_t count = ReadBe32(available, 6);
  const uint64_t recordsEnd = kFormat14Header + kFormat14Record * count;
  if (count == 0 || recordsEnd > length) return false;
  CopyInto(copy_, available, length);
  uint8_t* copy = copy_.data();
  const auto bytes = Bytes();

  // Kinds of the parts; a table header is shared by the records naming it.
  enum : int32_t { kRecords = 0, kHeader = ByteRangeSet::kSharedKind, kDefaultRanges = 2, kMappings = 3 };
  ByteRangeSet parts(0, length, false);
  parts.Insert(0, recordsEnd, 0, kRecords);
  std::map<uint64_t, bool> checked;  // table offset -> passed

  auto checkTable = [&](uint64_t offset, uint64_t entrySize, int32_t kind) -> bool {
    if (auto known = checked.find(offset); known != checked.end()) return known->second;
    bool ok = parts.Insert(offset, offset + 4, 0, kHeader) == ByteRangeSet::kInserted;
    const uint64_t entries = ok ? ReadBe32(bytes, offset) : 0;
    ok = ok && entries != 0 &&
         parts.Insert(offset + 4, offset + 4 + entrySize * entries, 0, kind) == ByteRangeSet::kInserted;
    for (uint64_t i = 0; ok && i < entries; ++i) {
      const uint64_t at = offset + 4 + entrySize * i;
      const uint32_t value = ReadBe24(bytes, at);
      if (value == 0) ok = false;
      if (kind == kDefaultRanges && value + uint64_t{bytes[at + 3]} > kMaxSequenceValue) ok = false;
    }
    checked[offset] = ok;
    return ok;
  };

  uint32_t previous = 0;
  bool anyTable = false;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = kFormat14Header + kFormat14Record * i;
    const uint32_t selector = ReadBe24(bytes, at);
    if (selector <= previous) {
      Clear();
      return false;
    }
    previous = selector;
    const uint64_t defaultOffset = ReadBe32(bytes, at + 3);
    const uint64_t nonDefaultOffset = ReadBe32(bytes, at + 7);
    if (defaultOffset != 0) {
      if (checkTable(defaultOffset, 4, kDefaultRanges))
        anyTable = true;
      else
        WriteBe32(copy + at + 3, 0);
    }
    if (nonDefaultOffset != 0) {
      if (checkTable(nonDefaultOffset, 5, kMappings))
        anyTable = true;
      else
        WriteBe32(copy + at + 7, 0);
    }
  }
  if (!anyTable) {
    Clear();
    return false;
  }
  records_ = static_cast<uint32_t>(count);
  return true;
}

CmapFormat14::Variation CmapFormat14::Lookup(uint32_t base, uint32_t selector) const {
  Variation result;
  const auto bytes = Bytes();
  // Records ascend by selector.
  uint32_t lo = 0;
  uint32_t hi = records_;
  uint64_t record = 0;
  bool found = false;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint64_t at = kFormat14Header + kFormat14Record * mid;
    const uint32_t value = ReadBe24(bytes, at);
    if (value == selector) {
      record = at;
      found = true;
      break;
    }
    if (value < selector)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (!found) return result;
  if (const uint64_t table = ReadBe32(bytes, record + 3); table != 0) {
    const uint64_t entries = ReadBe32(bytes, table);
    for (uint64_t i = 0; i < entries; ++i) {
      const uint64_t at = table + 4 + 4 * i;
      const uint32_t start = ReadBe24(bytes, at);
      if (base >= start && base <= start + uint64_t{bytes[at + 3]}) {
        result.kind = Variation::kDefault;
        return result;
      }
    }
  }
  if (const uint64_t table = ReadBe32(bytes, record + 7); table != 0) {
    const uint64_t entries = ReadBe32(bytes, table);
    uint64_t low = 0;
    uint64_t high = entries;
    while (low < high) {
      const uint64_t mid = low + (high - low) / 2;
      const uint64_t at = table + 4 + 5 * mid;
      const uint32_t value = ReadBe24(bytes, at);
      if (value == base) {
        result.kind = Variation::kGlyph;
        result.glyph = ReadBe16(bytes, at + 3);
        return result;
      }
      if (value < base)
        low = mid + 1;
      else
        high = mid;
    }
  }
  return result;
}

void CmapFormat14::Clear() {
  copy_.Clear();
  records_ = 0;
}
