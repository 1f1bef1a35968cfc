#include "support/text_compare.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AsciiEqualNoCase, Table) {
  struct Case {
    const char* a;
    const char* b;
    size_t n;
    bool equal;
  };
  const Case cases[] = {
      {"Arial", "ARIAL", 5, true},
      {"arial", "ARIAL", 100, true},  // a common zero ends the comparison
      {"Arial", "Arial Bold", 5, true},
      {"Arial", "Arial Bold", 6, false},  // one side ends first
      {"Arial Bold", "Arial", 6, false},
      {"abc", "abd", 2, true},
      {"abc", "abd", 3, false},
      {"", "", 4, true},
      {"x", "y", 0, true},
      {"[", "{", 1, false},  // only letters fold
      {"@", "`", 1, false},
      {"Z", "z", 1, true},
      {"\xE9", "\xC9", 1, false},  // no folding beyond ASCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(AsciiEqualNoCase(c.a, c.b, c.n), c.equal);
  }
}

TEST(AsciiEqualNoCaseW, Table) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    size_t n;
    bool equal;
  };
  const Case cases[] = {
      {u"Source", u"sOURCE", 6, true},
      {u"Data", u"DATA", 10, true},
      {u"Data", u"Datum", 10, false},
      {u"\u00E9", u"\u00C9", 1, false},
      {u"\u0430", u"\u0410", 1, false},  // Cyrillic does not fold
      {u"a\u0100", u"A\u0100", 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AsciiEqualNoCaseW(c.a, c.b, c.n), c.equal);
  }
}

TEST(FindSortedString, CountedKeysInASortedTable) {
  const char16_t* const schemes[] = {u"file", u"http", u"https"};
  struct Case {
    std::u16string key;
    size_t length;
    int index;
  };
  const Case cases[] = {
      {u"file", 4, 0},
      {u"http", 4, 1},
      {u"https", 5, 2},
      {u"https://x", 5, 2},  // the key is counted, not terminated
      {u"http:", 4, 1},
      {u"htt", 3, -1},   // a proper prefix is smaller than the entry
      {u"httpss", 6, -1},
      {u"HTTP", 4, -1},  // case is significant
      {u"ftp", 3, -1},
      {u"a", 1, -1},
      {u"zzz", 3, -1},
      {std::u16string(u"file\0", 5), 5, -1},  // a zero inside the key matches nothing
      {u"", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key.begin(), c.key.end()));
    EXPECT_EQ(FindSortedString(c.key.data(), c.length, schemes, 3), c.index);
  }
  const char16_t* const one[] = {u"mailto"};
  EXPECT_EQ(FindSortedString(u"mailto", 6, one, 1), 0);
  EXPECT_EQ(FindSortedString(u"mail", 4, one, 1), -1);
}

TEST(FindSortedString, EveryEntryOfALargerTableIsFound) {
  const char16_t* const table[] = {u"A", u"AB", u"ABC", u"B", u"BA", u"Ba", u"a", u"ab", u"b", u"z"};
  const int count = 10;
  for (int i = 0; i < count; ++i) {
    const std::u16string key = table[i];
    EXPECT_EQ(FindSortedString(key.data(), key.size(), table, count), i);
  }
  EXPECT_EQ(FindSortedString(u"AA", 2, table, count), -1);
  EXPECT_EQ(FindSortedString(u"zz", 2, table, count), -1);
}

TEST(ReplaceChar, EveryUnitUntilTheTerminator) {
  char16_t text[] = u"a\tb\t\tc\0\t";
  ReplaceChar(text, u'\t', u',');
  EXPECT_EQ(std::u16string(text, 8), std::u16string(u"a,b,,c\0\t", 8));
  ReplaceChar(nullptr, u'a', u'b');  // no string, nothing to do
}

}  // namespace
