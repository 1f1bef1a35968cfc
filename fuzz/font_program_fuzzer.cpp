// A fuzzed font program (a TrueType or OpenType file, or a collection) read
// the way a font record reads the file behind its logical font: the
// platform's sfnt reader finds the tables (of the first member of a
// collection), the record's table parsers take them in the record's order,
// and the character maps and widths are then looked up for code points of
// every kind the text drawing meets.
#include <cstdint>
#include <span>
#include <vector>

#include "fonts/pdf_font.h"
#include "fonts/sfnt.h"

namespace {

constexpr size_t kMaxInput = 128 * 1024;

using zq::platform::FindTable;
using zq::platform::TagValue;

// As the record reads them; loca is checked against the size of glyf.
void ParseTables(PdfFont& font, std::span<const uint8_t> file, const std::vector<zq::platform::TableEntry>& tables) {
  auto table = [&](const char(&tag)[5]) { return FindTable(file, tables, TagValue(tag)); };
  font.ParseHead(table("head"));
  font.ParseOs2(table("OS/2"));
  font.ParseName(table("name"));
  font.ParseMaxp(table("maxp"));
  font.ParseCmap(table("cmap"));
  font.ParseHhea(table("hhea"));
  font.ParseHmtx(table("hmtx"));
  font.ParsePost(table("post"));
  font.CheckLoca(table("loca"), table("glyf").size());
}

void LookUp(PdfFont& font) {
  static constexpr uint32_t kCodes[] = {0,      0x20,    0x41,    0x7F,    0xA0,     0xFF,    0x100,
                                        0x3A9,  0x4E00,  0xD7FF,  0xE000,  0xF020,   0xF0FF,  0xFFFD,
                                        0xFFFF, 0x10000, 0x1F600, 0x2A6D6, 0x10FFFF, 0x110000, 0xFFFFFFFF};
  static constexpr uint32_t kSelectors[] = {0xFE00, 0xFE0F, 0xE0100, 0xE01EF, 0};
  for (uint32_t code : kCodes) {
    font.GlyphForCode(code);
    font.CodeWidth(code);
    for (uint32_t selector : kSelectors) font.GlyphForVariation(code, selector);
  }
  // Every group boundary of the format 12 map, where off-by-ones live.
  const CmapFormat12& groups = font.program.cmap12;
  for (uint32_t g = 0; g < groups.group_count() && g < 256; ++g) {
    uint32_t start, end, glyph;
    groups.Group(g, &start, &end, &glyph);
    for (uint32_t code : {start - 1, start, end, end + 1}) font.GlyphForCode(code);
  }
  for (uint32_t glyph : {0u, 1u, 2u, 3u, font.program.numGlyphs - 1, font.program.numGlyphs, 0xFFFFu, 0x10000u})
    font.GlyphWidth(glyph);
  if (font.program.flags & FontProgramInfo::kUsable) {
    int32_t widths[256];
    font.CharWidths(0, 255, widths);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const std::span<const uint8_t> file(data, size);
  uint64_t start = 0;
  if (const auto members = zq::platform::ReadCollectionOffsets(file)) {
    if (members->empty()) return 0;
    start = members->front();
  }
  const auto tables = zq::platform::ReadTableDirectory(file, start);
  if (!tables) return 0;

  PdfFont font(nullptr);
  font.program.flags = FontProgramInfo::kUsable | FontProgramInfo::kEmbed | FontProgramInfo::kSubset;
  try {
    ParseTables(font, file, *tables);
  } catch (...) {
    // The strict mode's refusals; this record is not strict.
    return 0;
  }
  LookUp(font);
  return 0;
}
