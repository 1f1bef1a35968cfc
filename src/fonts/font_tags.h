// Table tags as GetFontData takes them (the four bytes of the file read as
// a little-endian DWORD), and the table indexes of a program's sizes.
#pragma once

#include <cstdint>

constexpr uint32_t FontTag(const char (&tag)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
}

// Index of a table's size in FontProgramInfo::tableSizes.
enum FontTable : uint32_t {
  kTableCvt = 0,
  kTableFpgm,
  kTableGlyf,
  kTableHead,
  kTableHhea,
  kTableHmtx,
  kTableLoca,
  kTableMaxp,
  kTablePrep,
  kTableCff,
  kTableEblc,
  kTableOs2,
  kTableCmap,
  kTableName,
  kTablePost,
  kTableGdef,
  kTableGsub,
  kTableCount
};

inline constexpr uint32_t kFontTableTags[kTableCount] = {
    FontTag("cvt "), FontTag("fpgm"), FontTag("glyf"), FontTag("head"), FontTag("hhea"), FontTag("hmtx"),
    FontTag("loca"), FontTag("maxp"), FontTag("prep"), FontTag("CFF "), FontTag("EBLC"), FontTag("OS/2"),
    FontTag("cmap"), FontTag("name"), FontTag("post"), FontTag("GDEF"), FontTag("GSUB")};

inline constexpr uint32_t kCollectionTag = FontTag("ttcf");
