#include "host/emf_font_records.h"

#include <algorithm>
#include <string_view>

namespace zq::host {

namespace {

constexpr size_t kFaceUnits = 32;
constexpr size_t kFullNameUnits = 64;
constexpr size_t kStyleUnits = 32;
constexpr size_t kPanoseSize = 10;

// A name field: the text cut to the field (keeping room for a terminator
// where the field needs one), then zeros to its end.
void NameField(ByteWriter& out, const std::u16string& text, size_t units, bool terminated) {
  const size_t kept = std::min(text.size(), terminated ? units - 1 : units);
  out.Utf16(std::u16string_view(text).substr(0, kept));
  out.Zeros(2 * (units - kept));
}

}  // namespace

Bytes FontRecordBody(uint32_t handle, const LogicalFont& font, FontRecordLayout layout) {
  ByteWriter out;
  out.U32(handle);
  out.I32(font.height).I32(font.width).I32(font.escapement).I32(font.orientation).I32(font.weight);
  out.U8(font.italic ? 1 : 0).U8(font.underline ? 1 : 0).U8(font.strikeOut ? 1 : 0).U8(font.charset);
  out.U8(font.outPrecision).U8(font.clipPrecision).U8(font.quality).U8(font.pitchAndFamily);
  NameField(out, font.face, kFaceUnits, true);
  if (layout == FontRecordLayout::kExtLogFont) {
    NameField(out, font.fullName, kFullNameUnits, false);
    NameField(out, font.style, kStyleUnits, false);
    out.U32(0).U32(0).U32(0).U32(0);  // version, style size, match, reserved
    out.Zeros(4);                     // vendor
    out.U32(0);                       // culture
    out.Zeros(kPanoseSize);
    out.PadTo(4);
  }
  return out.Take();
}

}  // namespace zq::host
