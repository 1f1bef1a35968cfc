#include "fonts/font_program_info.h"

void FontProgramInfo::Reset() { *this = FontProgramInfo(); }

uint16_t FontProgramInfo::CachedGlyph(uint32_t codePoint) const {
  if (codePoint > kMaxCodePoint) return 0;
  const uint32_t plane = codePoint / kPlaneSize;
  const uint32_t index = codePoint % kPlaneSize;
  if (plane == 0) return basicGlyphs.empty() ? 0 : basicGlyphs[index];
  if (plane >= planeGlyphs.size() || planeGlyphs[plane].empty()) return 0;
  return planeGlyphs[plane][index];
}

bool FontProgramInfo::CacheGlyph(uint32_t codePoint, uint16_t glyph) {
  if (codePoint > kMaxCodePoint) return false;
  const uint32_t plane = codePoint / kPlaneSize;
  const uint32_t index = codePoint % kPlaneSize;
  std::vector<uint16_t>* cache = &basicGlyphs;
  if (plane != 0) {
    if (planeGlyphs.empty()) planeGlyphs.resize(kPlanes);
    cache = &planeGlyphs[plane];
  }
  if (cache->empty()) cache->assign(kPlaneSize, 0);
  (*cache)[index] = glyph;
  return true;
}
