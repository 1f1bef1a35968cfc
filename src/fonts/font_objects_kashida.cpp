// What the font objects hand to other parts of the subsystem: the kashida
// glyph for complex-script justification and the bytes of a CFF program.
#include "fonts/pdf_font.h"
#include "platform/shaping.h"

namespace {
constexpr uint32_t kTatweel = 0x0640;
constexpr WORD kNoGlyph = 0xFFFF;
}  // namespace

uint32_t PdfFont::FindKashida() {
  kashida = Kashida{};
  SCRIPT_FONTPROPERTIES properties{};
  properties.cBytes = sizeof properties;
  SCRIPT_CACHE cache = nullptr;
  if (FAILED(ScriptGetFontProperties(referenceDc, &cache, &properties))) {
    properties = SCRIPT_FONTPROPERTIES{};
  }
  ScriptFreeCache(&cache);
  if (properties.wgKashida != 0 && properties.wgKashida != kNoGlyph) {
    kashida.glyph = properties.wgKashida;
    kashida.width = properties.iKashidaWidth;
    return kashida.glyph;
  }
  // Without an answer the program's own cmap knows the tatweel.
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
