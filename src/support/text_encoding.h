// Conversions of host text into the encodings of the PDF.
#pragma once

#include <cstdint>
#include <string>

// PDFDocEncoding byte of a UTF-16 unit, 0 when it cannot be represented
// (U+0000 included).
uint8_t UnicodeToPdfDocByte(char16_t unit);
// Converts a zero-terminated (or whole) string. Substitute 0: the first
// unmappable unit empties `out` and answers false; otherwise unmappable
// units become the substitute and the answer is false.
bool ToPdfDocEncoding(const std::u16string& text, std::string& out, uint8_t substitute);
// Code page 1252; unmappable characters become the default character.
std::string WideToWinAnsi(const std::u16string& text);
