// Face names, text metrics and outline metrics of the selected font,
// computed from the font's own tables at the logical font's height.
#include <algorithm>
#include <cstring>
#include <vector>

#include "fonts/charsets.h"
#include "fonts/font_objects.h"
#include "fonts/font_scale.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

using zq::platform::FaceValues;
using zq::platform::FontScale;
using zq::platform::SelectedFont;

// The selected font, when it has a face; sets the last error otherwise.
bool Selected(HDC dc, SelectedFont* selected) {
  if (!zq::platform::GetSelectedFont(dc, selected)) return false;
  if (selected->face == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return true;
}

UINT Unsigned(LONG value) { return value < 0 ? 0u : static_cast<UINT>(value); }

// The whole structure followed by its four names.
std::vector<uint8_t> OutlineMetrics(const SelectedFont& selected) {
  const zq::platform::FontFace& face = *selected.face;
  const FaceValues& v = face.values();
  const FontScale scale(selected.logfont, v);
  OUTLINETEXTMETRICW m{};
  m.otmTextMetrics = zq::platform::TextMetricsOf(selected.logfont, face, selected.dpiX, selected.dpiY);
  std::memcpy(&m.otmPanoseNumber, v.panose, sizeof m.otmPanoseNumber);
  m.otmfsSelection = v.fsSelection;
  m.otmfsType = v.fsType;
  m.otmsCharSlopeRise = v.caretSlopeRise;
  m.otmsCharSlopeRun = v.caretSlopeRun;
  // post.italicAngle is 16.16 degrees; the field holds tenths.
  m.otmItalicAngle = static_cast<int>((int64_t{v.italicAngle} * 10) / 65536);
  m.otmEMSquare = v.unitsPerEm;
  m.otmAscent = scale.Y(v.typoAscender);
  m.otmDescent = scale.Y(v.typoDescender);
  m.otmLineGap = Unsigned(scale.Y(v.typoLineGap));
  m.otmsCapEmHeight = Unsigned(scale.Y(v.capHeight));
  m.otmsXHeight = Unsigned(scale.Y(v.xHeight));
  m.otmrcFontBox = RECT{scale.X(v.xMin), scale.Y(v.yMax), scale.X(v.xMax), scale.Y(v.yMin)};
  m.otmMacAscent = scale.Y(v.ascender);
  m.otmMacDescent = scale.Y(v.descender);
  m.otmMacLineGap = Unsigned(scale.Y(v.lineGap));
  m.otmusMinimumPPEM = v.lowestRecPpem;
  m.otmptSubscriptSize = POINT{scale.X(v.subscript[0]), scale.Y(v.subscript[1])};
  m.otmptSubscriptOffset = POINT{scale.X(v.subscript[2]), scale.Y(v.subscript[3])};
  m.otmptSuperscriptSize = POINT{scale.X(v.superscript[0]), scale.Y(v.superscript[1])};
  m.otmptSuperscriptOffset = POINT{scale.X(v.superscript[2]), scale.Y(v.superscript[3])};
  m.otmsStrikeoutSize = Unsigned(scale.Y(v.strikeoutSize));
  m.otmsStrikeoutPosition = scale.Y(v.strikeoutPosition);
  m.otmsUnderscoreSize = scale.Y(v.underlineThickness);
  m.otmsUnderscorePosition = scale.Y(v.underlinePosition);

  const std::u16string* names[4] = {&face.family(), &face.full_name(), &face.style(), &face.unique_name()};
  char** fields[4] = {&m.otmpFamilyName, &m.otmpFaceName, &m.otmpStyleName, &m.otmpFullName};
  size_t size = sizeof m;
  for (int i = 0; i < 4; ++i) {
    *fields[i] = reinterpret_cast<char*>(static_cast<uintptr_t>(size));
    size += (names[i]->size() + 1) * sizeof(char16_t);
  }
  m.otmSize = static_cast<UINT>(size);
  std::vector<uint8_t> bytes(size, 0);
  std::memcpy(bytes.data(), &m, sizeof m);
  for (int i = 0; i < 4; ++i) {
    const auto at = reinterpret_cast<uintptr_t>(*fields[i]);
    std::memcpy(bytes.data() + at, names[i]->data(), names[i]->size() * sizeof(char16_t));
  }
  return bytes;
}

}  // namespace

extern "C" {

int GetTextFaceW(HDC dc, int count, WCHAR* face) {
  SelectedFont selected;
  if (!Selected(dc, &selected)) return 0;
  const std::u16string& family = selected.face->family();
  const size_t length = std::min<size_t>(family.size(), LF_FACESIZE - 1);
  if (face == nullptr) return static_cast<int>(length + 1);
  if (count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t copied = std::min(length, static_cast<size_t>(count) - 1);
  std::memcpy(face, family.data(), copied * sizeof(WCHAR));
  face[copied] = 0;
  return static_cast<int>(copied + 1);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  SelectedFont selected;
  if (metrics == nullptr || !Selected(dc, &selected)) return FALSE;
  if (ZqTestShouldFail("GetTextMetricsW")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *metrics = zq::platform::TextMetricsOf(selected.logfont, *selected.face, selected.dpiX, selected.dpiY);
  return TRUE;
}

UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics) {
  SelectedFont selected;
  if (!Selected(dc, &selected)) return 0;
  if (ZqTestShouldFail("GetOutlineTextMetricsW")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  try {
    const std::vector<uint8_t> bytes = OutlineMetrics(selected);
    if (metrics == nullptr || size == 0) return static_cast<UINT>(bytes.size());
    const size_t copied = std::min<size_t>(size, bytes.size());
    std::memcpy(metrics, bytes.data(), copied);
    return static_cast<UINT>(copied);
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
}

int GetTextCharset(HDC dc) {
  SelectedFont selected;
  if (!Selected(dc, &selected)) return DEFAULT_CHARSET;
  return zq::platform::RealisedCharset(selected.face->values(), selected.logfont.lfCharSet);
}

}  // extern "C"
