// Character widths and text extents of the selected font: FreeType's
// advances in font units, scaled like every other metric.
#include <algorithm>

#include "fonts/font_objects.h"
#include "fonts/font_scale.h"
#include "fonts/font_state.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

// One call covers at most every code point.
constexpr uint64_t kMaxCodes = 0x110000;
// Extents beyond this many font units are clamped before scaling.
constexpr int64_t kMaxExtentUnits = int64_t{1} << 32;

}  // namespace

extern "C" {

BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths) {
  using namespace zq::platform;
  SelectedFont selected;
  if (!GetSelectedFont(dc, &selected)) return FALSE;
  if (selected.face == nullptr || widths == nullptr || last < first || uint64_t{last} - first >= kMaxCodes) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (ZqTestShouldFail("GetCharWidth32W")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const FontScale scale(selected.logfont, selected.face->values());
  std::lock_guard lock(FontLock());
  for (uint64_t code = first; code <= last; ++code) {
    const uint32_t glyph = selected.face->GlyphFor(static_cast<uint32_t>(code));
    widths[code - first] = scale.X(selected.face->AdvanceOf(glyph));
  }
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC dc, const WCHAR* text, int count, SIZE* size) {
  using namespace zq::platform;
  SelectedFont selected;
  if (!GetSelectedFont(dc, &selected)) return FALSE;
  if (selected.face == nullptr || size == nullptr || count < 0 || (count > 0 && text == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const FontFace& face = *selected.face;
  const FontScale scale(selected.logfont, face.values());
  int64_t units = 0;
  {
    std::lock_guard lock(FontLock());
    for (int i = 0; i < count; ++i) {
      uint32_t code = text[i];
      if (code >= 0xD800 && code <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
        ++i;
      }
      units = std::min(units + face.AdvanceOf(face.GlyphFor(code)), kMaxExtentUnits);
    }
  }
  size->cx = scale.X(units);
  size->cy = TextMetricsOf(selected.logfont, face, selected.dpiX, selected.dpiY).tmHeight;
  return TRUE;
}

}  // extern "C"
