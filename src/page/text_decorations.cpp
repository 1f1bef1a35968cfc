// Where synthetic underline and strikeout lines and the link area of a run
// lie: from the font program's post, OS/2 and hhea values when the program
// is usable, else from the metrics GDI gives for the 1000-unit font.
#include <cstdint>

#include "fonts/pdf_font.h"
#include "page/text_drawing.h"
#include "platform/kernel.h"

namespace {

constexpr uint16_t kSelectionUnderscore = 0x2;
constexpr uint16_t kSelectionStrikeout = 0x10;

bool ProgramUsable(const PdfFont& font) {
  return (font.program.flags & FontProgramInfo::kUsable) && font.program.unitsPerEm != 0;
}

// A value of the program in font units, at the run's em size.
int32_t Scaled(const PdfFont& font, int32_t value, int32_t em) {
  return MulDiv(value, em, font.program.unitsPerEm);
}

// A value of the 1000-unit font, at the run's em size.
int32_t At1000(int32_t value, int32_t em) { return MulDiv(em, value, 1000); }

}  // namespace

std::optional<TextBand> UnderlineBand(const PdfFont& font, int32_t y, int32_t em) {
  const FontProgramInfo& program = font.program;
  if (ProgramUsable(font)) {
    if (program.fsSelection & kSelectionUnderscore) return std::nullopt;
    if (program.flags & FontProgramInfo::kPostRead) {
      TextBand band;
      band.top = y - Scaled(font, program.underlinePosition, em);
      band.bottom = band.top + (program.underlineThickness != 0 ? Scaled(font, program.underlineThickness, em) : 4);
      return band;
    }
  }
  const OUTLINETEXTMETRICW& m = font.metrics;
  TextBand band;
  if (m.otmsUnderscoreSize != 0) {
    band.top = y - At1000(m.otmsUnderscorePosition, em);
    band.bottom = band.top + At1000(m.otmsUnderscoreSize, em);
  } else if (m.otmTextMetrics.tmDescent != 0) {
    band.top = y + At1000(m.otmTextMetrics.tmDescent / 2, em);
    band.bottom = band.top + At1000(m.otmTextMetrics.tmDescent / 3, em);
  } else {
    return std::nullopt;
  }
  return band;
}

std::optional<TextBand> StrikeoutBand(const PdfFont& font, int32_t y, int32_t em) {
  const FontProgramInfo& program = font.program;
  TextBand band;
  if (ProgramUsable(font)) {
    if (program.fsSelection & kSelectionStrikeout) return std::nullopt;
    band.top = y - Scaled(font, program.yStrikeoutPosition, em);
    const int32_t z = program.yStrikeoutSize;
    if (z < 0 || z > 2) {
      band.bottom = band.top + Scaled(font, z, em);
    } else {
      band.bottom = band.top + 4;
      if (z == 2) band.top -= 4;
    }
    return band;
  }
  const OUTLINETEXTMETRICW& m = font.metrics;
  if (m.otmsStrikeoutSize != 0) {
    band.top = y - At1000(m.otmsStrikeoutPosition, em);
    band.bottom = band.top + At1000(static_cast<int32_t>(m.otmsStrikeoutSize), em);
  } else if (m.otmTextMetrics.tmAscent != 0) {
    band.top = y - At1000(m.otmTextMetrics.tmAscent / 3, em);
    band.bottom = band.top + At1000(50, em);
  } else {
    return std::nullopt;
  }
  return band;
}

TextBand LinkBand(const PdfFont& font, int32_t y, int32_t em) {
  TextBand band;
  if (ProgramUsable(font)) {
    band.top = y - Scaled(font, font.program.ascender, em);
    band.bottom = y - Scaled(font, font.program.descender, em);
  } else {
    band.top = y - At1000(font.metrics.otmTextMetrics.tmAscent, em);
    band.bottom = y + At1000(font.metrics.otmTextMetrics.tmDescent, em);
  }
  return band;
}
