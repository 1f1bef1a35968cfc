// Character sets of logical fonts: their code pages, their bits in the
// OS/2 code-page ranges, and the language that stands for them when a face
// is looked up.
#pragma once

#include <cstdint>

#include "fonts/font_face.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// The fontconfig language of a character set, or null when the set implies
// none (ANSI, DEFAULT, SYMBOL, OEM and unknown sets).
const char* LanguageOfCharset(uint32_t charset);

// The character set a face realises for a requested one: a symbol font is
// always SYMBOL_CHARSET; a requested set the face covers stays; otherwise
// the first set the face covers (ANSI for a face that names none).
uint8_t RealisedCharset(const FaceValues& face, uint32_t requested);

}  // namespace zq::platform

#pragma GCC visibility pop
