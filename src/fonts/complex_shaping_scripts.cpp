// The script knowledge shaping works with: the script-properties table
// taken at the start of the export, the character sets of right-to-left
// units, and the check that a cluster map can be trusted.
#include "core/pdf_exporter.h"
#include "fonts/complex_shaping.h"
#include "fonts/pdf_font.h"

namespace {

struct RtlRange {
  char16_t first, last;
  uint8_t charset;
};
constexpr RtlRange kRtlRanges[] = {
    {0x0590, 0x05FF, 177}, {0x0600, 0x077F, 178}, {0x08A0, 0x08FF, 178}, {0xFB1D, 0xFB4F, 177},
    {0xFB50, 0xFDCF, 178}, {0xFDF0, 0xFDFF, 178}, {0xFE70, 0xFEFE, 178},
};

}  // namespace

uint8_t GetRtlCharset(char16_t unit) {
  for (const RtlRange& range : kRtlRanges) {
    if (unit >= range.first && unit <= range.last) return range.charset;
  }
  return 0;
}

bool IsClusterMapUsable(const WORD* map, uint32_t chars, uint32_t glyphs, bool rightToLeft) {
  for (uint32_t j = 0; j < chars; ++j) {
    if (map[j] >= glyphs) return false;
    if (j > 0 && (rightToLeft ? map[j] > map[j - 1] : map[j] < map[j - 1])) return false;
  }
  return true;
}

void PdfExporter::LoadScriptProperties() {
  scriptProperties_ = nullptr;
  scriptPropertyCount_ = 0;
  if (FAILED(ScriptGetProperties(&scriptProperties_, &scriptPropertyCount_)) || scriptPropertyCount_ < 0) {
    scriptProperties_ = nullptr;
    scriptPropertyCount_ = 0;
  }
}

int PdfFont::GetScriptProperties(const SCRIPT_PROPERTIES*** table) const {
  *table = owner != nullptr ? owner->scriptProperties_ : nullptr;
  return *table != nullptr ? owner->scriptPropertyCount_ : 0;
}
