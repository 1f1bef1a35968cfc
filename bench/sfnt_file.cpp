#include "bench/sfnt_file.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "fonts/big_endian.h"

namespace zq::bench {

SfntFile::SfntFile(const std::string& path, uint32_t member) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  const std::span<const uint8_t> file(bytes_);
  uint64_t directory = 0;
  if (ReadBe32(file, 0) == 0x74746366) {  // 'ttcf'
    if (member >= ReadBe32(file, 8)) throw std::runtime_error("no such collection member in " + path);
    directory = ReadBe32(file, 12 + 4 * uint64_t{member});
  }
  const uint64_t count = ReadBe16(file, directory + 4);
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t entry = directory + 12 + 16 * i;
    if (!RangeFits(file.size(), entry, 16)) throw std::runtime_error("cut table directory in " + path);
    uint32_t tag;
    std::memcpy(&tag, file.data() + entry, 4);
    const uint64_t offset = ReadBe32(file, entry + 8), length = ReadBe32(file, entry + 12);
    if (!RangeFits(file.size(), offset, length)) throw std::runtime_error("table outside the file in " + path);
    for (uint32_t t = 0; t < kTableCount; ++t)
      if (kFontTableTags[t] == tag) {
        ranges_[t] = {offset, length};
        sizes_[t] = static_cast<uint32_t>(length);
      }
  }
  numGlyphs_ = ReadBe16(Table(kTableMaxp), 4);
  longLoca_ = ReadBe16(Table(kTableHead), 50) == 1;
}

std::span<const uint8_t> SfntFile::Table(FontTable table) const {
  return std::span<const uint8_t>(bytes_).subspan(ranges_[table].offset, ranges_[table].length);
}

SubsetSource SfntFile::Source() const {
  SubsetSource source;
  source.tableSizes = sizes_;
  source.numGlyphs = numGlyphs_;
  source.longLoca = longLoca_;
  source.read = [this](uint32_t tag, uint32_t offset, uint8_t* out, uint32_t size) {
    for (uint32_t t = 0; t < kTableCount; ++t) {
      if (kFontTableTags[t] != tag) continue;
      if (!RangeFits(ranges_[t].length, offset, size)) return false;
      std::memcpy(out, bytes_.data() + ranges_[t].offset + offset, size);
      return true;
    }
    return false;
  };
  return source;
}

}  // namespace zq::bench
