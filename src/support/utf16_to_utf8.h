// The one UTF-16 to UTF-8 conversion of the filter (XMP text, MIME types,
// URI strings).
#pragma once

#include <cstddef>
#include <string>

// Converts `length` units, or with length 0 the zero-terminated text
// (measured with the host-memory guard), stopping early at a zero unit.
// A lone surrogate that stands before an ordinary unit, before a proper
// pair, or at the end is dropped; one that stands before a low surrogate or
// before another lone high surrogate stops the conversion: the answer is
// then false and `out` keeps what was converted before it. A null text
// answers false; an empty one true.
bool Utf16ToUtf8(const char16_t* text, size_t length, std::string& out);

// The whole string (up to a zero unit it may hold).
inline bool Utf16ToUtf8(const std::u16string& text, std::string& out) {
  out.clear();
  return text.empty() || Utf16ToUtf8(text.data(), text.size(), out);
}
