// The Windows-1252 code page as a table: bytes to the characters they stand
// for (the five bytes the code page leaves undefined stand for the C1
// controls of the same value).
#pragma once

#include <cstdint>

char16_t WinAnsiToUnicode(uint8_t byte);
