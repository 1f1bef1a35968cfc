// The font descriptor and the text of font names and angles as they are
// written into the PDF.
#pragma once

#include <cstdint>
#include <string>

class PdfFont;

// The longest name a PDF reader has to accept, in bytes after the slash.
constexpr size_t kMaxPdfNameBytes = 127;

// The font's full name as a PDF name without the slash: every byte outside
// 0x21-0x7E written as #XX, escapes already in the name kept, and the base
// name shortened (never inside an escape) so that prefix, base and suffix
// stay within 127 bytes.
std::string PdfFontName(const PdfFont& font);
std::string EscapedPdfName(const std::string& prefix, const std::string& base, const std::string& suffix);

// An angle in tenths of a degree as a signed decimal: -125 "-12.5", -5
// "-0.5", -120 "-12".
std::string FormatItalicAngle(int32_t tenths);
