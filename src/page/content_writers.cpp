// Writers of page content operators: numbers, colours, rectangles, filled
// rectangles and the translucent graphics state. Positions are twips of the
// page box, written as points with y growing upwards.
#include <algorithm>

#include "core/number_format.h"
#include "core/pdf_exporter.h"

void PdfExporter::WriteNumber(int32_t value, int32_t divisor) {
  char text[24];
  const size_t length = FormatPdfNumber(value, text, divisor);
  AppendContent(text, length);
}

void PdfExporter::WriteColour(uint32_t colour) {
  for (int shift = 0; shift <= 16; shift += 8) {
    WriteNumber(static_cast<int32_t>(colour >> shift & 0xFF), 255);
    AppendContent(" ");
  }
}

void PdfExporter::SetFillColour(uint32_t colour) {
  if (colour == engine_.lastFill) return;
  engine_.lastFill = colour;
  if (colour == kNoColour) return;
  WriteColour(colour);
  AppendContent("scn\n");
  CheckContentLimit();
}

void PdfExporter::WriteRectangle(int64_t x, int64_t y, int64_t width, int64_t height) {
  WriteNumber(ClampToInt32(x), 20);
  AppendContent(" ");
  WriteNumber(ClampToInt32(y), 20);
  AppendContent(" ");
  WriteNumber(ClampToInt32(width), 20);
  AppendContent(" ");
  WriteNumber(ClampToInt32(height), 20);
}

void PdfExporter::WriteBoxRectangle(const TwipsRect& rect) {
  const TwipsRect& box = engine_.box;
  WriteRectangle(int64_t{rect.left} - box.left, int64_t{box.bottom} - rect.bottom, int64_t{rect.right} - rect.left,
                 int64_t{rect.bottom} - rect.top);
}

void PdfExporter::FillRectangle(const TwipsRect& rect, bool piecesReady) {
  if (engine_.lastFill == kNoColour) return;
  TwipsRect limited = rect;
  if (flags_ & ExporterFlags::kPageLimit) {
    const TwipsRect& clip = engine_.clip;
    limited.top = std::max(limited.top, clip.top);
    limited.bottom = std::min(limited.bottom, clip.bottom);
    if (limited.top >= limited.bottom || limited.left >= clip.right) return;
  }
  if (!piecesReady && SubtractExclusions(limited)) return;
  for (const TwipsRect& piece : engine_.pieces) {
    WriteBoxRectangle(piece);
    AppendContent(" re\nf\n");
    CheckContentLimit();
  }
}

void PdfExporter::WriteAlphaState(uint32_t alpha) {
  char name[16];
  const size_t length = FormatResourceName("GSA", alpha, name, sizeof name);
  AppendContent("/");
  AppendContent(name, length);
  AppendContent(" gs\n");
  CheckContentLimit();
}
