#include <gtest/gtest.h>

#include <string>

#include "platform/kernel.h"

namespace {

struct Encoded {
  int result;
  std::string bytes;
  BOOL usedDefault;
};

// Converts with a size query first, then into a buffer of that size.
Encoded ToBytes(UINT codePage, const std::u16string& text, int count, const char* defaultChar = nullptr) {
  Encoded out{0, {}, FALSE};
  const int needed = WideCharToMultiByte(codePage, 0, text.c_str(), count, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return out;
  out.bytes.assign(static_cast<size_t>(needed), '\0');
  out.result =
      WideCharToMultiByte(codePage, 0, text.c_str(), count, out.bytes.data(), needed, defaultChar, &out.usedDefault);
  EXPECT_EQ(out.result, needed);
  return out;
}

std::u16string ToWide(UINT codePage, const std::string& bytes, DWORD flags = 0) {
  const int count = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), count, nullptr, 0);
  if (needed <= 0) return u"<failed>";
  std::u16string out(static_cast<size_t>(needed), u'\0');
  EXPECT_EQ(MultiByteToWideChar(codePage, flags, bytes.data(), count, out.data(), needed), needed);
  return out;
}

TEST(PlatformCodePages, Windows1252BothWays) {
  struct Case {
    std::u16string wide;
    std::string bytes;
  };
  const Case cases[] = {
      {u"Hello", "Hello"},
      {u"\u20AC\u201A\u0192\u2026\u2122\u0178", "\x80\x82\x83\x85\x99\x9F"},
      {u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // the undefined bytes
      {u"\u00A0\u00E9\u00FF", "\xA0\xE9\xFF"},
  };
  for (const Case& c : cases) {
    for (UINT codePage : {CP_ACP, 1252u}) {
      const Encoded encoded = ToBytes(codePage, c.wide, static_cast<int>(c.wide.size()));
      EXPECT_EQ(encoded.bytes, c.bytes);
      EXPECT_FALSE(encoded.usedDefault);
      EXPECT_EQ(ToWide(codePage, c.bytes), c.wide);
    }
  }
}

TEST(PlatformCodePages, UnmappableCharactersTakeTheDefault) {
  const std::u16string text = u"a\u0100b\U0001F600c\u0080";
  Encoded encoded = ToBytes(1252, text, static_cast<int>(text.size()));
  EXPECT_EQ(encoded.bytes, "a?b?c?");  // a pair is one character
  EXPECT_TRUE(encoded.usedDefault);
  encoded = ToBytes(1252, text, static_cast<int>(text.size()), "#");
  EXPECT_EQ(encoded.bytes, "a#b#c#");
}

TEST(PlatformCodePages, CountMinusOneIncludesTheTerminator) {
  const Encoded encoded = ToBytes(CP_UTF8, u"\u00E9t\u00E9", -1);
  EXPECT_EQ(encoded.bytes, std::string("\xC3\xA9t\xC3\xA9\0", 6));
  const char bytes[] = "abc";
  EXPECT_EQ(MultiByteToWideChar(1252, 0, bytes, -1, nullptr, 0), 4);
}

TEST(PlatformCodePages, Utf8BothWays) {
  struct Case {
    std::u16string wide;
    std::string bytes;
  };
  const Case cases[] = {
      {u"A", "A"},
      {u"\u00E9", "\xC3\xA9"},
      {u"\u20AC", "\xE2\x82\xAC"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToBytes(CP_UTF8, c.wide, static_cast<int>(c.wide.size())).bytes, c.bytes);
    EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.wide);
  }
}

TEST(PlatformCodePages, Utf8ReplacesWhatItCannotRepresent) {
  // Lone surrogates become U+FFFD on the way out.
  const std::u16string lone = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
  EXPECT_EQ(ToBytes(CP_UTF8, lone, 4).bytes,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");

  // Invalid input: each maximal invalid start is one U+FFFD.
  struct Case {
    std::string bytes;
    std::u16string wide;
  };
  const Case cases[] = {
      {"\x80", u"\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xE2\x82", u"\uFFFD"},                  // cut short
      {"\xE2\x82x", u"\uFFFDx"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
  };
  for (const Case& c : cases) EXPECT_EQ(ToWide(CP_UTF8, c.bytes), c.wide);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\x80", 1, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(PlatformCodePages, SmallBuffersAndBadArgumentsFail) {
  char small[2];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"abc", 3, small, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  char16_t wide[2];
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, wide, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  EXPECT_EQ(WideCharToMultiByte(437, 0, u"a", 1, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, nullptr, 1, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 0, nullptr, 0, nullptr, nullptr), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", -2, nullptr, 0), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 1, nullptr, 5), 0);
}

}  // namespace
