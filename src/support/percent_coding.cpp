/*
 * Converts between plain and percent-escaped text, building the result in a second string that is
 * swapped in at the end. Encoding goes byte by byte; decoding first gathers adjacent escapes into
 * bytes, then reads those as UTF-8 and writes UTF-16. Both directions share one test for a
 * complete escape.
 */
#include "support/percent_coding.h"

#include <cstdint>
#include <vector>

namespace {

constexpr char kUpperHex[] = "0123456789ABCDEF";

bool NeedsEscape(uint8_t byte) {
  if (byte < 0x21 || byte > 0x7E) return true;
  switch (byte) {
    case '"': case '%': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return true;
    default:
      return false;
  }
}

// The cast keeps bytes from 0x80 up from being sign-extended where char is signed.
char16_t Unit(const std::string& text, size_t i) { return static_cast<uint8_t>(text[i]); }
char16_t Unit(const std::u16string& text, size_t i) { return text[i]; }

// "%" and two hexadecimal digits at index i.
template <typename Text>
bool IsEscapeAt(const Text& text, size_t i) {
  // The bound is tested first, so a "%" or "%4" at the end of the text causes no read past it.
  return i + 2 < text.size() && Unit(text, i) == u'%' && HexDigitValue(Unit(text, i + 1)) >= 0 &&
         HexDigitValue(Unit(text, i + 2)) >= 0;
}

// Length of the well-formed UTF-8 sequence at bytes[i] (1 to 4) with its
// code point, or 0 when none starts there.
size_t DecodeUtf8(const std::vector<uint8_t>& bytes, size_t i, uint32_t& code) {
  const uint8_t lead = bytes[i];
  size_t length;
  uint32_t minimum;
  if (lead < 0x80) {
    code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, code = lead & 0x07u;
  } else {
    // Reached by continuation bytes, by 0xC0 and 0xC1, which could only begin overlong forms, and
    // by 0xF5 and above, which would exceed 0x10FFFF.
    return 0;
  }
  if (bytes.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    const uint8_t next = bytes[i + k];
    if ((next & 0xC0) != 0x80) return 0;
    // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
    code = code << 6 | (next & 0x3Fu);
  }
  // The minimum refuses overlong forms such as E0 80 80; a surrogate value would put half a pair
  // into the output.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

int HexDigitValue(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

void PercentEncode(std::string& bytes, bool keepEscapes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    // With keepEscapes "%41%" becomes "%41%25": the first "%" begins an escape, the last does not.
    if (!NeedsEscape(byte) || (keepEscapes && IsEscapeAt(bytes, i))) {
      out.push_back(static_cast<char>(byte));
      continue;
    }
    out.push_back('%');
    out.push_back(kUpperHex[byte >> 4]);
    out.push_back(kUpperHex[byte & 0x0F]);
  }
  bytes.swap(out);
}

void PercentDecode(std::u16string& text) {
  if (text.find(u'%') == std::u16string::npos) return;
  std::u16string out;
  out.reserve(text.size());
  std::vector<uint8_t> run;
  size_t i = 0;
  while (i < text.size()) {
    if (!IsEscapeAt(text, i)) {
      out.push_back(text[i++]);
      continue;
    }
    // A run of consecutive escapes holds the bytes of one piece of UTF-8.
    const size_t runStart = i;
    run.clear();
    while (IsEscapeAt(text, i)) {
      run.push_back(static_cast<uint8_t>(HexDigitValue(text[i + 1]) << 4 | HexDigitValue(text[i + 2])));
      i += 3;
    }
    for (size_t k = 0; k < run.size();) {
      uint32_t code = 0;
      const size_t length = run[k] == 0 ? 0 : DecodeUtf8(run, k, code);
      if (length == 0) {
        // Each escape is three units long, so byte k was written at 3 * k; "%FF%41" becomes
        // "%FFA".
        out.append(text, runStart + 3 * k, 3);  // the escape as it was written
        ++k;
        continue;
      }
      if (code < 0x10000) {
        out.push_back(static_cast<char16_t>(code));
      } else {
        code -= 0x10000;
        // For 0x1F600 the remainder is 0xF600, which gives the pair 0xD83D 0xDE00.
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
      }
      k += length;
    }
  }
  text.swap(out);
}
