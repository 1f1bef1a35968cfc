// The security handler's pieces: permissions, padded passwords, the choice
// between the provider's RC4 and the filter's own, per-object encryption of
// strings and streams, and what is wiped.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exporter_fixture.h"
#include "host/settings_builder.h"
#include "security/password_padding.h"
#include "security/standard_security.h"
#include "support/error.h"

namespace {

using zq::host::SettingsBuilder;

class SecurityHandler : public testing::Test {
 protected:
  void TearDown() override {
    ZqTestResetLibraries();
    ZqTestClearFaults();
  }
};

// Two pages: the first readable (and writable until sealed), the second not.
class GuardedPages {
 public:
  GuardedPages() : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    if (base_ != nullptr) mprotect(base_ + page_, page_, PROT_NONE);
  }
  ~GuardedPages() {
    if (base_ != nullptr) munmap(base_, 2 * page_);
  }
  GuardedPages(const GuardedPages&) = delete;
  GuardedPages& operator=(const GuardedPages&) = delete;

  uint8_t* first() const { return base_; }
  // The last n bytes of the first page.
  uint8_t* FirstEnd(size_t n) const { return base_ + page_ - n; }
  const char16_t* unreadable() const { return reinterpret_cast<const char16_t*>(base_ + page_); }
  void SealFirst() { mprotect(base_, page_, PROT_READ); }

 private:
  size_t page_;
  uint8_t* base_;
};

int32_t ErrorCodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const vk::exception& failure) {
    return failure.code();
  }
  return 0;
}

TEST(SecurityPermissions, HostBitsBecomePBits) {
  const std::pair<uint32_t, uint32_t> cases[] = {
      {0x00, 0xFFFFF0C0}, {0x01, 0xFFFFF0E0}, {0x02, 0xFFFFF1C0}, {0x04, 0xFFFFF2C0}, {0x08, 0xFFFFF4C0},
      {0x10, 0xFFFFF0D0}, {0x20, 0xFFFFF0C8}, {0x40, 0xFFFFF8C4}, {0x80, 0xFFFFF0C4}, {0xFF, 0xFFFFFFFC},
      // Bits above the eight permissions grant nothing.
      {0xC00 | 0x80, 0xFFFFF0C4}, {0xFFFFFF00, 0xFFFFF0C0},
  };
  for (const auto& [host, p] : cases) {
    SCOPED_TRACE(host);
    EXPECT_EQ(static_cast<uint32_t>(PermissionsFromHostBits(host)), p);
  }
  EXPECT_EQ(PermissionsFromHostBits(0xFF), -4);
}

TEST(SecurityPasswords, PaddedToThirtyTwoBytes) {
  auto padded = [](const std::string& head) {
    std::vector<uint8_t> bytes(head.begin(), head.end());
    bytes.insert(bytes.end(), kPasswordPadding, kPasswordPadding + (32 - std::min<size_t>(32, head.size())));
    bytes.resize(32);
    return bytes;
  };
  struct Case {
    const char* label;
    std::optional<std::u16string> password;
    bool given;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"none", std::nullopt, false, padded("")},
      {"empty", u"", false, padded("")},
      {"ASCII", u"abc", true, padded("abc")},
      {"code page 1252", u"\u00E9\u20AC", true, padded("\xE9\x80")},
      {"exactly 32", std::u16string(32, u'x'), true, padded(std::string(32, 'x'))},
      {"cut after 32", std::u16string(32, u'x') + u"yz", true, padded(std::string(32, 'x'))},
      {"an unrepresentable character after the 32nd does not count", std::u16string(32, u'x') + u"\u03A9", true,
       padded(std::string(32, 'x'))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    uint8_t out[32];
    EXPECT_EQ(PadPassword(c.password ? c.password->c_str() : nullptr, out), c.given);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 32), c.expected);
  }
}

TEST(SecurityPasswords, WhatTheCodePageCannotCarryIsRefused) {
  for (const std::u16string& password : {std::u16string(u"\u03A9mega"), std::u16string(u"ab\U0001F600"),
                                         std::u16string(u"a\xD800" u"b")}) {
    uint8_t out[32];
    EXPECT_EQ(ErrorCodeOf([&] { PadPassword(password.c_str(), out); }), kErrorInternal);
  }
}

TEST(SecurityPasswords, UnreadablePasswordsAreErrorsNotAbsentPasswords) {
  GuardedPages pages;
  ASSERT_NE(pages.first(), nullptr);
  uint8_t out[32];
  EXPECT_EQ(ErrorCodeOf([&] { PadPassword(pages.unreadable(), out); }), kErrorInternal);
  // A password that runs into the unreadable page.
  std::memcpy(pages.FirstEnd(4), u"ab", 4);
  EXPECT_EQ(ErrorCodeOf([&] { PadPassword(reinterpret_cast<const char16_t*>(pages.FirstEnd(4)), out); }),
            kErrorInternal);

  for (size_t field : {size_t{ZQ_SET_OWNER_PASSWORD}, size_t{ZQ_SET_USER_PASSWORD}}) {
    SCOPED_TRACE(field);
    SettingsBuilder settings;
    settings.SetPointer(field, pages.unreadable());
    ExporterFixture fixture;
    EXPECT_EQ(ErrorCodeOf([&] { fixture.Begin(settings.data()); }), kErrorInternal);
  }
}

TEST_F(SecurityHandler, TheProviderIsUsedWhenItTakesAKey) {
  SettingsBuilder settings;
  settings.SetUserPassword(u"pw");
  struct Case {
    const char* label;
    std::function<void()> arrange;
    bool ownRc4;
  };
  const Case cases[] = {
      {"a provider from the second attempt", [] {}, false},
      {"no acquire entry", [] { ZqTestHideLibraryEntry("advapi32.dll", "CryptAcquireContextA"); }, true},
      {"no advapi32", [] { ZqTestPlaceLibrary("advapi32.dll", 0); }, true},
      {"both attempts fail", [] { ZqTestFailCall("CryptAcquireContextA", 1); }, true},
      {"the test key is refused", [] { ZqTestFailCall("CryptImportKey", 0); }, true},
      {"no random bytes", [] { ZqTestFailCall("CryptGenRandom", 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.arrange();
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin(settings.data());
    EXPECT_EQ(e.flags() & (ExporterFlags::kEncrypt | ExporterFlags::kNamedInternalLinks),
              ExporterFlags::kEncrypt | ExporterFlags::kNamedInternalLinks);
    EXPECT_EQ((e.flags() & ExporterFlags::kOwnRc4) != 0, c.ownRc4);
    // A provider that is not used is not kept; no key outlives its object.
    EXPECT_EQ(e.security().provider != 0, !c.ownRc4);
    EXPECT_EQ(e.security().key, 0u);
    ZqTestResetLibraries();
    ZqTestClearFaults();
  }
}

// Object keys, through either RC4, give the same bytes.
TEST_F(SecurityHandler, BothRc4PathsEncryptAlike) {
  SettingsBuilder settings;
  settings.SetOwnerPassword(u"owner");
  std::vector<std::vector<uint8_t>> results;
  for (bool own : {false, true}) {
    if (own) ZqTestHideLibraryEntry("advapi32.dll", "CryptAcquireContextA");
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin(settings.data());
    ASSERT_EQ((e.flags() & ExporterFlags::kOwnRc4) != 0, own);
    std::vector<uint8_t> bytes(100000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i);
    e.EncryptObjectData(0x123456, bytes.data(), bytes.size());
    EXPECT_EQ(e.security().key, 0u);
    // The own RC4 goes back to the identity once the object is done.
    for (int k = 0; k < 256; ++k) ASSERT_EQ(e.security().rc4.s[k], k);
    results.push_back(bytes);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_NE(results[0][0], 0);
}

TEST_F(SecurityHandler, StreamsAreEncryptedFromACopy) {
  SettingsBuilder settings;
  settings.SetUserPassword(u"pw");
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  // The host's bytes on a page that cannot be written: encrypting them in
  // place would fault.
  GuardedPages pages;
  ASSERT_NE(pages.first(), nullptr);
  const size_t n = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  for (size_t i = 0; i < n; ++i) pages.first()[i] = static_cast<uint8_t>(i * 13);
  const std::vector<uint8_t> original(pages.first(), pages.first() + n);
  pages.SealFirst();

  const uint32_t object = e.BeginNewObject();
  e.Printf("<</Length %zu>>\n", n);
  const uint64_t at = e.OutputPosition();
  e.WriteStream(pages.first(), n);
  EXPECT_EQ(std::vector<uint8_t>(pages.first(), pages.first() + n), original);

  std::vector<uint8_t> expected = original;
  e.EncryptObjectData(object, expected.data(), expected.size());
  const std::string written = fixture.Since(at);
  ASSERT_EQ(written.size(), 7 + n + 11);
  EXPECT_EQ(written.substr(0, 7), "stream\n");
  EXPECT_EQ(std::vector<uint8_t>(written.begin() + 7, written.end() - 11), expected);
  EXPECT_EQ(written.substr(7 + n), "\nendstream\n");
}

// A stream written in pieces, with other objects numbered between them,
// is encrypted as one stream of its own object; no other encryption may
// come between its pieces.
TEST_F(SecurityHandler, AStreamInPiecesIsEncryptedAsOne) {
  SettingsBuilder settings;
  settings.SetOwnerPassword(u"owner");
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "own RC4" : "provider");
    if (own) ZqTestHideLibraryEntry("advapi32.dll", "CryptAcquireContextA");
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin(settings.data());
    std::vector<uint8_t> plain(40000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + i / 300);
    const uint32_t object = e.ReserveObjects(1);
    const uint64_t at = e.OutputPosition();
    e.BeginEncryptedPieces(object);
    size_t done = 0;
    for (size_t piece : {size_t{1}, size_t{20000}, size_t{0}, size_t{19999}}) {
      e.WriteEncryptedPiece(plain.data() + done, piece, false);
      done += piece;
      e.ReserveObjects(1);  // the current object moves on
    }
    uint8_t other[4] = {};
    EXPECT_THROW(e.EncryptObjectData(object + 1, other, sizeof other), vk::exception);
    e.WriteEncryptedPiece(nullptr, 0, true);
    EXPECT_EQ(e.security().key, 0u);
    std::vector<uint8_t> expected = plain;
    e.EncryptObjectData(object, expected.data(), expected.size());
    const std::string written = fixture.Since(at);
    EXPECT_TRUE(std::vector<uint8_t>(written.begin(), written.end()) == expected);
    ZqTestResetLibraries();
  }
}

TEST_F(SecurityHandler, StringLiteralsAreEncryptedThenEscaped) {
  SettingsBuilder settings;
  settings.SetUserPassword(u"pw");
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  const uint32_t object = e.BeginNewObject();

  // Find a text whose encryption holds every special byte.
  const std::string special = "()\\\r\n";
  std::string plain;
  std::vector<uint8_t> cipher;
  for (uint32_t length = 64;; length *= 2) {
    plain.assign(length, 'a');
    cipher.assign(plain.begin(), plain.end());
    e.EncryptObjectData(object, cipher.data(), cipher.size());
    bool all = true;
    for (char c : special)
      all = all && std::find(cipher.begin(), cipher.end(), static_cast<uint8_t>(c)) != cipher.end();
    if (all) break;
  }
  std::string escaped = "(";
  for (uint8_t byte : cipher) {
    if (byte == '\n') {
      escaped += "\\n";
    } else if (byte == '\r') {
      escaped += "\\r";
    } else {
      if (byte == '(' || byte == ')' || byte == '\\') escaped += '\\';
      escaped += static_cast<char>(byte);
    }
  }
  escaped += ")";

  uint64_t at = e.OutputPosition();
  e.WriteStringLiteral(plain.data(), plain.size(), 0);
  EXPECT_EQ(fixture.Since(at), escaped);
  // An empty text stays empty; O and U style values are never encrypted.
  at = e.OutputPosition();
  e.WriteStringLiteral("", 0, 0);
  e.WriteTextString(u"", 0);
  e.WriteStringLiteral("a(", 2, StringMode::kNeverEncrypt);
  EXPECT_EQ(fixture.Since(at), "()()(a\\()");
}

TEST_F(SecurityHandler, AFailingEncryptionEndsTheExport) {
  SettingsBuilder settings;
  settings.SetUserPassword(u"pw");
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  fixture.AddPage();
  ZqTestFailCall("CryptEncrypt", 0);
  EXPECT_EQ(ErrorCodeOf([&] { e.WriteStream(reinterpret_cast<const uint8_t*>("abc"), 3); }), kErrorInternal);
  EXPECT_EQ(e.security().key, 0u);
  // A key left open by an unfinished object is not silently replaced.
  const uint8_t key[16] = {};
  e.SetRc4Key(key, 16);
  EXPECT_EQ(ErrorCodeOf([&] { e.SetRc4Key(key, 16); }), kErrorInternal);
  e.DestroyRc4Key();
  EXPECT_EQ(ErrorCodeOf([&] { e.SetRc4Key(key, 0); }), kErrorInternal);
}

TEST_F(SecurityHandler, ReleaseWipesTheKeysAndReleasesTheProvider) {
  SettingsBuilder settings;
  settings.SetOwnerPassword(u"owner");
  settings.SetUserPassword(u"user");
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  const StandardSecurity& security = e.security();
  const HCRYPTPROV provider = security.provider;
  ASSERT_NE(provider, 0u);
  const uint8_t zeros[32] = {};
  EXPECT_NE(std::memcmp(security.keyBuffer, zeros, 16), 0);
  EXPECT_NE(std::memcmp(security.ownerValue, zeros, 32), 0);
  e.ReleaseSecurity();
  EXPECT_EQ(security.provider, 0u);
  EXPECT_EQ(std::memcmp(security.keyBuffer, zeros, sizeof security.keyBuffer), 0);
  EXPECT_EQ(std::memcmp(security.ownerValue, zeros, 32), 0);
  EXPECT_EQ(std::memcmp(security.userValue, zeros, 32), 0);
  EXPECT_FALSE(CryptReleaseContext(provider, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
}

TEST_F(SecurityHandler, PdfAExportsAreNotEncrypted) {
  SettingsBuilder settings;
  settings.SetFlags(ZQ_FLAG_PDFA);
  settings.SetUserPassword(u"pw");
  ExporterFixture fixture;
  EXPECT_EQ(fixture.Begin(settings.data()).flags() & ExporterFlags::kEncrypt, 0u);
}

}  // namespace
