// Small text helpers shared across the filter.
#pragma once

#include <cstddef>
#include <cstdint>

// Compare at most n characters; a common zero ends as equal; only a-z/A-Z
// fold.
bool AsciiEqualNoCase(const char* a, const char* b, size_t n);
bool AsciiEqualNoCaseW(const char16_t* a, const char16_t* b, size_t n);

// Bisection search of a counted key in a table of zero-terminated strings
// sorted by code unit; answers the index or -1. Case is significant.
int FindSortedString(const char16_t* key, size_t keyLength, const char16_t* const* table, int count);

// Replaces every unit equal to `from` by `to` in a zero-terminated string.
void ReplaceChar(char16_t* text, char16_t from, char16_t to);
