// Number and name text of the PDF writers.
#pragma once

#include <cstddef>
#include <cstdint>

// value / divisor as a truncated decimal without trailing zeros, written to
// `out` (room for 24 bytes) and zero-terminated; answers the length.
size_t FormatPdfNumber(int32_t value, char* out, int32_t divisor);

// "%s%u" of prefix and number; raises error 9 when it does not fit.
size_t FormatResourceName(const char* prefix, uint32_t number, char* out, size_t outSize);

// Digits of value in base 2..36 (a-z above 9), zero-terminated; with the
// negative flag "-" first and the value negated.
void FormatInteger(uint64_t value, char* out, uint32_t base, bool negative);

// 2n hexadecimal digits, upper case unless `lowerCase`; no terminator.
void BytesToHex(char* out, const uint8_t* bytes, size_t n, bool lowerCase);
