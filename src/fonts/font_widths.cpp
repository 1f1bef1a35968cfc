// Code points to glyphs through the kept character maps, and widths in
// thousandths of an em: from the program's advances when it is usable, else
// measured through GDI on the font made at a height of 1000 units.
#include <algorithm>

#include "fonts/pdf_font.h"
#include "platform/kernel.h"

uint16_t PdfFont::GlyphForCode(uint32_t codePoint) const {
  uint16_t glyph = 0;
  if (!program.cmap12.empty())
    glyph = program.cmap12.Lookup(codePoint);
  else if (codePoint <= 0xFFFF && !program.cmap4.empty())
    glyph = program.cmap4.Lookup(codePoint);
  // A cmap may name glyphs the font does not have.
  return glyph < program.numGlyphs ? glyph : 0;
}

uint16_t PdfFont::GlyphForVariation(uint32_t base, uint32_t selector) const {
  const CmapFormat14::Variation variation = program.cmap14.Lookup(base, selector);
  if (variation.kind == CmapFormat14::Variation::kDefault) return GlyphForCode(base);
  if (variation.kind == CmapFormat14::Variation::kGlyph && variation.glyph < program.numGlyphs) return variation.glyph;
  return 0;
}

int32_t PdfFont::AdvanceWidth(uint32_t glyph) const {
  if (program.advances.empty() || program.unitsPerEm == 0) return 0;
  if (glyph < 3) return program.firstAdvances[glyph];
  const size_t index = std::min<size_t>(glyph, program.advances.size() - 1);
  return MulDiv(program.advances[index], 1000, program.unitsPerEm);
}

int32_t PdfFont::CodeWidth(uint32_t codePoint) const {
  if (program.fixedWidth != 0) return program.fixedWidth;
  return AdvanceWidth(GlyphForCode(codePoint));
}

int32_t PdfFont::GlyphWidth(uint32_t glyph) {
  if (program.fixedWidth != 0) return program.fixedWidth;
  const auto code = static_cast<uint16_t>(std::min<uint32_t>(glyph, 0xFFFF));
  usedCodes.first = std::min(usedCodes.first, code);
  usedCodes.last = std::max(usedCodes.last, code);
  if (code < 256) usedCodes.highestBelow256 = std::max(usedCodes.highestBelow256, code);

  // The first range that ends at or after the glyph.
  auto next = std::lower_bound(widthRanges.begin(), widthRanges.end(), code,
                               [](const WidthRange& range, uint16_t g) { return range.last < g; });
  if (next != widthRanges.end() && next->first <= code) return next->width;
  const int32_t width = AdvanceWidth(code);
  const bool hasPrevious = next != widthRanges.begin();
  auto previous = hasPrevious ? std::prev(next) : widthRanges.end();
  if (next != widthRanges.end() && next->first == code + 1 && next->width == width) {
    next->first = code;
    if (hasPrevious && previous->last + 1 == code && previous->width == width) {
      previous->last = next->last;
      widthRanges.erase(next);
    }
  } else if (hasPrevious && previous->last + 1 == code && previous->width == width) {
    previous->last = code;
  } else {
    widthRanges.insert(next, WidthRange{code, code, width});
  }
  return width;
}

void PdfFont::CharWidths(uint32_t first, uint32_t last, int32_t* widths) {
  if (last < first) return;
  if (program.flags & FontProgramInfo::kUsable) {
    for (uint32_t code = first;; ++code) {
      widths[code - first] = CodeWidth(code);
      if (code == last) break;
    }
    return;
  }
  const bool opened = OpenScreenDc();
  if (!GetCharWidth32W(dataDc, first, last, widths)) {
    for (uint32_t code = first;; ++code) {
      const WCHAR unit = static_cast<WCHAR>(code);
      SIZE extent{};
      widths[code - first] = GetTextExtentPoint32W(dataDc, &unit, 1, &extent) ? extent.cx : 0;
      if (code == last) break;
    }
  }
  if (opened) Release(kReleaseScreenDc);
  const int32_t overhang = metrics.otmTextMetrics.tmOverhang;
  if (overhang != 0) {
    for (uint32_t i = 0; i <= last - first; ++i) widths[i] -= overhang;
  }
}
