// A TrueType font file (or one member of a collection) held in memory, with
// its tables as the subsetter reads them through GetFontData.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fonts/font_tags.h"
#include "fonts/subset.h"

namespace zq::bench {

class SfntFile {
 public:
  // Throws std::runtime_error when the file cannot be read or its
  // directory does not fit it.
  SfntFile(const std::string& path, uint32_t member);

  std::span<const uint8_t> Table(FontTable table) const;
  // The source of BuildSubsetSfnt over this file; valid while it lives.
  SubsetSource Source() const;
  uint32_t numGlyphs() const { return numGlyphs_; }
  bool longLoca() const { return longLoca_; }
  size_t fileSize() const { return bytes_.size(); }

 private:
  struct Range {
    uint64_t offset = 0, length = 0;
  };
  std::vector<uint8_t> bytes_;
  Range ranges_[kTableCount] = {};
  uint32_t sizes_[kTableCount] = {};
  uint32_t numGlyphs_ = 0;
  bool longLoca_ = false;
};

}  // namespace zq::bench
