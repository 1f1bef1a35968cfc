// printf-style formatting into a wide string: the 8-bit result is widened
// through code page 1252.
#pragma once

#include <string>

// Answers the length of the result (0 when formatting fails; `out` is then
// empty). Results are limited to 2047 characters.
size_t FormatToWide(std::u16string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
