// Percent-encoding of URI bytes and percent-decoding of wide URI text.
#pragma once

#include <string>

// Every byte below 0x21 or above 0x7E and each of " % < > \ ^ ` { | }
// becomes "%" and two upper-case hexadecimal digits. With `keepEscapes` a
// "%" that already begins an escape (two hexadecimal digits follow) stays
// as it is, so that text holding escapes is not encoded twice.
void PercentEncode(std::string& bytes, bool keepEscapes = false);

// Runs of "%XX" escapes (either case) are decoded as the bytes of UTF-8
// text: each well-formed sequence becomes its character. An escape whose
// byte starts no well-formed sequence, and "%00", stay as they are, as does
// a "%" without two hexadecimal digits after it.
void PercentDecode(std::u16string& text);

// The value of a hexadecimal digit, -1 for any other unit.
int HexDigitValue(char16_t unit);
