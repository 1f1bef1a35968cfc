// The handler of EMR_EXTCREATEFONTINDIRECTW: every logical font of the
// metafile is served by a font record, found among the records made so far
// or made now (at scale 100 first, then scaled), and the record's index is
// written back into the metafile record for text drawing.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>

#include "core/pdf_exporter.h"
#include "fonts/pdf_font.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "support/error.h"
#include "support/text_compare.h"

namespace {

// EMR_EXTCREATEFONTINDIRECTW: type, size, ihFont, then the LOGFONTW, the
// full name (64 units) and the style name (32 units) of the EXTLOGFONTW.
constexpr size_t kIhFontAt = 8;
constexpr size_t kLogFontAt = 12;
constexpr size_t kFaceNameAt = kLogFontAt + offsetof(LOGFONTW, lfFaceName);
constexpr size_t kFullNameAt = kLogFontAt + sizeof(LOGFONTW);
constexpr size_t kStyleNameAt = kFullNameAt + 2 * LF_FULLFACESIZE;
constexpr size_t kStyleNameUnits = LF_FACESIZE;
constexpr uint32_t kNoFont = 0xFFFFFFFFu;

constexpr LONG kDefaultHeight = -240;  // twips: 12 points
constexpr LONG kMeasureHeight = -1000;
// Heights and widths beyond this are clamped, so that no later negation
// or scaling overflows.
constexpr LONG kMaxExtent = 1 << 24;
constexpr int32_t kMaxScale = 10000;  // percent

// Every unit after the first NUL of a name becomes NUL; only the units
// that lie inside the record are touched.
void NormaliseName(uint8_t* record, uint32_t size, size_t at, size_t units) {
  bool ended = false;
  for (size_t i = 0; i < units && at + 2 * i + 2 <= size; ++i) {
    char16_t unit;
    std::memcpy(&unit, record + at + 2 * i, sizeof unit);
    if (ended && unit != 0) {
      unit = 0;
      std::memcpy(record + at + 2 * i, &unit, sizeof unit);
    }
    if (unit == 0) ended = true;
  }
}

LONG Clamped(LONG value) {
  if (value < -kMaxExtent) return -kMaxExtent;
  if (value > kMaxExtent) return kMaxExtent;
  return value;
}

// Deletes a measuring font unless it was handed on.
class MeasureFont {
 public:
  MeasureFont(PdfExporter& exporter, HFONT font) : exporter_(exporter), font_(font) {}
  ~MeasureFont() { Delete(); }
  MeasureFont(const MeasureFont&) = delete;
  MeasureFont& operator=(const MeasureFont&) = delete;
  HFONT get() const { return font_; }
  HFONT Forget() { return std::exchange(font_, nullptr); }
  void Delete() {
    if (font_ == nullptr) return;
    exporter_.DeselectGdiObject(font_);
    DeleteObject(font_);
    font_ = nullptr;
  }

 private:
  PdfExporter& exporter_;
  HFONT font_;
};

}  // namespace

bool FaceNameMatches(HDC dc, char16_t* face) {
  WCHAR reported[LF_FACESIZE + 1] = {};
  if (GetTextFaceW(dc, LF_FACESIZE, reported) <= 0) return false;
  if (!AsciiEqualNoCaseW(reported, face, LF_FACESIZE)) return false;
  size_t i = 0;
  for (; i < LF_FACESIZE && reported[i] != 0; ++i) face[i] = reported[i];
  for (; i < LF_FACESIZE; ++i) face[i] = 0;
  return true;
}

void PdfExporter::SelectGdiObject(HGDIOBJ object) {
  if (referenceDc_ == nullptr) return;
  if (object == nullptr) {
    if (displacedObject_ != nullptr && selectedObject_ != displacedObject_) {
      SelectObject(referenceDc_, displacedObject_);
      selectedObject_ = displacedObject_;
    }
    return;
  }
  if (object == selectedObject_) return;
  HGDIOBJ previous = SelectObject(referenceDc_, object);
  if (previous == nullptr) return;
  if (displacedObject_ == nullptr) displacedObject_ = previous;
  selectedObject_ = object;
}

void PdfExporter::DeselectGdiObject(HGDIOBJ object) {
  if (object != nullptr && object == selectedObject_) SelectGdiObject(nullptr);
}

uint32_t PdfExporter::FindFontRecord(const LOGFONTW& font, size_t first) const {
  for (size_t i = first; i < fonts_.size(); ++i) {
    LOGFONTW candidate = fonts_[i].logfont;
    candidate.lfWidth = fonts_[i].horizontalScale;
    candidate.lfHeight = font.lfHeight;
    candidate.lfUnderline = font.lfUnderline;
    candidate.lfStrikeOut = font.lfStrikeOut;
    if (std::memcmp(&candidate, &font, sizeof font) == 0) return static_cast<uint32_t>(i + 1);
  }
  return 0;
}

int32_t PdfExporter::GetFontTextMetric(const LOGFONTW& font) {
  LOGFONTW natural = font;
  natural.lfWidth = 0;
  MeasureFont measure(*this, CreateFontIndirectW(&natural));
  if (measure.get() == nullptr) return 0;
  SelectGdiObject(measure.get());
  TEXTMETRICW tm{};
  const bool ok = GetTextMetricsW(referenceDc_, &tm) != 0;
  measure.Delete();
  return ok ? tm.tmAveCharWidth : 0;
}

bool PdfExporter::CreateMeasureFont(LOGFONTW& font, int32_t scale, HFONT* measure, uint32_t* record) {
  *record = 0;
  LOGFONTW request = font;
  request.lfHeight = kMeasureHeight;
  if (request.lfOutPrecision == OUT_DEFAULT_PRECIS) request.lfOutPrecision = OUT_TT_PRECIS;
  *measure = CreateFontIndirectW(&request);
  if (*measure == nullptr) return false;
  SelectGdiObject(*measure);
  if (!FaceNameMatches(referenceDc_, font.lfFaceName)) return false;
  LOGFONTW lookup = font;
  lookup.lfWidth = scale;
  *record = FindFontRecord(lookup, 0);
  if (*record != 0) {
    DeselectGdiObject(*measure);
    DeleteObject(*measure);
    *measure = nullptr;
  }
  return true;
}

void PdfExporter::CreateFontRecord(uint8_t* record, uint32_t size) {
  if (record == nullptr || size < kIhFontAt + 4) return;
  if (size < kLogFontAt + sizeof(LOGFONTW)) {
    // Too short for a logical font: text that selects it draws nothing.
    std::memcpy(record + kIhFontAt, &kNoFont, sizeof kNoFont);
    return;
  }
  // 1. Names normalised in place; a default height; absurd values clamped.
  NormaliseName(record, size, kFaceNameAt, LF_FACESIZE);
  NormaliseName(record, size, kFullNameAt, LF_FULLFACESIZE);
  NormaliseName(record, size, kStyleNameAt, kStyleNameUnits);
  LOGFONTW logical;
  std::memcpy(&logical, record + kLogFontAt, sizeof logical);
  logical.lfHeight = logical.lfHeight >= 0 ? kDefaultHeight : Clamped(logical.lfHeight);
  std::memcpy(record + kLogFontAt, &logical.lfHeight, sizeof logical.lfHeight);
  const LONG width = logical.lfWidth < 0 ? -Clamped(logical.lfWidth) : Clamped(logical.lfWidth);

  // 2. The scale of a requested width against the font's own.
  int32_t scale = 100;
  if (width != 0) {
    const int32_t average = GetFontTextMetric(logical);
    if (average > 0) {
      scale = std::clamp(MulDiv(width, 100, average), 1, kMaxScale);
      logical.lfWidth = scale;
    } else {
      logical.lfWidth = 100;
    }
  }

  // 3. A record that serves this font already.
  uint32_t result = FindFontRecord(logical, 0);
  if (result == 0) {
    // 4. The passes: the font at scale 100 unless known, then the scaled one.
    LOGFONTW plain = logical;
    plain.lfWidth = 100;
    const uint32_t plainRecord = FindFontRecord(plain, 0);
    struct Pass {
      int32_t width;
      int32_t scale;
    };
    Pass passes[2];
    int count = 0;
    if (plainRecord != 0) {
      if (scale == 100) {
        result = plainRecord;
      } else {
        passes[count++] = {MulDiv(fonts_[plainRecord - 1].naturalWidth, scale, 100), scale};
      }
    } else {
      passes[count++] = {0, 100};
      if (scale != 100) passes[count++] = {0, scale};
    }
    int32_t natural = plainRecord != 0 ? fonts_[plainRecord - 1].naturalWidth : 0;
    for (int p = 0; p < count; ++p) {
      Pass& pass = passes[p];
      result = RunFontPass(logical, pass.width, pass.scale, natural);
      if (p == 0 && count == 2) {
        natural = fonts_[result - 1].naturalWidth;
        passes[1].width = MulDiv(natural, scale, 100);
      }
    }
  }
  // 7. Text drawing finds the record through the metafile record.
  const uint32_t index = result - 1;
  std::memcpy(record + kIhFontAt, &index, sizeof index);
}

uint32_t PdfExporter::RunFontPass(const LOGFONTW& logical, int32_t width, int32_t scale, int32_t natural) {
  LOGFONTW font = logical;
  font.lfWidth = width;
  HFONT handle = nullptr;
  uint32_t found = 0;
  bool appended = false;
  try {
    const bool matched = CreateMeasureFont(font, scale, &handle, &found);
    if (found != 0) return found;
    uint32_t fontOptions = fontOptions_;
    if (!matched) {
      if (handle == nullptr) RaiseError(kErrorInternal);
      fontOptions |= PdfFont::kOptionFaceSubstituted;
    }
    fonts_.emplace_back(this);
    appended = true;
    PdfFont& created = fonts_.back();
    if (pdfaPart_ != 0) {
      fontOptions |= PdfFont::kOptionEmbed;
      created.flags |= PdfFont::kStrict;
    }
    const uint32_t shared =
        created.InitFromGdiFont(referenceDc_, std::exchange(handle, nullptr), font, scale, natural, fontOptions);
    if (scale != 100) created.simulation |= PdfFont::kSimulateScale;

    uint32_t same = shared;
    if (same == 0 && (created.flags & PdfFont::kProgramExamined)) {
      constexpr uint32_t kCompared =
          FontProgramInfo::kUsable | FontProgramInfo::kEmbed | FontProgramInfo::kSubset | FontProgramInfo::kCffProgram;
      for (size_t i = 0; i + 1 < fonts_.size() && same == 0; ++i) {
        const PdfFont& other = fonts_[i];
        if (!(other.flags & PdfFont::kProgramExamined) ||
            (other.program.flags & kCompared) != (created.program.flags & kCompared))
          continue;
        const bool equal = (created.program.flags & FontProgramInfo::kUsable)
                               ? std::memcmp(other.program.key, created.program.key, FontProgramInfo::kKeySize) == 0
                               : std::memcmp(&other.metrics, &created.metrics, sizeof created.metrics) == 0;
        if (equal) same = static_cast<uint32_t>(i + 1);
      }
    }
    if (same != 0) {
      if (fonts_[same - 1].simulation == created.simulation) {
        DeselectGdiObject(created.font);
        fonts_.pop_back();
        return same;
      }
      // Its text is encoded by the record with the same program.
      created.substitute = same;
      created.flags &= ~(PdfFont::kUsedInText | PdfFont::kUsedInField);
      created.program.Reset();
    }
    return static_cast<uint32_t>(fonts_.size());
  } catch (...) {
    SelectGdiObject(nullptr);
    if (appended) fonts_.pop_back();
    if (handle != nullptr) DeleteObject(handle);
    throw;
  }
}
