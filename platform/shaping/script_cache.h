// The script cache: per SCRIPT_CACHE value the HarfBuzz font over the bytes
// of the font that the context had selected, the logical font that scales
// its units, and the positions of the last glyphs shaped, which placing
// reads back. Values are checked against the caches handed out.
#pragma once

#include <hb.h>

#include <memory>
#include <vector>

#include "fonts/font_face.h"
#include "fonts/font_scale.h"
#include "platform/shaping.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

struct HbFontDeleter {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};

struct ScriptCacheEntry {
  std::shared_ptr<FontFace> face;
  LOGFONTW logfont{};
  std::unique_ptr<hb_font_t, HbFontDeleter> font;
  // Positions in font units of the glyphs shaped last, in visual order.
  std::vector<WORD> glyphs;
  std::vector<hb_position_t> advances, xOffsets, yOffsets;

  FontScale Scale() const { return FontScale(logfont, face->values()); }
};

// The entry for the cache, made and registered when *cache is null, with
// the font selected into `dc` (the cached one when `dc` is null). Null with
// the error in *result: E_INVALIDARG for a null pointer, a value not handed
// out or a context that is not live, E_PENDING for a null context and no
// cached font, E_FAIL for a font without a usable face.
std::shared_ptr<ScriptCacheEntry> PrepareScriptCache(HDC dc, SCRIPT_CACHE* cache, HRESULT* result);

}  // namespace zq::platform

#pragma GCC visibility pop
