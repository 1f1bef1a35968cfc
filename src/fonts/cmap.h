// The character maps kept from a font's cmap table: private copies of the
// format 4, 12 and 14 subtables, checked when loaded so that a lookup never
// reads outside its copy.
#pragma once

#include <cstdint>
#include <span>

#include "support/byte_buffer.h"

// Segment mapping to delta values (BMP).
class CmapFormat4 {
 public:
  // The subtable at the start of `available` (the rest of the cmap table).
  // Fails, leaving the map empty, unless its header, its four segment
  // arrays and its length fit.
  bool Load(std::span<const uint8_t> available);
  // Glyph id of the code, 0 when none; a glyphIdArray entry outside the
  // copy answers 0.
  uint16_t Lookup(uint32_t code) const;
  bool empty() const { return segCount_ == 0; }
  void Clear();
  uint32_t segment_count() const { return segCount_; }

 private:
  std::span<const uint8_t> Bytes() const { return {copy_.data(), static_cast<size_t>(copy_.size())}; }

  ByteBuffer copy_;
  uint32_t segCount_ = 0;
  uint64_t endCode_ = 0, startCode_ = 0, idDelta_ = 0, idRangeOffset_ = 0, glyphIdArray_ = 0;
};

// Segmented coverage (all planes).
class CmapFormat12 {
 public:
  bool Load(std::span<const uint8_t> available);
  uint16_t Lookup(uint32_t code) const;
  bool empty() const { return groups_ == 0; }
  void Clear();
  uint32_t group_count() const { return groups_; }
  // Group i: startCharCode, endCharCode, startGlyphID.
  void Group(uint32_t i, uint32_t* start, uint32_t* end, uint32_t* glyph) const;

 private:
  std::span<const uint8_t> Bytes() const { return {copy_.data(), static_cast<size_t>(copy_.size())}; }

  ByteBuffer copy_;
  uint32_t groups_ = 0;
};

// Unicode variation sequences.
class CmapFormat14 {
 public:
  // What a variation sequence maps to.
  struct Variation {
    enum Kind { kNone, kDefault, kGlyph } kind = kNone;
    uint16_t glyph = 0;  // for kGlyph
  };

  bool Load(std::span<const uint8_t> available);
  // kDefault: the base's glyph from the Unicode map; kGlyph: the glyph given.
  Variation Lookup(uint32_t base, uint32_t selector) const;
  bool empty() const { return records_ == 0; }
  void Clear();

 private:
  std::span<const uint8_t> Bytes() const { return {copy_.data(), static_cast<size_t>(copy_.size())}; }

  // Records whose tables failed the checks have that offset cleared in the
  // copy, so a lookup reaches only checked tables.
  ByteBuffer copy_;
  uint32_t records_ = 0;
};
