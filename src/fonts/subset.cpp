#include "fonts/subset.h"

#include <algorithm>
#include <cstring>

#include "fonts/big_endian.h"
#include "fonts/pdf_font.h"
#include "fonts/sfnt_checksum.h"

namespace {

constexpr uint64_t kMaxSfnt = 0xFFFFFFFFull;
constexpr uint64_t kAdjustmentAt = 8;
constexpr uint16_t kMoreComponents = 0x20;
constexpr uint16_t kArgsAreWords = 0x1;
constexpr uint16_t kHaveScale = 0x8;
constexpr uint16_t kHaveXYScale = 0x40;
constexpr uint16_t kHaveTwoByTwo = 0x80;

// The tables of a subset, by FontTable index (which is their tag order), and
// the order of their data in the file; glyf goes with loca.
constexpr FontTable kSubsetTables[] = {kTableCvt,  kTableFpgm, kTableGlyf, kTableHead, kTableHhea,
                                       kTableHmtx, kTableLoca, kTableMaxp, kTablePrep};
constexpr FontTable kDataOrder[] = {kTableCvt, kTableFpgm, kTableHhea, kTableHmtx,
                                    kTableMaxp, kTablePrep, kTableLoca, kTableHead};

uint64_t Padded(uint64_t n) { return (n + 3) & ~uint64_t{3}; }

bool Used(std::span<const uint32_t> used, uint64_t glyph) { return glyph < used.size() && used[glyph] != 0; }

uint64_t LocaOffset(std::span<const uint8_t> loca, bool longLoca, uint64_t i) {
  return longLoca ? ReadBe32(loca, 4 * i) : 2 * uint64_t{ReadBe16(loca, 2 * i)};
}

// The glyph's bytes [start, end) when they lie inside glyf; false otherwise.
bool GlyphBounds(std::span<const uint8_t> loca, std::span<const uint8_t> glyf, bool longLoca, uint64_t glyph,
                 uint64_t* start, uint64_t* end) {
  *start = LocaOffset(loca, longLoca, glyph);
  *end = LocaOffset(loca, longLoca, glyph + 1);
  return *end <= glyf.size() && *start <= *end;
}

bool IsComposite(std::span<const uint8_t> glyf, uint64_t start, uint64_t end) {
  return end - start >= 14 && ReadBeI16(glyf, start) < 0;
}

struct TableEntry {
  uint64_t offset = 0;
  uint64_t length = 0;
};

class SubsetWriter {
 public:
  SubsetWriter(const SubsetSource& source, std::span<const uint32_t> used, uint8_t* out, uint64_t capacity)
      : source_(source), used_(used), out_(out), capacity_(out != nullptr ? capacity : 0) {}

  uint32_t Build() {
    if (source_.tableSizes == nullptr || source_.numGlyphs == 0) return 0;
    const uint32_t* sizes = source_.tableSizes;
    if (sizes[kTableGlyf] == 0 || sizes[kTableLoca] == 0 || sizes[kTableHead] < kAdjustmentAt + 4) return 0;
    if (out_ != nullptr) std::memset(out_, 0, static_cast<size_t>(capacity_));
    uint64_t n = 0;
    for (FontTable t : kSubsetTables) n += sizes[t] != 0 ? 1 : 0;
    position_ = 12 + 16 * n;
    for (FontTable t : kDataOrder) {
      if (sizes[t] == 0) continue;
      if (t == kTableLoca ? !PlaceLocaAndGlyf() : !PlaceTable(t)) return 0;
      if (position_ > kMaxSfnt) return 0;
    }
    if (out_ != nullptr) FinishHeader(n);
    return static_cast<uint32_t>(position_);
  }

 private:
  bool Room(uint64_t at, uint64_t length) const { return RangeFits(capacity_, at, length); }

  bool Read(FontTable t, uint64_t offset, uint8_t* to, uint64_t length) {
    if (length == 0) return true;
    if (offset > 0xFFFFFFFFull || length > 0xFFFFFFFFull) return false;
    return source_.read(kFontTableTags[t], static_cast<uint32_t>(offset), to, static_cast<uint32_t>(length));
  }

  bool PlaceTable(FontTable t) {
    const uint64_t size = source_.tableSizes[t];
    if (out_ != nullptr) {
      if (!Room(position_, size) || !Read(t, 0, out_ + position_, size)) return false;
      entries_[t] = {position_, size};
    }
    position_ = Padded(position_ + size);
    return true;
  }

  bool PlaceLocaAndGlyf() {
    const bool longLoca = source_.longLoca;
    const uint64_t glyphs = source_.numGlyphs;
    const uint64_t locaLength = (glyphs + 1) * (longLoca ? 4 : 2);
    const uint64_t glyfSize = source_.tableSizes[kTableGlyf];
    const uint64_t locaStart = position_;
    const uint64_t glyfStart = Padded(locaStart + locaLength);

    // Entries the font's loca does not hold read as 0, which ends the walk.
    std::vector<uint8_t> old(static_cast<size_t>(locaLength), 0);
    const uint64_t present = std::min<uint64_t>(locaLength, source_.tableSizes[kTableLoca]);
    if (!Read(kTableLoca, 0, old.data(), present)) return false;
    const std::span<const uint8_t> loca(old);

    const bool writing = out_ != nullptr;
    std::vector<uint8_t> glyf;
    bool glyfInMemory = false;
    if (writing) {
      if (!Room(locaStart, locaLength)) return false;
      glyf.resize(static_cast<size_t>(glyfSize));
      glyfInMemory = Read(kTableGlyf, 0, glyf.data(), glyfSize);
      if (!glyfInMemory) glyf.clear();
    }
    // Copies the old glyf bytes [from, from + length) to the new glyf at `at`.
    auto copy = [&](uint64_t from, uint64_t length, uint64_t at) {
      if (!writing || length == 0) return true;
      if (!Room(glyfStart + at, length)) return false;
      uint8_t* to = out_ + glyfStart + at;
      if (glyfInMemory) {
        std::memcpy(to, glyf.data() + from, static_cast<size_t>(length));
        return true;
      }
      return Read(kTableGlyf, from, to, length);
    };
    std::vector<uint64_t> offsets(static_cast<size_t>(glyphs + 1), 0);

    // Offsets past glyf end the walk as a decreasing one does: what follows
    // is kept as empty glyphs.
    uint64_t g = 0, l = 0;
    const uint64_t first = LocaOffset(loca, longLoca, 0);
    if (first != 0 && first <= glyfSize && LocaOffset(loca, longLoca, 1) >= first) {
      if (!copy(0, first, 0)) return false;
      g = l = first;
    }
    for (uint64_t i = 0; i < glyphs; ++i) {
      offsets[i] = g;
      const uint64_t end = LocaOffset(loca, longLoca, i + 1);
      if (end < l || end > glyfSize) {
        for (uint64_t j = i + 1; j <= glyphs; ++j) offsets[j] = g;
        break;
      }
      if (end > l && Used(used_, i)) {
        if (!copy(l, end - l, g)) return false;
        g += end - l;
      }
      offsets[i + 1] = g;
      l = end;
    }
    if (glyfStart + g > kMaxSfnt) return false;

    if (writing) {
      uint8_t* to = out_ + locaStart;
      for (uint64_t i = 0; i <= glyphs; ++i) {
        if (longLoca) {
          WriteBe32(to + 4 * i, static_cast<uint32_t>(offsets[i]));
        } else {
          const auto half = static_cast<uint16_t>(offsets[i] / 2);
          to[2 * i] = static_cast<uint8_t>(half >> 8);
          to[2 * i + 1] = static_cast<uint8_t>(half);
        }
      }
      entries_[kTableLoca] = {locaStart, locaLength};
      entries_[kTableGlyf] = {glyfStart, g};
    }
    position_ = Padded(glyfStart + g);
    return true;
  }

  void FinishHeader(uint64_t n) {
    uint8_t* head = out_ + entries_[kTableHead].offset;
    std::memset(head + kAdjustmentAt, 0, 4);
    uint8_t* record = out_ + 12;
    for (FontTable t : kSubsetTables) {
      if (source_.tableSizes[t] == 0) continue;
      const uint32_t tag = kFontTableTags[t];
      for (int b = 0; b < 4; ++b) record[b] = static_cast<uint8_t>(tag >> (8 * b));
      const TableEntry& entry = entries_[t];
      WriteBe32(record + 4, SumWords32(out_ + entry.offset, entry.length));
      WriteBe32(record + 8, static_cast<uint32_t>(entry.offset));
      WriteBe32(record + 12, static_cast<uint32_t>(entry.length));
      record += 16;
    }
    uint32_t power = 1, selector = 0;
    while (power * 2 <= n) {
      power *= 2;
      ++selector;
    }
    const uint32_t searchRange = 16 * power;
    WriteBe32(out_, 0x00010000);
    const uint16_t header[4] = {static_cast<uint16_t>(n), static_cast<uint16_t>(searchRange),
                                static_cast<uint16_t>(selector), static_cast<uint16_t>(16 * n - searchRange)};
    for (size_t i = 0; i < 4; ++i) {
      out_[4 + 2 * i] = static_cast<uint8_t>(header[i] >> 8);
      out_[5 + 2 * i] = static_cast<uint8_t>(header[i]);
    }
    WriteBe32(head + kAdjustmentAt, kSfntChecksumMagic - SumWords32(out_, position_));
  }

  const SubsetSource& source_;
  std::span<const uint32_t> used_;
  uint8_t* out_;
  uint64_t capacity_;
  uint64_t position_ = 0;
  TableEntry entries_[kTableCount] = {};
};

}  // namespace

void CloseCompositeGlyphs(std::span<const uint8_t> loca, std::span<const uint8_t> glyf, uint32_t numGlyphs,
                          bool longLoca, std::vector<uint32_t>& used) {
  if (used.size() < numGlyphs) used.resize(numGlyphs, 0);
  const uint64_t entries = loca.size() / (longLoca ? 4 : 2);
  if (entries == 0) return;
  const uint64_t count = std::min<uint64_t>(entries - 1, numGlyphs);
  uint64_t i = 0;
  while (i < count) {
    uint64_t next = i + 1;
    uint64_t start, end;
    if (used[i] != 0) {
      // A glyph that leaves glyf ends the closure; what it marked so far stays.
      if (LocaOffset(loca, longLoca, i + 1) > glyf.size()) return;
      if (GlyphBounds(loca, glyf, longLoca, i, &start, &end) && IsComposite(glyf, start, end)) {
        uint64_t at = start + 10;
        uint64_t left = end - at;
        // Each component is read only when its bytes are all there.
        while (left >= 4) {
          const uint16_t componentFlags = ReadBe16(glyf, at);
          const uint16_t component = ReadBe16(glyf, at + 2);
          if (component < count && used[component] == 0) {
            used[component] = kGlyphUsedWithoutCode;
            uint64_t s, e;
            if (component < next && GlyphBounds(loca, glyf, longLoca, component, &s, &e) && IsComposite(glyf, s, e))
              next = component;
          }
          if (!(componentFlags & kMoreComponents)) break;
          uint64_t size = (componentFlags & kArgsAreWords) ? 8 : 6;
          if (componentFlags & kHaveScale)
            size += 2;
          else if (componentFlags & kHaveXYScale)
            size += 4;
          else if (componentFlags & kHaveTwoByTwo)
            size += 8;
          if (left < size) break;
          left -= size;
          at += size;
        }
      }
    }
    i = next;
  }
}

uint32_t BuildSubsetSfnt(const SubsetSource& source, std::span<const uint32_t> used, uint8_t* out, uint64_t capacity) {
  return SubsetWriter(source, used, out, capacity).Build();
}

void PdfFont::CloseComposites() {
  program.flags |= FontProgramInfo::kCompositesClosed;
  const uint32_t locaSize = program.tableSizes[kTableLoca];
  const uint32_t glyfSize = program.tableSizes[kTableGlyf];
  if (locaSize == 0 || glyfSize == 0) return;
  std::vector<uint8_t> loca(locaSize), glyf(glyfSize);
  if (!ReadFontDataExact(kFontTableTags[kTableLoca], 0, loca.data(), locaSize) ||
      !ReadFontDataExact(kFontTableTags[kTableGlyf], 0, glyf.data(), glyfSize))
    return;
  CloseCompositeGlyphs(loca, glyf, program.numGlyphs, program.indexToLocFormat == 1, program.glyphToUnicode);
}

uint32_t PdfFont::BuildSubset(uint8_t* out, uint64_t capacity) {
  if (!(program.flags & FontProgramInfo::kSubset)) return 0;
  try {
    if (!(program.flags & FontProgramInfo::kCompositesClosed)) CloseComposites();
    SubsetSource source;
    source.tableSizes = program.tableSizes;
    source.numGlyphs = program.numGlyphs;
    source.longLoca = program.indexToLocFormat == 1;
    source.read = [this](uint32_t tag, uint32_t offset, uint8_t* to, uint32_t size) {
      return ReadFontDataExact(tag, offset, to, size);
    };
    return BuildSubsetSfnt(source, program.glyphToUnicode, capacity != 0 ? out : nullptr, capacity);
  } catch (...) {
    return 0;
  }
}
