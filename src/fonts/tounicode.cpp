#include "fonts/tounicode.h"

#include <cstdio>
#include <cstring>

#include "core/pdf_exporter.h"
#include "fonts/pdf_font.h"
#include "fonts/subset.h"

namespace {

constexpr char kHead[] =
    "/CIDInit /ProcSet findresource\nbegin 12 dict\nbegin begincmap /CIDSystemInfo\n"
    "<< /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n/CMapName /Adobe-Identity-UCS def\n"
    "/CMapType 2 def\n1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
constexpr char kTail[] = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
constexpr uint32_t kBlockEntries = 100;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

bool Valid(uint32_t c) { return c >= 1 && c <= kMaxCodePoint; }

void AppendCodePoint(std::string& out, uint32_t c) {
  char hex[16];
  if (c < 0x10000)
    std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
  else
    std::snprintf(hex, sizeof hex, "%04X%04X", static_cast<unsigned>(0xD800 + ((c - 0x10000) >> 10)),
                  static_cast<unsigned>(0xDC00 + (c & 0x3FF)));
  out += hex;
}

}  // namespace

std::string BuildToUnicodeText(std::span<const uint32_t> table, std::span<const uint32_t> sequences,
                               uint32_t glyphCount) {
  std::string out(kHead);
  std::string block;
  uint32_t entries = 0;
  bool any = false;
  auto flush = [&] {
    if (entries == 0) return;
    char line[32];
    std::snprintf(line, sizeof line, "%u beginbfchar\n", entries);
    out += line;
    out += block;
    out += "endbfchar\n";
    block.clear();
    entries = 0;
    any = true;
  };
  const uint64_t glyphs = std::min<uint64_t>(glyphCount, table.size());
  for (uint64_t glyph = 0; glyph < glyphs; ++glyph) {
    const uint32_t value = table[glyph];
    if (value == 0) continue;
    std::string destination;
    if (value == kGlyphUsedWithoutCode) {
      if (glyph != 0) continue;
      destination = "0000";
    } else if (value >= kGlyphSequence) {
      const uint64_t index = value - kGlyphSequence;
      if (index >= sequences.size()) continue;
      const uint64_t count = sequences[index];
      if (count == 0 || count >= sequences.size() - index || !Valid(sequences[index + 1])) continue;
      for (uint64_t k = 1; k <= count; ++k) {
        const uint32_t c = sequences[index + k];
        if (!Valid(c)) break;
        AppendCodePoint(destination, c);
      }
    } else if (Valid(value)) {
      AppendCodePoint(destination, value);
    } else {
      continue;
    }
    char id[16];
    std::snprintf(id, sizeof id, "<%04X> <", static_cast<unsigned>(glyph));
    block += id;
    block += destination;
    block += ">\n";
    if (++entries == kBlockEntries) flush();
  }
  flush();
  if (!any) return {};
  out += kTail;
  return out;
}

uint32_t PdfFont::BuildToUnicode(ByteBuffer& out) const {
  if (kind != 7) return 0;
  const std::string text = BuildToUnicodeText(program.glyphToUnicode, program.sequences, program.numGlyphs);
  if (text.empty()) return 0;
  uint8_t* bytes = out.Reserve(text.size(), ByteBuffer::kFill);
  std::memcpy(bytes, text.data(), text.size());
  return static_cast<uint32_t>(text.size());
}

uint32_t PdfExporter::WriteToUnicode(const PdfFont& font) {
  ByteBuffer text;
  const uint32_t length = font.BuildToUnicode(text);
  if (length == 0) return 0;
  return WriteFlateStreamObject(text.data(), length, false);
}
