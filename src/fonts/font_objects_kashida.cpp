// What the font objects hand to other parts of the subsystem: the kashida
// glyph for complex-script justification and the bytes of a CFF program.
#include "fonts/pdf_font.h"

namespace {
constexpr uint32_t kTatweel = 0x0640;
}  // namespace

uint32_t PdfFont::FindKashida() {
  // Stand-in until complex-script shaping lands: the script's own font
  // properties (ScriptGetFontProperties) are not asked; the program's cmap is.
  kashida = Kashida{};
  const uint16_t glyph = GlyphForCode(kTatweel);
  if (glyph == 0) return 0;
  kashida.glyph = glyph;
  kashida.width = CodeWidth(kTatweel);
  return glyph;
}

uint64_t PdfFont::CffProgramBytes(ByteBuffer& scratch) const {
  scratch.Assign(program.cffProgram);
  return scratch.size();
}
