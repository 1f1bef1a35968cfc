// The shaper's storage: clearing between records, resetting after the page
// loop, and the edits form fields make to the loaded text.
#include "fonts/text_shaper.h"

#include <algorithm>

#include "platform/kernel.h"

namespace {

// Character arrays this long are given back when a shorter text follows.
constexpr uint32_t kLargeText = 1000;

}  // namespace

TextShaper::TextShaper() : codePage(GetACP()) {}

void TextShaper::Clear() {
  textRecord = nullptr;
  charCount = 0;
  length = 0;
}

void TextShaper::Reset() {
  characters.clear();
  codePoints.clear();
  charFlags.clear();
  advances.clear();
  glyphs.clear();
  charCount = length = glyphCount = 0;
  pairs = selectors = 0;
  textRecord = nullptr;
  fontRecord = nullptr;
  cursor = nullptr;
}

void TextShaper::AppendChar(char16_t unit) {
  if (charCount == 0) return;
  // The terminator moves one place on.
  Resize(charCount + 2, 0);
  characters[charCount] = unit;
  codePoints[charCount] = unit;
  charFlags[charCount] = 0;
  advances[charCount] = {};
  ++charCount;
  characters[charCount] = 0;
  codePoints[charCount] = 0;
  length = charCount + 1;
  if (glyphs.size() < glyphCount + 1) glyphs.resize(glyphCount + 1);
  glyphs[glyphCount] = ShapedGlyph{};
  glyphs[glyphCount].code = unit;
  glyphs[glyphCount].codePoint = unit;
  ++glyphCount;
  cursor = characters.data();
}

void TextShaper::Resize(uint32_t count, uint32_t tail) {
  const size_t size = characters.size();
  if (count > size) {
    characters.resize(count);
    codePoints.resize(count);
    charFlags.resize(count);
    advances.resize(count);
  } else if (count < size) {
    if (size >= kLargeText && count < kLargeText) {
      characters.resize(count);
      codePoints.resize(count);
      charFlags.resize(count);
      advances.resize(count);
      characters.shrink_to_fit();
      codePoints.shrink_to_fit();
      charFlags.shrink_to_fit();
      advances.shrink_to_fit();
    } else {
      std::fill(characters.begin() + count, characters.end(), char16_t{0});
      std::fill(codePoints.begin() + count, codePoints.end(), 0u);
      std::fill(charFlags.begin() + count, charFlags.end(), uint8_t{0});
      std::fill(advances.begin() + count, advances.end(), Advance{});
    }
  }
  length = count;
  if (tail != 0 && count >= tail) {
    for (uint32_t i = count - tail; i < count; ++i) {
      characters[i] = 0;
      codePoints[i] = 0;
      charFlags[i] = 0;
      advances[i] = {};
    }
  }
  cursor = characters.data();
}

bool TextShaper::EraseChars(uint32_t from, uint32_t to) {
  if (from >= to || to > charCount) return charCount != 0;
  const auto first = static_cast<std::ptrdiff_t>(from);
  const auto last = static_cast<std::ptrdiff_t>(to);
  characters.erase(characters.begin() + first, characters.begin() + last);
  codePoints.erase(codePoints.begin() + first, codePoints.begin() + last);
  charFlags.erase(charFlags.begin() + first, charFlags.begin() + last);
  advances.erase(advances.begin() + first, advances.begin() + last);
  const uint32_t removed = to - from;
  charCount -= removed;
  length = length > removed ? length - removed : 0;
  cursor = characters.data();
  return charCount != 0;
}

void TextShaper::ReserveGlyphs(uint32_t n) {
  if (glyphs.size() < n) glyphs.resize(n);
}
