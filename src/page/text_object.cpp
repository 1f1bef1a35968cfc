// The text-object brackets of the page content: font, position and the
// synthetic styles at the start, the TJ array in between, the reset at the end.
#include <cstdio>

#include "core/pdf_exporter.h"

namespace {

constexpr uint32_t kSyntheticBold = 1;
constexpr uint32_t kSyntheticItalic = 2;
constexpr uint32_t kScaled = 4;

}  // namespace

void PdfExporter::BeginTextObject(uint32_t fontResource, int32_t size, int32_t x, int32_t y, uint32_t style) {
  if (flags_ & ExporterFlags::kTextObjectOpen) return;
  flags_ |= ExporterFlags::kTextObjectOpen;
  engine_.textStyle = style;
  char text[40];
  const int n = std::snprintf(text, sizeof text, "BT\n/F%u ", fontResource);
  AppendContent(text, static_cast<size_t>(n));
  WriteNumber(size, 20);
  AppendContent(" Tf\n");

  const TwipsRect& box = engine_.box;
  const int32_t px = ClampToInt32(int64_t{x} - box.left);
  const int32_t py = ClampToInt32(int64_t{box.bottom} - y);
  // Synthetic italic shears by 0.342 (20 degrees).
  if (style & kSyntheticItalic) AppendContent("1 0 0.342 1 ");
  WriteNumber(px, 20);
  AppendContent(" ");
  WriteNumber(py, 20);
  AppendContent(style & kSyntheticItalic ? " Tm\n" : " Td\n");
  if (style & kSyntheticBold) {
    // Synthetic bold strokes the outlines with a thin line in the text colour.
    AppendContent("2 Tr\n/CS1 CS");
    if (engine_.state.textColour != kNoColour) {
      AppendContent(" ");
      WriteColour(engine_.state.textColour);
      AppendContent("SCN");
    }
    AppendContent("\n0 J 0 j 0.1 w 10 M []0 d\n");
  }
  if (style & kScaled) {
    const int m = std::snprintf(text, sizeof text, "%u Tz\n", engine_.horizontalScaling);
    AppendContent(text, static_cast<size_t>(m));
  }
  AppendContent("[");
}

void PdfExporter::EndTextObject() {
  if (flags_ & ExporterFlags::kTextObjectOpen) {
    // A string still open (a glyph drawn at its own position ends the
    // object mid-run) is closed before the array.
    CloseTextString();
    AppendContent("] TJ\n");
    if (engine_.textStyle & kSyntheticBold) AppendContent("0 Tr\n");
    if (engine_.textStyle & kScaled) AppendContent("100 Tz\n");
    AppendContent("ET\n");
    CheckContentLimit();
    engine_.textStyle = 0;
  }
  flags_ &= ~(ExporterFlags::kTextObjectOpen | ExporterFlags::kTextStringOpen);
}

void PdfExporter::OpenTextString() {
  if (flags_ & ExporterFlags::kTextStringOpen) return;
  AppendContent(&engine_.openDelimiter, 1);
  flags_ |= ExporterFlags::kTextStringOpen;
}

void PdfExporter::CloseTextString() {
  if (!(flags_ & ExporterFlags::kTextStringOpen)) return;
  AppendContent(&engine_.closeDelimiter, 1);
  flags_ &= ~ExporterFlags::kTextStringOpen;
}
