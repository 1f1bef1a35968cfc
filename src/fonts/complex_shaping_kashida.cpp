#include "fonts/complex_shaping_kashida.h"

#include <algorithm>

#include "fonts/pdf_font.h"
#include "fonts/text_encoding_runs.h"
#include "fonts/text_shaper.h"
#include "platform/kernel.h"

namespace {

constexpr uint32_t kNothingKnown = 0;
constexpr uint32_t kUsedUnknown = 0x1000000;
constexpr uint32_t kTatweel = 0x0640;

}  // namespace

uint32_t JoiningClass(const TextShaper& shaper, ShapingCluster& cluster) {
  if (cluster.joining == 0) {
    const char16_t unit = cluster.firstChar < shaper.charCount ? shaper.characters[cluster.firstChar] : u'\0';
    switch (GetRtlCharset(unit)) {
      case 178:
        cluster.joining = ShapingCluster::kArabic;
        break;
      case 177:
        cluster.joining = ShapingCluster::kHebrew;
        break;
      default:
        cluster.joining = ShapingCluster::kOther;
    }
  }
  return cluster.joining;
}

uint32_t FillWithKashidas(KashidaContext& context, ShapingCluster& left, ShapingCluster& cluster) {
  PdfFont& font = context.font;
  TextShaper& shaper = context.shaper;
  const uint16_t kashida = font.kashida.glyph;
  int32_t width = font.kashida.width;
  // A kashida without a positive width fills nothing (and divides nothing).
  if (kashida == 0 || width <= 0) return 0;
  const int32_t extra = cluster.advance1000 - cluster.placed;
  if (extra < width) return 0;
  if (JoiningClass(shaper, cluster) != ShapingCluster::kArabic || JoiningClass(shaper, left) != ShapingCluster::kArabic)
    return 0;

  std::vector<uint32_t>& table = font.program.glyphToUnicode;
  uint32_t former = 0;
  if (kashida < table.size()) {
    former = table[kashida];
    if (former == kNothingKnown || former == kUsedUnknown) table[kashida] = kTatweel;
  }
  // Read again: the glyph now counts among the font's used glyphs.
  width = font.GlyphWidth(kashida);
  if (width <= 0) return 0;
  KashidaFill fill = CountKashidas(extra, width);
  int64_t covered = extra;
  if (fill.count > kMaxKashidasPerCluster) {
    fill.count = kMaxKashidasPerCluster;
    fill.rest = 0;
    covered = int64_t{fill.count} * width;
  }
  if (fill.count <= 0) return 0;
  const int32_t em = shaper.emSize;
  const auto count = static_cast<uint32_t>(fill.count);

  ShapedGlyph filler;
  filler.code = kashida;
  filler.codePoint = former;
  filler.xAdvance = MulDiv(width, em, 1000);
  filler.width = width;
  filler.placedAdvance = width;
  std::vector<ShapedGlyph>& glyphs = shaper.glyphs;
  const auto at = glyphs.begin() + static_cast<std::ptrdiff_t>(cluster.firstRecord);
  glyphs.insert(at, count, filler);
  if (fill.rest != 0) {
    ShapedGlyph& narrowed = glyphs[cluster.firstRecord + count - 1];
    narrowed.xAdvance = MulDiv(fill.rest, em, 1000);
    narrowed.xOffset = fill.rest - width;
    narrowed.flags |= ShapedGlyph::kPositioned;
  }
  cluster.firstRecord += count;
  cluster.glyphs += count;

  // What the kashidas fill no longer has to be stretched by the glyphs.
  int64_t rest = covered * 10;
  const uint32_t own = cluster.glyphs - count;
  for (uint32_t q = 0; q < own; ++q) {
    ShapedGlyph& glyph = glyphs[cluster.firstRecord + q];
    const int64_t d = glyph.differenceAfter;
    if (d >= 0) continue;
    if (rest + d > 0) {
      glyph.differenceAfter = 0;
      glyph.xAdvance = MulDiv(glyph.width * 10, em, 10000);
      rest += d;
    } else {
      glyph.differenceAfter = static_cast<int32_t>(rest + d);
      glyph.xAdvance = MulDiv(static_cast<int>(std::clamp<int64_t>(int64_t{glyph.width} * 10 - d - rest, INT32_MIN,
                                                                    INT32_MAX)),
                              em, 10000);
      break;
    }
  }
  return count;
}
