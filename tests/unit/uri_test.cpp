/*
 * Checks how link text is split into parts and resolved against a base, and how dot segments and
 * percent escapes are treated. The functions under test rewrite the string they are given, so the
 * tests copy each literal into a local string, make the call and then inspect that same string.
 * The ranges in a parsed Uri count units of the rewritten text, not of the input. Resolving takes
 * a base that has already been parsed in base mode, along with its rewritten text.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/percent_coding.h"
#include "support/uri.h"

namespace {

// Cuts each UTF-16 unit to one char so that failures print readably. The upper byte is lost, so
// units that differ only there compare equal; tests that care about such characters compare the
// wide strings directly.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// One row of the parse table. When kind is kNone only text and kind are compared, and the other
// fields are mere fillers.
struct ParseCase {
  const char16_t* input;
  Uri::Mode mode;
  const char16_t* text;  // normalised text
  uint32_t kind;
  // Counted in the normalised text: "C:" turns into "C:/", so its empty path starts at 3, past the
  // end of the input.
  uint32_t pathStart;
  const char16_t* path;  // pathLength units from pathStart
  const char16_t* authority;
  uint32_t fileForm;
  uint32_t flags;
};

constexpr Uri::Mode N = Uri::Mode::kNormal;
constexpr Uri::Mode B = Uri::Mode::kBase;

const ParseCase kParseCases[] = {
    // Drive paths: the separator after the colon is made and converted.
    {u"C:", N, u"C:/", Uri::kDrivePath, 3, u"", u"", 0, 0},
    {u"C:foo", N, u"C:/foo", Uri::kDrivePath, 3, u"foo", u"", 0, 0},
    {u"C:\\a\\b", N, u"C:/a/b", Uri::kDrivePath, 3, u"a/b", u"", 0, 0},
    {u"C:\\Docs", B, u"C:/Docs/", Uri::kDrivePath, 3, u"Docs/", u"", 0, 0},
    // UNC paths need backslashes and a host.
    {u"\\\\server\\share\\x", N, u"//server/share/x", Uri::kUncPath, 9, u"share/x", u"server", 0, 0},
    {u"\\\\server", N, u"//server", Uri::kUncPath, 0, u"", u"server", 0, 0},
    {u"\\\\\\x", N, u"\\\\\\x", Uri::kNone, 0, u"", u"", 0, 0},
    {u"\\\\?\\x", N, u"\\\\?\\x", Uri::kNone, 0, u"", u"", 0, 0},
    {u"\\\\server\\share", B, u"//server/share/", Uri::kUncPath, 9, u"share/", u"server", 0, 0},
    // File URLs: three slashes before a drive, five before a host.
    {u"file:c|/x", N, u"file:///c:/x", Uri::kUrl, 8, u"c:/x", u"", Uri::kFileDrive, Uri::kFileScheme},
    {u"file:/server/share", N, u"file://///server/share", Uri::kUrl, 8, u"//server/share", u"", Uri::kFileUnc,
     Uri::kFileScheme},
    {u"file://localhost/C:/x", N, u"file:///C:/x", Uri::kUrl, 8, u"C:/x", u"", Uri::kFileDrive, Uri::kFileScheme},
    {u"FILE:\\\\\\D:\\a", N, u"FILE:///D:/a", Uri::kUrl, 8, u"D:/a", u"", Uri::kFileDrive, Uri::kFileScheme},
    {u"file:///C:", N, u"file:///C:/", Uri::kUrl, 8, u"C:/", u"", Uri::kFileDrive, Uri::kFileScheme},
    // Opaque schemes are URLs only in normal mode.
    {u"mailto:someone", N, u"mailto:someone", Uri::kUrl, 0, u"", u"", 0, Uri::kOpaque},
    {u"mailto:someone", B, u"mailto:someone", Uri::kNone, 0, u"", u"", 0, 0},
    // Fragments and queries.
    {u"a.doc#", N, u"a.doc", Uri::kRelative, 0, u"a.doc", u"", 0, 0},
    {u"#", N, u"", Uri::kNone, 0, u"", u"", 0, 0},
    {u"http://h/x?", N, u"http://h/x", Uri::kUrl, 9, u"x", u"h", 0, 0},
    {u"x?#f", N, u"x#f", Uri::kRelative, 0, u"x", u"", 0, 0},
    {u"http://h/docs?q=1#f", B, u"http://h/docs/", Uri::kUrl, 9, u"docs/", u"h", 0, 0},
    {u"http://host", B, u"http://host", Uri::kUrl, 6, u"", u"host", 0, 0},
    // Relative references: slashes converted, an authority after "//".
    {u"sub\\a.doc", N, u"sub/a.doc", Uri::kRelative, 0, u"sub/a.doc", u"", 0, 0},
    {u"/abs/x", N, u"/abs/x", Uri::kRelative, 1, u"abs/x", u"", 0, 0},
    {u"//host/x", N, u"//host/x", Uri::kRelative, 7, u"x", u"host", 0, 0},
    {u"sub\\a.doc", B, u"sub\\a.doc", Uri::kNone, 0, u"", u"", 0, 0},
    // The character scan.
    {u"a b", N, u"a b", Uri::kRelative, 0, u"a b", u"", 0, Uri::kControlChars},
    {u"caf\u00E9", N, u"caf\u00E9", Uri::kRelative, 0, u"caf\u00E9", u"", 0, Uri::kNonAscii},
    {u"100%", N, u"100%", Uri::kRelative, 0, u"100%", u"", 0, Uri::kStrayPercent},
    {u"a%20b", N, u"a%20b", Uri::kRelative, 0, u"a%20b", u"", 0, Uri::kEscapes},
};

TEST(UriParse, Table) {
  for (const ParseCase& c : kParseCases) {
    std::u16string text = c.input;
    const Uri uri = Uri::Parse(text, c.mode);
    SCOPED_TRACE(Narrow(c.input) + (c.mode == B ? " (base)" : ""));
    EXPECT_EQ(Narrow(text), Narrow(c.text));
    EXPECT_EQ(uri.kind, c.kind);
    // Text that was not accepted has no ranges worth comparing.
    if (uri.kind == Uri::kNone) continue;
    EXPECT_EQ(uri.length, text.size());
    EXPECT_EQ(uri.pathStart, c.pathStart);
    EXPECT_EQ(Narrow(text.substr(uri.pathStart, uri.pathLength)), Narrow(c.path));
    EXPECT_EQ(Narrow(uri.Authority(text)), Narrow(c.authority));
    EXPECT_EQ(uri.fileForm, c.fileForm);
    EXPECT_EQ(uri.flags, c.flags);
  }
}

// The colon is at 5 and the question mark at 11, so pathEnd is the position just after the path.
// The query and fragment ranges leave out their own "?" and "#". The upper-case scheme shows that
// letter case does not matter.
TEST(UriParse, SchemesQueryAndFragmentRanges) {
  std::u16string text = u"HTTPS://h/p?a=1#frag";
  const Uri uri = Uri::Parse(text);
  EXPECT_EQ(uri.scheme, Uri::kSchemeHttps);
  EXPECT_EQ(uri.hasColon, 1u);
  EXPECT_EQ(uri.colonPos, 5u);
  EXPECT_EQ(uri.pathEnd, 11u);
  EXPECT_EQ(Narrow(text.substr(uri.queryStart, uri.queryLength)), "a=1");
  EXPECT_EQ(Narrow(text.substr(uri.fragmentStart, uri.fragmentLength)), "frag");

  std::u16string other = u"ftp://h/";
  EXPECT_EQ(Uri::Parse(other).scheme, Uri::kSchemeOther);
}

// userInfoEnd counts from the start of the authority and includes the "@": "user:pw@" is 8 units,
// and 0 means there is no user information. portTextLength includes the colon, so ":81" gives 3.
// Colons inside the brackets of an IPv6 address must not be taken for the start of the port.
TEST(UriParse, UserInformationAndPort) {
  std::u16string text = u"http://user:pw@host:81/p";
  const Uri uri = Uri::Parse(text);
  EXPECT_EQ(Narrow(uri.Authority(text)), "user:pw@host:81");
  EXPECT_EQ(uri.userInfoEnd, 8u);
  EXPECT_EQ(uri.portTextLength, 3u);
  EXPECT_EQ(uri.port, 81u);

  std::u16string v6 = u"http://[::1]:8080/";
  const Uri six = Uri::Parse(v6);
  EXPECT_EQ(six.userInfoEnd, 0u);
  EXPECT_EQ(six.portTextLength, 5u);
  EXPECT_EQ(six.port, 8080u);
}

// In script text a backslash carries meaning, so turning it into a slash, as is done for file
// URLs, would change the script. Only the effect on the text matters here, hence the ignored
// result.
TEST(UriParse, OpaqueUrlsKeepTheirBackslashes) {
  std::u16string text = u"javascript:alert('a\\n')";
  Uri::Parse(text);
  EXPECT_EQ(Narrow(text), "javascript:alert('a\\n')");
}

struct ResolveCase {
  const char16_t* reference;
  const char16_t* base;
  const char16_t* result;
};

// Results on a drive or share come back as Windows paths with escapes decoded, while http results
// keep their URL form. For "../x.doc" against "C:\Docs", base mode first closes the base as
// "C:/Docs/", so Docs counts as a directory and the ".." removes it, leaving "C:\x.doc".
const ResolveCase kResolveCases[] = {
    {u"sub\\a.doc", u"C:\\Docs", u"C:\\Docs\\sub\\a.doc"},
    {u"../x.doc", u"C:\\Docs", u"C:\\x.doc"},
    {u"../x.doc", u"file:///C:/Docs/", u"C:\\x.doc"},
    {u"a%20b.doc", u"file:///C:/Docs/", u"C:\\Docs\\a b.doc"},
    {u"x", u"\\\\server\\share", u"\\\\server\\share\\x"},
    {u"x", u"file://///server/share/", u"\\\\server\\share\\x"},
    {u"x.html?q=1#top", u"http://h/docs/", u"http://h/docs/x.html?q=1#top"},
    {u"./a/./b/../c", u"http://h/docs/", u"http://h/docs/a/c"},
    {u"/root/x", u"http://h/docs/", u"http://h/root/x"},
    {u"//other/x", u"http://h/docs/", u"http://other/x"},
    {u"y", u"http://host", u"http://host/y"},
    // Absolute references stay, in their canonical form.
    {u"http://a/b", u"C:\\Docs", u"http://a/b"},
    {u"file:///C:/a/b.pdf", u"http://h/", u"C:\\a\\b.pdf"},
    {u"C:/x/y.pdf", u"", u"C:\\x\\y.pdf"},
    // Without a usable base a relative reference only gets backslashes.
    {u"sub/x", u"", u"sub\\x"},
    {u"sub/x", u"mailto:a", u"sub\\x"},
    {u"", u"C:\\Docs", u""},
};

TEST(UriResolve, Table) {
  for (const ResolveCase& c : kResolveCases) {
    std::u16string base = c.base;
    // Must come before Resolve, because it normalises the base text that baseUri's positions refer
    // to. A base that yields kNone, such as "mailto:a", is still passed on and acts like no base.
    const Uri baseUri = Uri::Parse(base, Uri::Mode::kBase);
    std::u16string reference = c.reference;
    // The result replaces the reference, and the returned length must match it, including 0 for an
    // empty reference.
    const size_t length = Uri::Resolve(reference, base, baseUri);
    SCOPED_TRACE(Narrow(c.reference) + " against " + Narrow(c.base));
    EXPECT_EQ(Narrow(reference), Narrow(c.result));
    EXPECT_EQ(length, reference.size());
  }
}

// A ".." with no segment left to remove stays in place, and a later ".." does not consume it. In
// "/a/../../b" the first ".." removes "a" and the second remains, giving "/../b". A first segment
// without a leading slash is not removed either, so "a/../b" is unchanged.
TEST(RemoveDotSegments, Table) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"/a/b/../c", u"/a/c"},       {u"/a/./b/", u"/a/b/"},  {u"/a/b/..", u"/a/"},
      {u"/../x", u"/../x"},          {u"a/../b", u"a/../b"},  {u"/a/b/../../c", u"/c"},
      {u"/a/../../b", u"/../b"},     {u"/./", u"/"},          {u"/a/.", u"/a/"},
      {u"/../../a", u"/../../a"},    {u"/../..", u"/../.."},  {u"/a/./././b", u"/a/b"},
      {u"/x/../y/../z", u"/z"},
  };
  for (const auto& [input, expected] : cases) {
    std::u16string path = input;
    RemoveDotSegments(path);
    EXPECT_EQ(Narrow(path), Narrow(expected)) << Narrow(input);
  }
}

// Escapes are decoded by whole UTF-8 characters, not byte by byte. In "%41%C3%A9%FFx" the first
// gives "A", the next two together give one letter, and %FF can start no character, so it stays. A
// zero byte also stays escaped.
TEST(PercentDecode, DecodesEscapesAsUtf8) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"a%2fb", u"a/b"},
      {u"100%", u"100%"},
      {u"%4", u"%4"},
      {u"caf%C3%A9", u"caf\u00E9"},
      {u"%e2%82%ac", u"\u20AC"},
      {u"%F0%9F%98%80", u"\U0001F600"},
      // Bytes that form no UTF-8 character stay escaped as written.
      {u"%ff", u"%ff"},
      {u"%C3", u"%C3"},
      {u"%C3x", u"%C3x"},
      {u"%41%C3%A9%FFx", u"A\u00E9%FFx"},
      {u"%C0%AF", u"%C0%AF"},        // overlong
      {u"%ED%A0%80", u"%ED%A0%80"},  // a surrogate
      {u"%00", u"%00"},
      {u"%\u0661\u0662", u"%\u0661\u0662"},  // digits of other scripts are not hexadecimal
  };
  for (const auto& [input, expected] : cases) {
    std::u16string text = input;
    PercentDecode(text);
    // Compared as UTF-16, since Narrow would hide a wrong upper byte.
    EXPECT_EQ(text, std::u16string(expected)) << Narrow(input);
  }
}

// Works on UTF-8 bytes, so the two bytes of one accented letter become two escapes.
TEST(PercentEncode, ReservedAndNonAsciiBytes) {
  std::string text = " \xC3\xA9";
  PercentEncode(text);
  EXPECT_EQ(text, "%20%C3%A9");
  std::string special = "\"%<>\\^`{|}~!";
  PercentEncode(special);
  EXPECT_EQ(special, "%22%25%3C%3E%5C%5E%60%7B%7C%7D~!");
  std::string escaped = "a%2Fb c%zz";
  // With true, escapes already present are kept: %2F passes through, but the percent sign of "%zz"
  // starts no valid escape and becomes %25.
  PercentEncode(escaped, true);
  EXPECT_EQ(escaped, "a%2Fb%20c%25zz");
}

}  // namespace
