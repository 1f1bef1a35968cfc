// The face that stands for a logical font, found with fontconfig.
#pragma once

#include <memory>

#include "fonts/font_face.h"
#include "platform/fonts.h"

#pragma GCC visibility push(hidden)

namespace zq::platform {

// The best usable outline face for the font's face name, weight, slant,
// the language of its character set and its pitch; null when the machine
// has none. Call with the font lock held.
std::shared_ptr<FontFace> MatchFace(const LOGFONTW& font);

}  // namespace zq::platform

#pragma GCC visibility pop
