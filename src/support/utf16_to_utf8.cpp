/*
 * Converts UTF-16 to UTF-8 in one pass, joining surrogate pairs and dropping a lone surrogate
 * where the text after it is sound. Two stray surrogates in a row make it fail, and `out` then
 * keeps what was converted so far.
 */
#include "support/utf16_to_utf8.h"

#include "support/host_memory.h"

namespace {

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

void Append(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace

bool Utf16ToUtf8(const char16_t* text, size_t length, std::string& out) {
  out.clear();
  if (text == nullptr) return false;
  // Length 0 asks for measuring, so such a text must be zero-terminated; a counted text also ends
  // at its first zero.
  if (length == 0) {
    const int64_t measured = SafeWcslen(text);
    if (measured < 0) return false;
    length = static_cast<size_t>(measured);
  }
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (unit == 0) break;
    if (!IsSurrogate(unit)) {
      Append(out, unit);
      continue;
    }
    const bool hasNext = i + 1 < length && text[i + 1] != 0;
    const char16_t next = hasNext ? text[i + 1] : 0;
    if (IsHigh(unit) && hasNext && IsLow(next)) {
      // D83D DE00 gives 0x10000 + (0x3D << 10 | 0x200), which is 0x1F600.
      Append(out, 0x10000u + ((uint32_t{unit} & 0x3FF) << 10 | (uint32_t{next} & 0x3FF)));
      ++i;
      continue;
    }
    // A lone surrogate. It is dropped when what follows can stand on its own.
    if (!hasNext || !IsSurrogate(next)) continue;
    // The next unit starts a valid pair, so only this one is dropped and the pair is converted in
    // the next round.
    if (IsHigh(next) && i + 2 < length && IsLow(text[i + 2])) continue;
    return false;
  }
  return true;
}
