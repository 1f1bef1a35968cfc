// The /CIDSet stream of PDF/A: which CIDs (here glyph ids) the embedded
// subset holds.
#include <algorithm>
#include <vector>

#include "core/pdf_exporter.h"

namespace {
constexpr size_t kCidSetBytes = 8192;
}  // namespace

uint32_t PdfExporter::WriteCidSet(const PdfFont& font) {
  if (pdfaPart_ == 0) return 0;
  std::vector<uint8_t> bits(kCidSetBytes, 0);
  bits[0] = 0x80;
  if (pdfaPart_ == 3) {
    const size_t glyphs = std::min<size_t>(font.program.numGlyphs, kCidSetBytes * 8);
    std::fill(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(glyphs / 8), uint8_t{0xFF});
    if (glyphs % 8 != 0) bits[glyphs / 8] = static_cast<uint8_t>(0xFF00u >> (glyphs % 8));
  } else {
    const std::vector<uint32_t>& table = font.program.glyphToUnicode;
    const size_t glyphs = std::min<size_t>(table.size(), kCidSetBytes * 8);
    for (size_t g = 0; g < glyphs; ++g)
      if (table[g] != 0) bits[g / 8] |= static_cast<uint8_t>(0x80u >> (g % 8));
  }
  size_t length = kCidSetBytes;
  while (length > 1 && bits[length - 1] == 0) --length;

  return WriteFlateStreamObject(bits.data(), length, true);
}
