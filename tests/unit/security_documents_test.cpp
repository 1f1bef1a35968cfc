// Whole encrypted documents, judged by qpdf and poppler: passwords, P
// values, the two RC4 paths, and what strings and streams decrypt to.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "exporter_fixture.h"
#include "host/settings_builder.h"
#include "tests/support/inflate.h"
#include "tests/support/pdf_checker.h"
#include "tests/support/tools.h"

namespace {

using zq::host::SettingsBuilder;
using zq::test::RunTool;
using zq::test::ToolResult;

// The escaped parentheses must come through encryption unchanged, and the word Secret is what a
// later test searches for in the raw file.
const std::string kContent = "BT (Secret \\(page\\) text) Tj ET\n0 0 m 100 100 l S\n";
// The omega is not in code page 1252, so the title needs a Unicode string, and the parentheses are
// delimiters in a PDF literal string. The author adds a backslash, the escape character itself.
const std::u16string kTitle = u"Caf\u00E9 (menu) \u03A9";
const std::u16string kAuthor = u"Ann \\ Bee";

class SecurityDocuments : public testing::Test {
 protected:
  // Hidden library entries and forced failures are global. Undoing them here also covers a test
  // that an ASSERT ends early, which would otherwise change the exports of the tests after it.
  void TearDown() override {
    ZqTestResetLibraries();
    ZqTestClearFaults();
  }
};

// An absent password means that the setter is not called at all, while an empty one is set as an
// empty text. The permissions are the host's bits, which are not the bits of P in the file.
struct Protection {
  std::optional<std::u16string> owner;
  std::optional<std::u16string> user;
  uint32_t permissions = 0;
};

SettingsBuilder Settings(const Protection& p) {
  SettingsBuilder settings;
  if (p.owner) settings.SetOwnerPassword(*p.owner);
  if (p.user) settings.SetUserPassword(*p.user);
  settings.SetPermissions(p.permissions);
  settings.SetTitle(kTitle);
  zq::host::DocumentInformation info;
  info.author = kAuthor;
  settings.SetInformation(info);
  return settings;
}

// A one-page document with a content stream and the information strings.
std::string Export(const SettingsBuilder& settings) {
  ExporterFixture fixture;
  // The order is fixed: Begin takes the settings record, content needs a page to go to, and Finish
  // returns the bytes of the completed file.
  fixture.Begin(settings.data());
  fixture.AddPage();
  fixture.AddContent(kContent);
  return fixture.Finish();
}

ToolResult Qpdf(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"qpdf"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunTool(argv);
}

// The value of a "Key = value" line of qpdf --show-encryption.
std::string ShownValue(const std::string& shown, const std::string& key) {
  const size_t at = shown.find(key + " = ");
  if (at == std::string::npos) return "(missing)";
  // Skips the key and the three characters of " = ". For the last line without a line break, find
  // gives npos and substr takes the rest. The search is not tied to the start of a line, so the
  // key must not also end an earlier label.
  const size_t start = at + key.size() + 3;
  return shown.substr(start, shown.find('\n', start) - start);
}

// How qpdf takes a password: as the bytes of the ANSI code page.
std::string HexBytes(const std::string& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string hex;
  // Unsigned, because a plain char such as 0xDF may be negative and would then index before the
  // digits. 0xDF gives "df".
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// The bytes of the literal string after a key ("/O (...)"), escapes undone.
std::string LiteralAfter(const std::string& text, const std::string& key) {
  size_t at = text.find(key + " (");
  if (at == std::string::npos) return "(missing)";
  std::string bytes;
  // Starts behind the key, the blank and the opening parenthesis, and ends at the first closing
  // one that is not escaped.
  for (at += key.size() + 2; at < text.size() && text[at] != ')'; ++at) {
    if (text[at] != '\\') {
      bytes += text[at];
      continue;
    }
    // Steps past the backslash, so an escaped parenthesis is taken as text and does not end the
    // loop. Apart from n and r, an escaped character stands for itself.
    const char escaped = text[++at];
    bytes += escaped == 'n' ? '\n' : escaped == 'r' ? '\r' : escaped;
  }
  return bytes;
}

// kBoth is the verdict when no separate owner password is in force: the user password then fills
// both roles.
enum class Accepted { kNo, kUser, kOwner, kBoth };

Accepted Classify(const std::string& path, const std::string& passwordBytes) {
  const ToolResult run = Qpdf({"--password-mode=hex-bytes", "--password=" + HexBytes(passwordBytes),
                               "--show-encryption", path});
  // Any failure of qpdf counts as a refusal. The caller first asserts that the same file opens
  // with a good password, so a broken file is not mistaken for a wrong password.
  if (run.exitCode != 0) return Accepted::kNo;
  const bool user = run.out.find("Supplied password is user password") != std::string::npos;
  const bool owner = run.out.find("Supplied password is owner password") != std::string::npos;
  // Both has to be tested first, or a password with two roles would be reported with only one.
  return owner && user ? Accepted::kBoth : owner ? Accepted::kOwner : user ? Accepted::kUser : Accepted::kNo;
}

// The first entry of tries must be a password that opens the file, because the test also uses it
// to show the encryption and to run the full check.
struct PasswordCase {
  const char* label;
  Protection protection;
  // A signed 32-bit number. With an owner password in force it starts at -3904 and the host bits
  // add to it: 0x80 adds 4, giving -3900, and 0x10 adds another 16, giving -3884. Without one it
  // is -4, whatever the host bits are.
  int32_t p;                  // the P value qpdf reports
  bool opensWithoutPassword;  // qpdf --requires-password answers 3
  std::vector<std::pair<std::string, Accepted>> tries;  // password bytes (code page 1252) and qpdf's verdict
};

TEST_F(SecurityDocuments, PasswordsAndPermissionsAsQpdfSeesThem) {
  // The first 32 characters end in v. The tries use exactly those, then all 40, and then 31, one
  // too few to match.
  const std::u16string longPassword = u"0123456789abcdefghijklmnopqrstuvwxyzABCD";  // 40 characters
  const PasswordCase cases[] = {
      {"owner and user",
       {u"Owner-Pass", u"user pass", 0x80 | 0x10},
       -3884,
       false,
       {{"user pass", Accepted::kUser},
        {"Owner-Pass", Accepted::kOwner},
        {"wrong", Accepted::kNo},
        {"", Accepted::kNo}}},
      {"owner only: opens without a password, P follows the host bits",
       {u"Owner-Pass", std::nullopt, 0x01 | 0x02},
       -3616,
       true,
       {{"Owner-Pass", Accepted::kOwner}, {"", Accepted::kUser}, {"wrong", Accepted::kNo}}},
      {"owner only, permission word 0: P stays as it starts",
       {u"Owner-Pass", u"", 0},
       -3904,
       true,
       {{"Owner-Pass", Accepted::kOwner}}},
      {"user only: every permission",
       {std::nullopt, u"user pass", 0x10},
       -4,
       false,
       {{"user pass", Accepted::kBoth}, {"wrong", Accepted::kNo}}},
      {"bit 0x400 leaves the owner password unused",
       {u"Owner-Pass", u"user pass", 0x400 | 0x10},
       -4,
       false,
       {{"user pass", Accepted::kBoth}, {"Owner-Pass", Accepted::kNo}}},
      {"bit 0x800 leaves the owner password unused",
       {u"Owner-Pass", u"user pass", 0x800},
       -4,
       false,
       {{"user pass", Accepted::kBoth}, {"Owner-Pass", Accepted::kNo}}},
      {"only the first 32 characters count",
       {longPassword, longPassword, 0x80},
       -3900,
       false,
       {{"0123456789abcdefghijklmnopqrstuv", Accepted::kBoth},
        // Opens; qpdf names it the owner password only, comparing it with
        // the user password it recovers, which is cut to 32 bytes.
        {"0123456789abcdefghijklmnopqrstuvwxyzABCD", Accepted::kOwner},
        {"0123456789abcdefghijklmnopqrstu", Accepted::kNo}}},
      {"non-ASCII passwords in the code page",
       {u"\u00D6wner", u"Gr\u00FC\u00DFe \u20AC", 0x80},
       -3900,
       false,
       {{"Gr\xFC\xDF" "e \x80", Accepted::kUser}, {"\xD6wner", Accepted::kOwner}, {"Grusse", Accepted::kNo}}},
  };
  for (const PasswordCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = zq::test::WriteOutputFile("security_passwords", Export(Settings(c.protection)));
    // The password goes over as hex digits, so bytes above 0x7F reach qpdf without any conversion
    // by the command line's encoding.
    const ToolResult shown = Qpdf({"--show-encryption", "--password-mode=hex-bytes",
                                   "--password=" + HexBytes(c.tries.front().first), path});
    ASSERT_EQ(shown.exitCode, 0) << shown.out << shown.err;
    // Revision 3 is the form of the standard handler in which only the first 16 bytes of U carry
    // meaning; the padding tests below depend on that.
    EXPECT_EQ(ShownValue(shown.out, "R"), "3");
    EXPECT_EQ(ShownValue(shown.out, "P"), std::to_string(c.p));
    // Exit code 0 means that a password is needed, 3 that the file is encrypted but opens without
    // one.
    EXPECT_EQ(Qpdf({"--requires-password", path}).exitCode, c.opensWithoutPassword ? 3 : 0);
    for (const auto& [password, verdict] : c.tries) {
      SCOPED_TRACE("password \"" + password + "\"");
      EXPECT_EQ(Classify(path, password), verdict);
    }
    const zq::test::QpdfVerdict check =
        zq::test::QpdfCheck(path, {"--password-mode=hex-bytes", "--password=" + HexBytes(c.tries.front().first)});
    EXPECT_TRUE(check.good) << check.output;
  }
}

TEST_F(SecurityDocuments, WithoutPasswordsNothingIsEncrypted) {
  // Passwords that are unset and passwords that are empty must both leave the file plain, and
  // permission bits alone must not bring in encryption.
  for (const Protection& protection : {Protection{}, Protection{u"", u"", 0xFF}}) {
    const std::string pdf = Export(Settings(protection));
    EXPECT_EQ(pdf.find("/Encrypt"), std::string::npos);
    const std::string path = zq::test::WriteOutputFile("security_none", pdf);
    // Exit code 2 is qpdf's answer for a file that is not encrypted at all.
    EXPECT_EQ(Qpdf({"--requires-password", path}).exitCode, 2);
  }
}

// The owner password recovers the user password from O.
TEST_F(SecurityDocuments, TheOwnerPasswordRecoversTheUserPassword) {
  const std::string path =
      zq::test::WriteOutputFile("security_recover", Export(Settings({u"Owner-Pass", u"user pass", 0})));
  const ToolResult shown = Qpdf({"--show-encryption", "--password=Owner-Pass", path});
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  // The password is padded to 32 bytes before it is encrypted into O, so the comparison expects
  // qpdf to have taken the padding off again.
  EXPECT_EQ(ShownValue(shown.out, "User password"), "user pass");
}

TEST_F(SecurityDocuments, StringsAndStreamsDecryptToTheirText) {
  const std::string pdf = Export(Settings({u"Owner-Pass", u"user pass", 0x10}));
  // Nothing of the plain text is left in the file.
  EXPECT_EQ(pdf.find("Secret"), std::string::npos);
  // The Producer string begins with this text, as checked below, so its absence here shows that
  // this string is encrypted too.
  EXPECT_EQ(pdf.find("zq_pdf"), std::string::npos);
  const std::string path = zq::test::WriteOutputFile("security_strings", pdf);

  const std::map<std::string, std::string> info = zq::test::PdfInfo(path, {"-upw", "user pass"});
  // The count guard turns a missing entry into an empty text that fails the comparison, where at()
  // alone would throw.
  EXPECT_EQ(info.count("Title") ? info.at("Title") : "", "Caf\u00E9 (menu) \u03A9");
  EXPECT_EQ(info.count("Author") ? info.at("Author") : "", "Ann \\ Bee");
  // rfind with position 0 is a test for a prefix: it gives 0 only if the text begins with zq_pdf.
  EXPECT_EQ((info.count("Producer") ? info.at("Producer") : "").rfind("zq_pdf", 0), 0u);
  // Only the first three characters count, since pdfinfo lists the permissions after the yes.
  EXPECT_EQ(info.count("Encrypted") ? info.at("Encrypted").substr(0, 3) : "", "yes");

  const std::string decrypted = zq::test::UniqueOutputPath("security_decrypted");
  // Decrypted into a second file, so that the steps below read it without a password.
  ToolResult run = Qpdf({"--password=user pass", "--decrypt", path, decrypted});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // qpdf's JSON gives every string as the text it decodes to.
  run = Qpdf({"--json=2", "--json-key=qpdf", decrypted});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"/Title\": \"u:Caf\u00E9 (menu) \u03A9\""), std::string::npos) << run.out;
  // The u: marks a Unicode string in qpdf's JSON, and JSON doubles the backslash, so the single
  // one in the author appears as two.
  EXPECT_NE(run.out.find("\"/Author\": \"u:Ann \\\\ Bee\""), std::string::npos);
  EXPECT_NE(run.out.find("\"/Producer\": \"u:zq_pdf"), std::string::npos);
  EXPECT_EQ(run.out.find("/Encrypt"), std::string::npos);
  // The page's content stream, decoded.
  run = Qpdf({"--show-pages", decrypted});
  const size_t content = run.out.find("content:\n");
  ASSERT_NE(content, std::string::npos) << run.out;
  // The 9 is the length of "content:" with its line break. The next line is an indented reference
  // such as "7 0 R", and the text up to its first blank is the object number.
  const size_t number = run.out.find_first_not_of(' ', content + 9);
  const std::string object = run.out.substr(number, run.out.find(' ', number) - number);
  // The filters are undone as well, so the comparison holds whether or not the stream was
  // compressed.
  run = Qpdf({"--show-object=" + object, "--filtered-stream-data", decrypted});
  EXPECT_EQ(run.out, kContent);
}

// A stream far larger than the output buffer, written to a file in
// pieces: the same bytes as in memory, and it decrypts whole.
TEST_F(SecurityDocuments, LargeStreamsInFileOutput) {
  std::string content;
  // A fixed seed and 32-bit wrap-around give the same varied numbers on every run. Repetitive
  // content could compress to so little that the output buffer would never fill.
  for (uint32_t state = 1; content.size() < 700000;) {
    state = state * 1103515245u + 12345u;
    content += std::to_string(state >> 8) + " " + std::to_string(state & 0xFFFF) + " m\n";
  }
  const SettingsBuilder settings = Settings({u"Owner-Pass", u"user pass", 0});
  const std::string path = zq::test::UniqueOutputPath("security_file");
  // Without random bytes U's padding is the same in both exports.
  ZqTestFailCall("CryptGenRandom", 0);
  {
    // There is no O_CREAT, so this relies on UniqueOutputPath having left a file at the path.
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ExporterFixture fixture;
    // The descriptor travels inside the HANDLE; it is widened to pointer size first, as an int may
    // be narrower than a pointer.
    fixture.Begin(settings.data(), reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)));
    fixture.AddPage();
    fixture.AddContent(content);
    // Checked before Finish, to prove that output had already left the buffer and the piecewise
    // path really ran.
    EXPECT_GT(fixture.exporter().flushed(), 0u);
    fixture.Finish();
    // Closed only after Finish, which still has output to write, and before the file is read back.
    close(fd);
  }
  // Set again so that the in-memory export also goes without random bytes; with them, U alone
  // would make the two files differ.
  ZqTestFailCall("CryptGenRandom", 0);
  ExporterFixture memory;
  memory.Begin(settings.data());
  memory.AddPage();
  memory.AddContent(content);
  // A plain comparison instead of EXPECT_EQ, which would print both files in full on a failure.
  EXPECT_TRUE(memory.Finish() == zq::test::ReadFileBytes(path));

  const ToolResult pages = Qpdf({"--password=user pass", "--show-pages", path});
  const size_t at = pages.out.find("content:\n");
  ASSERT_NE(at, std::string::npos) << pages.out << pages.err;
  const size_t number = pages.out.find_first_not_of(' ', at + 9);
  const std::string object = pages.out.substr(number, pages.out.find(' ', number) - number);
  const ToolResult data = Qpdf({"--password=user pass", "--show-object=" + object, "--filtered-stream-data", path});
  EXPECT_TRUE(data.out == content) << data.err;
}

// A missing provider entry makes the filter use its own RC4; a failing
// random source leaves U's padding to what the scratch held. Both files are
// then the same, byte for byte.
TEST_F(SecurityDocuments, TheOwnRc4AndTheProvidersGiveTheSameFile) {
  const SettingsBuilder settings = Settings({u"Owner-Pass", u"user pass", 0x80});
  ZqTestFailCall("CryptGenRandom", 0);
  const std::string provider = Export(settings);
  // The failure is lifted before the entry is hidden, so the second export differs from the first
  // by the missing entry alone.
  ZqTestClearFaults();
  ZqTestHideLibraryEntry("advapi32.dll", "CryptAcquireContextA");
  const std::string own = Export(settings);
  ZqTestResetLibraries();
  EXPECT_TRUE(provider == own);
  // Two plain files would be equal as well, so this makes sure that encryption took place.
  ASSERT_NE(provider.find("/Encrypt"), std::string::npos);
  const std::string path = zq::test::WriteOutputFile("security_own_rc4", own);
  // As the files are identical, checking one of them speaks for both.
  EXPECT_TRUE(zq::test::QpdfCheck(path, {"--password=user pass"}).good);
}

// With random padding, only U's second half differs.
TEST_F(SecurityDocuments, RandomPaddingChangesOnlyTheSecondHalfOfU) {
  const SettingsBuilder settings = Settings({u"Owner-Pass", u"user pass", 0x80});
  const std::string provider = Export(settings);
  // The first export had a working random source. Without the provider this one has none, so its
  // padding comes out differently.
  ZqTestHideLibraryEntry("advapi32.dll", "CryptAcquireContextA");
  const std::string own = Export(settings);
  const zq::test::PdfModel a = zq::test::CheckPdf(provider).model;
  const zq::test::PdfModel b = zq::test::CheckPdf(own).model;
  // The loop below walks the objects of a only, so an extra object in b would go unnoticed without
  // this.
  ASSERT_EQ(a.objects.size(), b.objects.size());
  const zq::test::PdfObject* encryptA = a.Resolve(a.TrailerEntry("/Encrypt").value_or(""));
  const zq::test::PdfObject* encryptB = b.Resolve(b.TrailerEntry("/Encrypt").value_or(""));
  ASSERT_NE(encryptA, nullptr);
  ASSERT_NE(encryptB, nullptr);
  // The other objects can be equal because the file key is derived from the password, O, P and the
  // document ID, not from U. Random padding therefore does not reach the encrypted strings and
  // streams.
  for (const auto& [number, object] : a.objects) {
    // The skip compares addresses, so it needs Resolve to return the very object held in a, and
    // the loop to bind by reference.
    if (&object == encryptA) continue;
    EXPECT_EQ(object.text, b.Find(number)->text) << "object " << number;
  }
  EXPECT_EQ(LiteralAfter(encryptA->text, "/O"), LiteralAfter(encryptB->text, "/O"));
  const std::string userA = LiteralAfter(encryptA->text, "/U");
  const std::string userB = LiteralAfter(encryptB->text, "/U");
  // The full 32 bytes also show that the escapes were undone correctly, and the splits at 16 below
  // need them.
  ASSERT_EQ(userA.size(), 32u);
  ASSERT_EQ(userB.size(), 32u);
  // The first half is computed from the key, so it must agree; readers ignore the second.
  EXPECT_EQ(userA.substr(0, 16), userB.substr(0, 16));
  EXPECT_NE(userA.substr(16), userB.substr(16));
  const std::string pathA = zq::test::WriteOutputFile("security_random_a", provider);
  const std::string pathB = zq::test::WriteOutputFile("security_random_b", own);
  // Both files must open with the user password in spite of their different padding. P is -3904 +
  // 4 for host bit 0x80.
  for (const std::string& path : {pathA, pathB}) {
    const ToolResult shown = Qpdf({"--show-encryption", "--password=user pass", path});
    EXPECT_EQ(ShownValue(shown.out, "P"), "-3900");
  }
}

}  // namespace
