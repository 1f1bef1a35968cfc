// Conversions between UTF-16 and the code pages in use: Windows-1252
// (which is also the ANSI code page here), Macintosh Roman and UTF-8.
#include <climits>
#include <cstddef>

#include "platform/kernel.h"

namespace {

constexpr UINT kWindows1252 = 1252;
constexpr UINT kMacRoman = 10000;
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves
// undefined map to the C1 controls of the same value, as on the system the
// filter was written for; every other byte is its own code point.
constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Macintosh Roman bytes 0x80 to 0xFF (the code page of Macintosh name
// records in font files); bytes below 0x80 are ASCII.
constexpr char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

enum class Page { Windows1252, MacRoman, Utf8, Unsupported };

Page PageOf(UINT codePage) {
  if (codePage == CP_ACP || codePage == kWindows1252) return Page::Windows1252;
  if (codePage == CP_UTF8) return Page::Utf8;
  if (codePage == CP_MACCP || codePage == kMacRoman) return Page::MacRoman;
  return Page::Unsupported;
}

// Where converted units go: counted only for a size query, else stored
// while they fit.
template <class Unit>
class Output {
 public:
  Output(Unit* out, int size) : out_(out), size_(static_cast<size_t>(size)) {}
  void Put(Unit unit) {
    if (size_ != 0) {
      if (count_ >= size_) {
        overflow_ = true;
        return;
      }
      out_[count_] = unit;
    }
    ++count_;
  }
  // The answer of the call: the count, or 0 with the last error set.
  int Finish() const {
    if (overflow_ || count_ > static_cast<size_t>(INT_MAX)) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    return static_cast<int>(count_);
  }

 private:
  Unit* out_;
  size_t size_;
  size_t count_ = 0;
  bool overflow_ = false;
};

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool EncodeMacRoman(char16_t unit, char* byte) {
  if (unit < 0x80) {
    *byte = static_cast<char>(unit);
    return true;
  }
  for (int i = 0; i < 128; ++i) {
    if (kMacRomanHigh[i] == unit) {
      *byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

bool Encode1252(char16_t unit, char* byte) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
    *byte = static_cast<char>(unit);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == unit) {
      *byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

void PutUtf8(char32_t code, Output<char>& output) {
  auto put = [&](char32_t value) { output.Put(static_cast<char>(static_cast<unsigned char>(value))); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

// One UTF-8 sequence from `bytes` (at least one byte). Answers the code
// point, or kReplacement for the longest invalid start (at least one byte),
// with `length` the bytes taken and `valid` telling which.
char32_t DecodeUtf8(const unsigned char* bytes, size_t available, size_t* length, bool* valid) {
  const unsigned char lead = bytes[0];
  *length = 1;
  *valid = true;
  if (lead < 0x80) return lead;
  size_t needed = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    *valid = false;
    return kReplacement;
  }
  for (size_t i = 1; i <= needed; ++i) {
    const unsigned char next = i < available ? bytes[i] : 0;
    if (i >= available || next < low || next > high) {
      *length = i;
      *valid = false;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  *length = needed + 1;
  return code;
}

template <class Unit>
size_t LengthThroughTerminator(const Unit* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length + 1;
}

int Refuse() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return 0;
}

}  // namespace

extern "C" {

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const WCHAR* wide, int wideCount, char* out, int outSize,
                        const char* defaultChar, BOOL* usedDefault) {
  const Page page = PageOf(codePage);
  if (page == Page::Unsupported || wide == nullptr || wideCount == 0 || wideCount < -1 || outSize < 0 ||
      (outSize > 0 && out == nullptr))
    return Refuse();
  const size_t count = wideCount == -1 ? LengthThroughTerminator(wide) : static_cast<size_t>(wideCount);
  // UTF-8 represents everything, so it never takes the default character
  // (a lone surrogate becomes U+FFFD); no best-fit mapping is ever made, so
  // no flag changes the result.
  if (usedDefault != nullptr) *usedDefault = FALSE;
  const char fallback = defaultChar != nullptr ? defaultChar[0] : '?';
  Output<char> output(out, outSize);
  for (size_t i = 0; i < count; ++i) {
    char32_t code = wide[i];
    // A valid pair is one character; a lone surrogate is one of its own.
    if (IsHighSurrogate(code) && i + 1 < count && IsLowSurrogate(wide[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00u);
      ++i;
    }
    if (page == Page::Utf8) {
      PutUtf8(IsHighSurrogate(code) || IsLowSurrogate(code) ? kReplacement : code, output);
      continue;
    }
    char byte;
    const bool encoded = code <= 0xFFFF && (page == Page::MacRoman ? EncodeMacRoman(static_cast<char16_t>(code), &byte)
                                                                    : Encode1252(static_cast<char16_t>(code), &byte));
    if (encoded) {
      output.Put(byte);
    } else {
      output.Put(fallback);
      if (usedDefault != nullptr) *usedDefault = TRUE;
    }
  }
  return output.Finish();
}

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* bytes, int byteCount, WCHAR* out, int outCount) {
  const Page page = PageOf(codePage);
  if (page == Page::Unsupported || bytes == nullptr || byteCount == 0 || byteCount < -1 || outCount < 0 ||
      (outCount > 0 && out == nullptr))
    return Refuse();
  const size_t count = byteCount == -1 ? LengthThroughTerminator(bytes) : static_cast<size_t>(byteCount);
  const auto* input = reinterpret_cast<const unsigned char*>(bytes);
  Output<WCHAR> output(out, outCount);
  for (size_t i = 0; i < count;) {
    if (page == Page::Windows1252) {
      const unsigned char byte = input[i++];
      output.Put(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : static_cast<WCHAR>(byte));
      continue;
    }
    if (page == Page::MacRoman) {
      const unsigned char byte = input[i++];
      output.Put(byte >= 0x80 ? kMacRomanHigh[byte - 0x80] : static_cast<WCHAR>(byte));
      continue;
    }
    size_t length = 0;
    bool valid = true;
    const char32_t code = DecodeUtf8(input + i, count - i, &length, &valid);
    if (!valid && (flags & MB_ERR_INVALID_CHARS) != 0) {
      SetLastError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
    i += length;
    if (code >= 0x10000) {
      output.Put(static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10)));
      output.Put(static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      output.Put(static_cast<WCHAR>(code));
    }
  }
  return output.Finish();
}

}  // extern "C"
