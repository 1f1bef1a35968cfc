/*
 * Compares strings without regard to ASCII case, bisects a sorted table for a counted key, and
 * replaces a code unit in place. One template serves both character widths; nothing here allocates
 * or keeps state.
 */
#include "support/text_compare.h"

namespace {

template <typename Char>
constexpr Char FoldAscii(Char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<Char>(c - ('a' - 'A')) : c;
}

template <typename Char>
bool EqualNoCase(const Char* a, const Char* b, size_t n) {
  // Equal pointers answer true before the null test, so two nulls are equal while a null on one
  // side alone is not.
  if (n == 0 || a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  for (size_t i = 0; i < n; ++i) {
    const Char ca = a[i];
    const Char cb = b[i];
    if (ca == cb) {
      if (ca == 0) return true;
      continue;
    }
    if (ca == 0 || cb == 0 || FoldAscii(ca) != FoldAscii(cb)) return false;
  }
  return true;
}

}  // namespace

bool AsciiEqualNoCase(const char* a, const char* b, size_t n) { return EqualNoCase(a, b, n); }

bool AsciiEqualNoCaseW(const char16_t* a, const char16_t* b, size_t n) { return EqualNoCase(a, b, n); }

int FindSortedString(const char16_t* key, size_t keyLength, const char16_t* const* table, int count) {
  if (key == nullptr || table == nullptr || count < 1) return -1;
  int low = -1;
  int high = count;
  // A match can lie only strictly between low and high, so both start just outside the table.
  while (high - low > 1) {
    const int probe = (low + high) / 2;
    const char16_t* entry = table[probe];
    if (entry == nullptr) return -1;
    int order = 0;  // key against entry
    size_t i = 0;
    for (; i < keyLength; ++i) {
      const char16_t k = key[i];
      const char16_t e = entry[i];
      if (k != e) {
        order = k < e ? -1 : 1;
        break;
      }
      // A zero inside the counted key matches nothing in the table.
      if (k == 0) return -1;
    }
    if (order == 0) {
      // The counted units agreed and none was zero, so this index is at most the terminator: key
      // "ab" matches "ab", but in "abc" it sees 'c' and the search goes lower.
      if (entry[keyLength] == 0) return probe;
      order = -1;  // the key is a proper prefix of the entry
    }
    if (order < 0) {
      high = probe;
    } else {
      low = probe;
    }
  }
  return -1;
}

void ReplaceChar(char16_t* text, char16_t from, char16_t to) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) {
    if (*text == from) *text = to;
  }
}
