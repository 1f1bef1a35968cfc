// Advances and offsets of shaped glyphs in logical units of the selected
// font. The positions HarfBuzz gave the glyphs shaped last are used when the
// same glyphs come back; other glyphs get their plain advances.
#include <hb.h>

#include <algorithm>
#include <cstring>

#include "shaping/script_cache.h"

extern "C" HRESULT ScriptPlace(HDC dc, SCRIPT_CACHE* cache, const WORD* glyphs, int count,
                               const SCRIPT_VISATTR* attributes, SCRIPT_ANALYSIS* analysis, int* advances,
                               GOFFSET* offsets, ABC* abc) {
  (void)attributes;
  if (glyphs == nullptr || count <= 0 || analysis == nullptr || advances == nullptr) return E_INVALIDARG;
  HRESULT result = S_OK;
  const auto entry = zq::platform::PrepareScriptCache(dc, cache, &result);
  if (entry == nullptr) return result;
  const auto n = static_cast<size_t>(count);
  const bool known = entry->glyphs.size() == n && std::memcmp(entry->glyphs.data(), glyphs, n * sizeof(WORD)) == 0;
  hb_font_t* font = entry->font.get();
  const zq::platform::FontScale scale = entry->Scale();
  int64_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    const hb_position_t advance = known ? entry->advances[i] : hb_font_get_glyph_h_advance(font, glyphs[i]);
    advances[i] = scale.X(advance);
    total += advances[i];
    if (offsets != nullptr) {
      offsets[i].du = known ? scale.X(entry->xOffsets[i]) : 0;
      offsets[i].dv = known ? scale.Y(entry->yOffsets[i]) : 0;
    }
  }
  if (abc != nullptr) {
    // Bearings of the outer glyphs; the black part is the rest.
    hb_glyph_extents_t first{}, last{};
    const bool hasFirst = hb_font_get_glyph_extents(font, glyphs[0], &first);
    const bool hasLast = hb_font_get_glyph_extents(font, glyphs[n - 1], &last);
    abc->abcA = hasFirst ? scale.X(first.x_bearing) : 0;
    abc->abcC = hasLast ? advances[n - 1] - scale.X(int64_t{last.x_bearing} + last.width) : 0;
    const int64_t black = total - abc->abcA - abc->abcC;
    abc->abcB = static_cast<UINT>(std::clamp<int64_t>(black, 0, UINT32_MAX));
  }
  return S_OK;
}
