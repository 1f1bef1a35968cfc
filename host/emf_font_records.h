// The body of EMR_EXTCREATEFONTINDIRECTW records (for EmfBuilder::Record):
// the object handle, the LOGFONTW in its packed layout, and, unless only a
// logical font is wanted, the rest of an EXTLOGFONTW (full name, style,
// version fields, vendor and PANOSE).
#pragma once

#include <cstdint>
#include <string>

#include "host/byte_writer.h"

namespace zq::host {

struct LogicalFont {
  std::u16string face;    // at most 31 units are kept
  int32_t height = -240;  // twips; below 0 the em height
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charset = 1;  // DEFAULT_CHARSET
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::u16string fullName;  // at most 64 units
  std::u16string style;     // at most 32 units
};

enum class FontRecordLayout {
  kLogFontOnly,  // 4 + 92 bytes: the shortest legal record
  kExtLogFont,   // 4 + 320 bytes
};

constexpr size_t kLogFontSize = 92;
constexpr size_t kExtLogFontSize = 320;

// Names are written up to their field's size and padded with zeros.
Bytes FontRecordBody(uint32_t handle, const LogicalFont& font, FontRecordLayout layout = FontRecordLayout::kExtLogFont);

}  // namespace zq::host
