// Parsers of the font tables a record needs. Each reads its big-endian
// fields with bounds, stores the values in the program info and the record,
// and clears the program flags when a table is too short or holds an
// impossible value, so that the program is not used (usable) or not subset.
#include <algorithm>
#include <vector>

#include "fonts/big_endian.h"
#include "fonts/font_licence.h"
#include "fonts/pdf_font.h"
#include "platform/kernel.h"
#include "support/error.h"

namespace {

constexpr uint32_t kUnusable = FontProgramInfo::kUsable | FontProgramInfo::kSubset;
constexpr uint32_t kSymbolCodePage = 0x80000000u;
constexpr uint16_t kPostScriptName = 6;

int32_t Thousandths(int64_t units, uint32_t unitsPerEm) {
  return MulDiv(static_cast<int>(units), 1000, static_cast<int>(unitsPerEm));
}

}  // namespace

void PdfFont::ParseOs2(std::span<const uint8_t> table) {
  if (table.size() < 78) return;
  const uint16_t fsType = ReadBe16(table, 8);
  if (LicenceForbidsEmbedding(fsType)) {
    program.flags &= ~(FontProgramInfo::kEmbed | FontProgramInfo::kSubset | FontProgramInfo::kCffProgram);
    if (strict()) RaiseError(kErrorEmbedding);
  } else if (LicenceForbidsSubsetting(fsType)) {
    program.flags &= ~FontProgramInfo::kSubset;
  }
  program.usWeightClass = ReadBe16(table, 4);
  program.fsSelection = ReadBe16(table, 62);
  program.usFirstCharIndex = ReadBe16(table, 64);
  program.usLastCharIndex = ReadBe16(table, 66);
  program.yStrikeoutSize = ReadBeI16(table, 26);
  program.yStrikeoutPosition = ReadBeI16(table, 28);
  const uint16_t version = ReadBe16(table, 0);
  if (version >= 1 && table.size() >= 86) {
    if (ReadBe32(table, 78) & kSymbolCodePage) flags |= kSymbolFont;
  }
  if (version >= 2 && table.size() >= 96) {
    program.sxHeight = ReadBeI16(table, 86);
    program.sCapHeight = ReadBeI16(table, 88);
  }
}

void PdfFont::ParseCmap(std::span<const uint8_t> table) {
  if (table.size() < 4) return;
  const uint64_t count = ReadBe16(table, 2);
  const uint64_t recordsEnd = 4 + 8 * count;
  if (count == 0 || recordsEnd > table.size()) return;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = 4 + 8 * i;
    const uint16_t platform = ReadBe16(table, at);
    const uint16_t encoding = ReadBe16(table, at + 2);
    const uint64_t offset = ReadBe32(table, at + 4);
    if (offset < recordsEnd || !RangeFits(table.size(), offset, 6)) continue;
    const std::span<const uint8_t> available = table.subspan(static_cast<size_t>(offset));
    const uint16_t format = ReadBe16(available, 0);
    // The first subtable of each kind that loads is kept.
    if (format == 4 && platform == 3 && (encoding == 0 || encoding == 1) && program.cmap4.empty()) {
      if (program.cmap4.Load(available)) program.flags |= FontProgramInfo::kCmapFormat4;
    } else if (format == 12 && platform == 3 && encoding == 10 && program.cmap12.empty()) {
      if (!program.cmap12.Load(available)) continue;
      program.flags |= FontProgramInfo::kCmapFormat12;
      // Trailing groups that map one code point to glyph 0 say nothing.
      for (uint32_t g = program.cmap12.group_count(); g > 0; --g) {
        uint32_t start, end, glyph;
        program.cmap12.Group(g - 1, &start, &end, &glyph);
        if (start == end && glyph == 0) continue;
        if (end >= 0x10000) program.flags |= FontProgramInfo::kSupplementary;
        break;
      }
    } else if (format == 14 && platform == 0 && encoding == 5 && program.cmap14.empty()) {
      if (program.cmap14.Load(available)) program.flags |= FontProgramInfo::kCmapFormat14;
    }
  }
  // Without a Unicode map the program is neither usable nor subset.
  if (!(program.flags & (FontProgramInfo::kCmapFormat4 | FontProgramInfo::kCmapFormat12))) program.flags &= ~kUnusable;
}

void PdfFont::ParseHead(std::span<const uint8_t> table) {
  if (table.size() < 54) {
    program.flags &= ~kUnusable;
    return;
  }
  program.unitsPerEm = ReadBe16(table, 18);
  program.xMin = ReadBeI16(table, 36);
  program.yMin = ReadBeI16(table, 38);
  program.xMax = ReadBeI16(table, 40);
  program.yMax = ReadBeI16(table, 42);
  program.indexToLocFormat = ReadBe16(table, 50);
  if (program.unitsPerEm == 0 || program.indexToLocFormat > 1) program.flags &= ~kUnusable;
}

void PdfFont::ParseHhea(std::span<const uint8_t> table) {
  if (table.size() < 36) return;
  program.ascender = ReadBeI16(table, 4);
  program.descender = ReadBeI16(table, 6);
  const uint32_t longMetrics = ReadBe16(table, 34);
  if (longMetrics == 0) {
    program.flags &= ~kUnusable;
    return;
  }
  program.numberOfHMetrics = std::min(longMetrics, program.numGlyphs);
}

void PdfFont::ParseMaxp(std::span<const uint8_t> table) {
  const uint32_t glyphs = table.size() >= 6 ? ReadBe16(table, 4) : 0;
  if (glyphs == 0) {
    program.flags &= ~kUnusable;
    return;
  }
  program.numGlyphs = glyphs;
}

void PdfFont::ParseHmtx(std::span<const uint8_t> table) {
  const uint64_t glyphs = program.numGlyphs;
  const uint64_t longMetrics = program.numberOfHMetrics;
  if (glyphs == 0 || longMetrics == 0 || program.unitsPerEm == 0) return;
  if (table.size() < 2 * (glyphs + longMetrics)) {
    // Widths would be read from metrics that are not there.
    program.flags &= ~kUnusable;
    return;
  }
  program.advances.resize(static_cast<size_t>(longMetrics));
  for (uint64_t i = 0; i < longMetrics; ++i) program.advances[i] = ReadBe16(table, 4 * i);
  const size_t known = static_cast<size_t>(std::min<uint64_t>(longMetrics, 3));
  for (size_t i = 0; i < 3; ++i) {
    program.firstAdvances[i] = Thousandths(program.advances[std::min(i, known - 1)], program.unitsPerEm);
  }
  if (longMetrics <= 3 && program.firstAdvances[0] == program.firstAdvances[1] &&
      program.firstAdvances[1] == program.firstAdvances[2])
    program.fixedWidth = program.firstAdvances[0];
}

void PdfFont::ParseName(std::span<const uint8_t> table) {
  const uint16_t format = ReadBe16(table, 0);
  const uint64_t count = ReadBe16(table, 2);
  const uint64_t storage = ReadBe16(table, 4);
  if (format > 1 || count == 0 || !RangeFits(table.size(), 6, 12 * count)) return;
  if (format == 1) {
    const uint64_t tags = ReadBe16(table, 6 + 12 * count);
    if (!RangeFits(table.size(), 8 + 12 * count, 4 * tags)) return;
  }
  std::u16string name;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t at = 6 + 12 * i;
    if (ReadBe16(table, at + 6) != kPostScriptName) continue;
    const uint64_t length = ReadBe16(table, at + 8);
    if (length == 0) continue;
    const uint64_t offset = storage + ReadBe16(table, at + 10);
    if (!RangeFits(table.size(), offset, length)) break;
    const uint16_t platform = ReadBe16(table, at);
    const uint16_t encoding = ReadBe16(table, at + 2);
    if (platform == 3 && (encoding == 0 || encoding == 1)) {
      name.clear();
      for (uint64_t j = 0; j + 1 < length; j += 2) name.push_back(static_cast<char16_t>(ReadBe16(table, offset + j)));
      break;
    }
    if (platform == 1 && encoding == 0) {
      // Kept, but a later Windows name wins.
      std::u16string mac(static_cast<size_t>(length), u'\0');
      const int n = MultiByteToWideChar(CP_MACCP, 0, reinterpret_cast<const char*>(table.data() + offset),
                                        static_cast<int>(length), mac.data(), static_cast<int>(mac.size()));
      if (n > 0) name.assign(mac.data(), static_cast<size_t>(n));
    }
  }
  if (!name.empty()) SetBaseName(name.data(), name.size(), false);
}

void PdfFont::ParsePost(std::span<const uint8_t> table) {
  if (table.size() < 32) return;
  program.flags |= FontProgramInfo::kPostRead;
  program.italicAngleInteger = ReadBeI16(table, 4);
  program.italicAngleFraction = ReadBe16(table, 6);
  program.underlinePosition = ReadBeI16(table, 8);
  program.underlineThickness = ReadBeI16(table, 10);
}

void PdfFont::CheckLoca(std::span<const uint8_t> loca, uint64_t glyfSize) {
  const uint64_t entries = uint64_t{program.numGlyphs} + 1;
  const bool longOffsets = program.indexToLocFormat == 1;
  const uint64_t entrySize = longOffsets ? 4 : 2;
  bool fits = loca.size() >= entries * entrySize;
  for (uint64_t i = 0; fits && i < entries; ++i) {
    const uint64_t offset = longOffsets ? ReadBe32(loca, 4 * i) : 2 * uint64_t{ReadBe16(loca, 2 * i)};
    if (offset > glyfSize) fits = false;
  }
  // The subsetter copies glyphs by these offsets: keep it away from them.
  if (!fits) program.flags &= ~FontProgramInfo::kSubset;
}
