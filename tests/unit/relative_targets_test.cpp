// Link targets rewritten against the document location: relative where they
// share its root, canonical absolute forms where they do not.
#include <gtest/gtest.h>

#include <string>

#include "page/relative_targets.h"
#include "tests/unit/exporter_fixture.h"
#include "host/settings_builder.h"

namespace {

// Cuts each UTF-16 unit to one char, which loses nothing for the ASCII texts used here and lets
// failures print readably.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The rows fix the comparison rules. Folders match by whole names: C:\Work\Rep shares only C:\Work
// with the location and becomes ..\Rep. Drive and UNC paths match without regard to case, yet the
// result keeps the target's spelling, as in ..\OTHER\x.pdf. In web addresses only scheme and host
// ignore case, so /Docs/ and /docs/ are different folders.
TEST(RelativeTargets, AgainstTheDocumentLocation) {
  struct Case {
    // The folder to start from; empty means that nothing can be made relative. Its kind decides
    // the separator of relative results: a backslash for drive and UNC paths, a slash for web and
    // file URLs.
    const char16_t* location;
    const char16_t* target;
    // The text left in the target after the call. A target equal to the location stays absolute
    // instead of becoming empty, while the malformed \\\x does end up empty.
    const char16_t* expected;
  } cases[] = {
      // A drive folder.
      {u"C:\\Work\\Reports\\", u"C:\\Work\\Reports\\2024\\q1.pdf", u"2024\\q1.pdf"},
      {u"C:\\Work\\Reports\\", u"C:\\Work\\Other\\x.pdf", u"..\\Other\\x.pdf"},
      {u"C:\\Work\\Reports\\", u"c:\\work\\OTHER\\x.pdf", u"..\\OTHER\\x.pdf"},
      {u"C:\\Work\\Reports\\", u"C:\\Work\\Rep", u"..\\Rep"},
      {u"C:\\Work\\Reports\\", u"C:\\x.pdf", u"..\\..\\x.pdf"},
      {u"C:\\Work\\Reports\\", u"D:\\x.pdf", u"D:\\x.pdf"},
      {u"C:\\Work\\Reports\\", u"C:\\Work\\Reports\\", u"C:\\Work\\Reports\\"},
      {u"C:\\Work\\Reports\\", u"C:/Work/Reports/a.pdf#Part 2", u"a.pdf#Part 2"},
      {u"C:\\Work\\Reports\\", u"file:///C:/Work/Reports/a%20b.pdf", u"a b.pdf"},
      {u"C:\\Work\\Reports\\", u"file:///D:/a%20b.pdf", u"D:\\a b.pdf"},
      {u"C:\\Work\\Reports\\", u"http://example.com/Work/Reports/a.html", u"http://example.com/Work/Reports/a.html"},
      {u"C:\\Work\\Reports\\", u"\\\\srv\\sh\\a.doc", u"\\\\srv\\sh\\a.doc"},
      {u"C:\\Work\\Reports\\", u"sub/a.doc", u"sub\\a.doc"},
      {u"C:\\", u"C:\\x\\a.pdf", u"x\\a.pdf"},
      // A web folder.
      {u"http://example.com/docs/", u"http://EXAMPLE.COM/docs/a/b.html#top", u"a/b.html#top"},
      {u"http://example.com/docs/", u"http://example.com/Docs/a.html", u"../Docs/a.html"},
      {u"http://example.com/docs/", u"HTTP://example.com/docs/a.html?q=1", u"a.html?q=1"},
      {u"http://example.com/docs/", u"https://example.com/docs/a.html", u"https://example.com/docs/a.html"},
      {u"http://example.com/docs/", u"http://example.org/docs/a.html", u"http://example.org/docs/a.html"},
      {u"http://example.com/docs/", u"C:\\docs\\a.pdf", u"C:\\docs\\a.pdf"},
      {u"http://example.com/docs/", u"sub\\a.html", u"sub/a.html"},
      {u"http://example.com", u"http://example.com/a.html", u"a.html"},
      // A file URL folder.
      {u"file:///C:/Work/", u"file:///D:/x.pdf", u"D:\\x.pdf"},
      {u"file:///C:/Work/", u"file:///C:/Work/a.pdf", u"a.pdf"},
      {u"file:///C:/Work/", u"C:\\Work\\sub\\a.pdf", u"sub/a.pdf"},
      {u"file:///C:/Work/", u"C:\\Other\\a.pdf", u"../Other/a.pdf"},
      // UNC folders, as paths and as file URLs.
      {u"\\\\srv\\sh\\docs\\", u"\\\\SRV\\sh\\docs\\a.doc", u"a.doc"},
      {u"\\\\srv\\sh\\docs\\", u"\\\\srv\\sh\\other\\a.doc", u"..\\other\\a.doc"},
      {u"\\\\srv\\sh\\docs\\", u"\\\\other\\sh\\docs\\a.doc", u"\\\\other\\sh\\docs\\a.doc"},
      {u"\\\\srv\\sh\\docs\\", u"file://///srv/sh/docs/sub/a.doc", u"sub\\a.doc"},
      {u"\\\\srv\\sh\\docs\\", u"C:\\sh\\docs\\a.doc", u"C:\\sh\\docs\\a.doc"},
      {u"file://///srv/sh/docs/", u"\\\\srv\\sh\\docs\\a.doc", u"a.doc"},
      {u"file://///srv/sh/docs/", u"\\\\elsewhere\\sh\\a.doc", u"\\\\elsewhere\\sh\\a.doc"},
      // No location: canonical forms only.
      {u"", u"file:///C:/x/y.pdf", u"C:\\x\\y.pdf"},
      {u"", u"C:/x/y.pdf", u"C:\\x\\y.pdf"},
      {u"", u"file://///srv/sh/a.doc", u"\\\\srv\\sh\\a.doc"},
      {u"", u"docs/a.html", u"docs\\a.html"},
      {u"", u"http://example.com/a/b.html", u"http://example.com/a/b.html"},
      {u"", u"mailto:someone@example.com", u"mailto:someone@example.com"},
      {u"", u"", u""},
      {u"", u"\\\\\\x", u""},
  };
  for (const Case& c : cases) {
    std::u16string location = c.location;
    const Uri base = Uri::Parse(location, Uri::Mode::kBase);
    // A copy, because the call rewrites its argument in place. The location string is both parsed
    // into base and passed along, so the two describe the same folder.
    std::u16string target = c.target;
    SCOPED_TRACE(Narrow(location) + " | " + Narrow(target));
    const size_t length = MakeRelativeTarget(target, location, base);
    EXPECT_EQ(Narrow(target), Narrow(c.expected));
    // The returned length has to agree with the rewritten string, not with the one passed in.
    EXPECT_EQ(length, target.size());
  }
}

// The exporter rewrites against the location of its settings record.
TEST(RelativeTargets, ExporterUsesTheSettingsLocation) {
  ExporterFixture fixture;
  zq::host::SettingsBuilder settings;
  // This location lacks the closing backslash that the drive rows above have. Reports must still
  // count as a folder; taken as a file name, it would give Reports\2024\q1.pdf.
  settings.SetDocumentLocation(u"C:\\Work\\Reports");
  PdfExporter& e = fixture.Begin(settings.data());
  std::u16string target = u"C:\\Work\\Reports\\2024\\q1.pdf";
  // 4 characters for 2024, 1 for the backslash and 6 for q1.pdf.
  EXPECT_EQ(e.MakeRelativeTarget(target), 11u);
  EXPECT_EQ(Narrow(target), "2024\\q1.pdf");
}

}  // namespace
