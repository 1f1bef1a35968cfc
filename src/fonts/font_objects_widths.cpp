// Widths of the font objects: the /Widths list of simple fonts and the
// /DW and /W entries of CIDFonts. Widths are signed: a program may give a
// glyph a negative advance.
#include "core/pdf_exporter.h"
#include "fonts/font_descriptor.h"
#include "fonts/pdf_font.h"

namespace {
constexpr int32_t kDefaultCidWidth = 1000;
constexpr uint64_t kLineColumns = 128;
}  // namespace

void PdfExporter::WriteWinAnsiFont(const PdfFont& font, uint32_t object, uint32_t first, uint32_t last,
                                   uint32_t descriptor) {
  BeginObject(object);
  WriteDictBegin();
  WriteType(PdfName::Font);
  WriteSubtype((font.flags & PdfFont::kTrueTypeOutlines) ? PdfName::TrueType : PdfName::Type1);
  WriteName(PdfName::BaseFont);
  Printf("/%s\n", PdfFontName(font).c_str());
  WriteKeyUInt(PdfName::FirstChar, first);
  WriteKeyUInt(PdfName::LastChar, last);
  BeginLongList();
  WriteKeyArrayBegin(PdfName::Widths);
  // The second condition keeps the index inside the 256 widths whatever `last` is.
  for (uint32_t code = first; code <= last && code < 256; ++code) {
    BreakLongLine();
    Printf(" %d", font.winAnsiWidths[code]);
  }
  WriteRaw("]\n");
  // A symbol font keeps its built-in encoding.
  if (!(font.flags & PdfFont::kSymbolFont)) WriteKeyName(PdfName::Encoding, PdfName::WinAnsiEncoding);
  WriteKeyRef(PdfName::FontDescriptor, descriptor);
  WriteDictEnd();
  EndObject();
}

// Writes the default width and then only the ranges that differ from it. With a default of 1000,
// CID 3 of width 500, CID 4 of 600 and CIDs 7 to 9 of 250 become "3 [500 600]" and "7 9 250".
void PdfExporter::WriteCidFontWidths(const PdfFont& font) {
  if (font.program.fixedWidth != 0) {
    WriteKeyInt(PdfName::DW, font.program.fixedWidth);
    return;
  }
  const std::vector<PdfFont::WidthRange>& ranges = font.widthRanges;
  // One shared, nonzero width can serve as the default and make the list needless. A single range
  // is enough for that only with kind 7; other kinds need at least two.
  bool oneWidth = !ranges.empty() && ranges.front().width != 0 && (font.kind == 7 || ranges.size() >= 2);
  for (const PdfFont::WidthRange& range : ranges) oneWidth = oneWidth && range.width == ranges.front().width;
  const int32_t dw = oneWidth ? ranges.front().width : (font.defaultWidth != 0 ? font.defaultWidth : kDefaultCidWidth);
  WriteKeyInt(PdfName::DW, dw);
  if (oneWidth || ranges.empty()) return;

  WriteKeyArrayBegin(PdfName::W);
  uint64_t lineStart = OutputPosition();
  bool open = false;
  // The value -2 means no single CID precedes: its successor, -1, equals no CID.
  int64_t lastSingle = -2;
  auto newLineIfLong = [&] {
    if (OutputPosition() - lineStart > kLineColumns) {
      WriteNewline();
      lineStart = OutputPosition();
    }
  };
  for (const PdfFont::WidthRange& range : ranges) {
    // A skipped range leaves the array open, but the next single CID no longer follows
    // `lastSingle` and so starts a new one.
    if (range.width == dw) continue;
    if (range.first == range.last) {
      if (open && range.first == lastSingle + 1) {
        newLineIfLong();
        Printf(" %d", range.width);
      } else {
        if (open) {
          WriteRaw("]\n");
          lineStart = OutputPosition();
        }
        newLineIfLong();
        Printf("%u [%d", range.first, range.width);
        open = true;
      }
      lastSingle = range.first;
      continue;
    }
    // The form "first last width" may not stand inside an open array, so that is closed first.
    if (open) {
      WriteRaw("]\n");
      lineStart = OutputPosition();
      open = false;
    }
    newLineIfLong();
    Printf("%u %u %d\n", range.first, range.last, range.width);
    lineStart = OutputPosition();
    lastSingle = -2;
  }
  // An array still open after the last range is closed together with the list.
  WriteRaw(open ? "]]\n" : "]\n");
}
