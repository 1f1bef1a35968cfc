/*
 * Turns UTF-16 text into single bytes, either PDFDocEncoding through the tables here or code page
 * 1252 through the system call. Both string conversions stop at the first zero unit.
 * ToPdfDocEncoding asks UnicodeToPdfDocByte for each unit and takes 0 as "no byte", upon which it
 * either gives up or puts in the substitute.
 */
#include "support/text_encoding.h"

#include <climits>

#include "platform/kernel.h"

namespace {

// PDFDocEncoding bytes 0x80..0xA0 (0x9F is undefined), as Unicode.
constexpr char16_t kHighRange[33] = {
    u'\u2022', u'\u2020', u'\u2021', u'\u2026', u'\u2014', u'\u2013', u'\u0192', u'\u2044',  // 80-87
    u'\u2039', u'\u203A', u'\u2212', u'\u2030', u'\u201E', u'\u201C', u'\u201D', u'\u2018',  // 88-8F
    u'\u2019', u'\u201A', u'\u2122', u'\uFB01', u'\uFB02', u'\u0141', u'\u0152', u'\u0160',  // 90-97
    u'\u0178', u'\u017D', u'\u0131', u'\u0142', u'\u0153', u'\u0161', u'\u017E', 0,          // 98-9F
    u'\u20AC',                                                                                // A0
};

// The spacing accents at bytes 0x18..0x1F.
constexpr char16_t kAccents[8] = {u'\u02D8', u'\u02C7', u'\u02C6', u'\u02D9',
                                  u'\u02DD', u'\u02DB', u'\u02DA', u'\u02DC'};

}  // namespace

uint8_t UnicodeToPdfDocByte(char16_t unit) {
  if (unit < 0x18 || (unit >= 0x20 && unit <= 0x7E) || (unit >= 0xA1 && unit <= 0xFF && unit != 0xAD)) {
    return static_cast<uint8_t>(unit);
  }
  // What is left below 0x100 is 0x18 to 0x1F, 0x7F to 0xA0 and 0xAD, none of which has a byte
  // here. Higher units go on to the tables: U+20AC sits at index 32 of kHighRange and gives 0xA0.
  if (unit < 0x100) return 0;
  for (uint8_t i = 0; i < 8; ++i) {
    if (kAccents[i] == unit) return static_cast<uint8_t>(0x18 + i);
  }
  for (uint8_t i = 0; i < 33; ++i) {
    if (kHighRange[i] == unit) return static_cast<uint8_t>(0x80 + i);
  }
  return 0;
}

bool ToPdfDocEncoding(const std::u16string& text, std::string& out, uint8_t substitute) {
  out.clear();
  out.reserve(text.size());
  bool exact = true;
  for (const char16_t unit : text) {
    if (unit == 0) break;  // the text ends at its terminator
    uint8_t byte = UnicodeToPdfDocByte(unit);
    if (byte == 0) {
      if (substitute == 0) {
        out.clear();
        return false;
      }
      byte = substitute;
      exact = false;
    }
    out.push_back(static_cast<char>(byte));
  }
  return exact;
}

std::string WideToWinAnsi(const std::u16string& text) {
  size_t length = 0;
  while (length < text.size() && text[length] != 0) ++length;
  std::string out;
  // The call counts in int: long texts go in pieces, never split inside a
  // surrogate pair (which becomes one default character).
  constexpr size_t kPiece = 1u << 20;
  size_t done = 0;
  while (done < length) {
    size_t piece = length - done < kPiece ? length - done : kPiece;
    // A low surrogate just past the cut may belong to the last unit of this piece, so that unit
    // moves to the next one. The piece is a full kPiece whenever this applies, so it cannot shrink
    // to zero.
    if (done + piece < length && (text[done + piece] & 0xFC00) == 0xDC00) --piece;
    const WCHAR* wide = text.data() + done;
    const int count = static_cast<int>(piece);
    const int needed = WideCharToMultiByte(1252, 0, wide, count, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) break;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(needed));
    const int written = WideCharToMultiByte(1252, 0, wide, count, out.data() + start, needed, nullptr, nullptr);
    // Trims the buffer to what was really written; a failed call leaves only the pieces converted
    // before it.
    out.resize(start + static_cast<size_t>(written > 0 ? written : 0));
    if (written <= 0) break;
    done += piece;
  }
  return out;
}
