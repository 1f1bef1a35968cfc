#include "fonts/font_scale.h"

#include <algorithm>

#include "fonts/charsets.h"

namespace zq::platform {

namespace {

int64_t Magnitude(LONG value) {
  const int64_t wide = value;
  return std::min(wide < 0 ? -wide : wide, FontScale::kMaxExtent);
}

LONG Saturated(int64_t value) { return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool IsItalic(const FaceValues& v) { return (v.fsSelection & 0x1) != 0 || (v.macStyle & 0x2) != 0; }

// The family nibble of tmPitchAndFamily, from PANOSE, then from the IBM
// family class.
BYTE FamilyBits(const FaceValues& v) {
  switch (v.panose[0]) {
    case 2:
      if (v.panose[3] == 9) return FF_MODERN;
      if (v.panose[1] >= 11 && v.panose[1] <= 13) return FF_SWISS;
      if (v.panose[1] >= 2 && v.panose[1] <= 10) return FF_ROMAN;
      break;
    case 3:
      return FF_SCRIPT;
    case 4:
    case 5:
      return FF_DECORATIVE;
    default:
      break;
  }
  switch (v.familyClass >> 8) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
      return FF_ROMAN;
    case 8:
      return FF_SWISS;
    case 10:
      return FF_SCRIPT;
    case 9:
    case 12:
      return FF_DECORATIVE;
    default:
      return v.fixedPitch ? FF_MODERN : FF_DONTCARE;
  }
}

}  // namespace

FontScale::FontScale(const LOGFONTW& font, const FaceValues& face) {
  const int64_t cell = int64_t{face.winAscent} + face.winDescent;
  if (font.lfHeight < 0) {
    yNum_ = Magnitude(font.lfHeight);
    yDen_ = face.unitsPerEm;
  } else if (font.lfHeight > 0) {
    yNum_ = Magnitude(font.lfHeight);
    yDen_ = cell > 0 ? cell : face.unitsPerEm;
  } else {
    yNum_ = kDefaultEm;
    yDen_ = face.unitsPerEm;
  }
  if (font.lfWidth == 0 || face.averageWidth <= 0) {
    xNum_ = yNum_;
    xDen_ = yDen_;
  } else {
    xNum_ = Magnitude(font.lfWidth);
    xDen_ = face.averageWidth;
  }
}

LONG FontScale::Scale(int64_t units, int64_t num, int64_t den) {
  // |units| < 2^33 and num <= 2^24 here: the product fits.
  const int64_t product = units * num;
  const int64_t magnitude = ((product < 0 ? -product : product) + den / 2) / den;
  const int64_t value = product < 0 ? -magnitude : magnitude;
  return static_cast<LONG>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

TEXTMETRICW TextMetricsOf(const LOGFONTW& font, const FontFace& face, int dpiX, int dpiY) {
  const FaceValues& v = face.values();
  const FontScale scale(font, v);
  TEXTMETRICW tm{};
  tm.tmAscent = scale.Y(v.winAscent);
  tm.tmDescent = scale.Y(v.winDescent);
  tm.tmHeight = Saturated(int64_t{tm.tmAscent} + tm.tmDescent);
  tm.tmInternalLeading = Saturated(int64_t{tm.tmHeight} - scale.Y(v.unitsPerEm));
  const int64_t external =
      int64_t{v.lineGap} - ((int64_t{v.winAscent} + v.winDescent) - (int64_t{v.ascender} - v.descender));
  tm.tmExternalLeading = external > 0 ? scale.Y(external) : 0;
  tm.tmAveCharWidth = scale.X(v.averageWidth);
  tm.tmMaxCharWidth = scale.X(v.advanceWidthMax);
  tm.tmWeight = v.weightClass;
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = dpiX;
  tm.tmDigitizedAspectY = dpiY;
  tm.tmFirstChar = v.firstChar;
  tm.tmLastChar = v.lastChar;
  tm.tmDefaultChar = v.defaultChar;
  tm.tmBreakChar = v.breakChar;
  // A style the face lacks is simulated, and reported as such.
  tm.tmItalic = (IsItalic(v) || font.lfItalic) ? 255 : 0;
  tm.tmUnderlined = font.lfUnderline ? 255 : 0;
  tm.tmStruckOut = font.lfStrikeOut ? 255 : 0;
  tm.tmPitchAndFamily = static_cast<BYTE>((v.fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR |
                                          (v.trueTypeOutlines ? TMPF_TRUETYPE : 0) | FamilyBits(v));
  tm.tmCharSet = RealisedCharset(v, font.lfCharSet);
  return tm;
}

}  // namespace zq::platform
