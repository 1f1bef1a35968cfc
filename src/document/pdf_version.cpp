// The PDF version level and the PDF/A part, kept in step: part 1 goes with
// level 1.4, part 3 with level 1.7 (the file header says 1.7 in every case).
#include "core/pdf_exporter.h"

namespace {

constexpr uint32_t kLevel14 = 14;
constexpr uint32_t kLevel17 = 17;

}  // namespace

void PdfExporter::SetPdfVersion(uint32_t level) {
  if (level == pdfVersion_ || (level != kLevel14 && level != kLevel17)) return;
  pdfVersion_ = level;
  flags_ &= ~ExporterFlags::kPdfAMask;
  if (pdfaPart_ == 0) {
    flags_ |= ExporterFlags::kPdfAOff;
  } else {
    pdfaPart_ = level == kLevel14 ? 1 : 3;
    flags_ |= level == kLevel14 ? ExporterFlags::kPdfA1 : ExporterFlags::kPdfA3;
  }
}

void PdfExporter::SetPdfA(bool on) {
  if (on) {
    if (pdfaPart_ != 0) return;
    if (pdfVersion_ == kLevel14) {
      pdfaPart_ = 1;
      flags_ = (flags_ & ~ExporterFlags::kPdfAMask) | ExporterFlags::kPdfA1;
    } else if (pdfVersion_ == kLevel17) {
      pdfaPart_ = 3;
      flags_ = (flags_ & ~ExporterFlags::kPdfAMask) | ExporterFlags::kPdfA3;
    }
    return;
  }
  if (pdfaPart_ == 0) return;
  pdfaPart_ = 0;
  if (pdfVersion_ == kLevel14 || pdfVersion_ == kLevel17)
    flags_ = (flags_ & ~ExporterFlags::kPdfAMask) | ExporterFlags::kPdfAOff;
}
