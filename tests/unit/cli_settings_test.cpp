// The command line reaches the settings record: time-stamp servers, further
// signature entries, and the permission default.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/cli/export_settings.h"
#include "host/cli/options.h"
#include "host/global_memory.h"
#include "tests/support/test_credentials.h"
#include "zq_pdf.h"

namespace {

using zq::cli::ExportSettings;
using zq::cli::Options;

// Builds an argv as main would see it, with the program name in front, since parsing counts on
// argv[0] being there. The c_str pointers are collected only after the insert, because the insert
// can move the strings and leave earlier pointers dangling. They stay valid until this function
// returns, as the vector is its own copy.
Options Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "zq-export");
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  return zq::cli::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// Copies a field out of the raw record with memcpy, so the offset needs no alignment. Nothing
// checks T against the field: the caller must name a trivially copyable type of exactly the
// field's width, or neighbouring bytes are read too.
template <typename T>
T Field(const ExportSettings& settings, size_t offset) {
  T value;
  std::memcpy(&value, settings.data() + offset, sizeof value);
  return value;
}

// The record holds a pointer to zero-terminated UTF-16 text. A null pointer turns into the text
// (null), so an unset field is told apart from an empty string in a failed comparison.
std::u16string StringField(const ExportSettings& settings, size_t offset) {
  const auto* text = Field<const char16_t*>(settings, offset);
  return text ? std::u16string(text) : std::u16string(u"(null)");
}

// The certificate is the pointer as stored in the block; it is only compared here and not
// released.
struct Entry {
  const void* certificate;
  std::u16string name, server;
};

// Unpacks the signature block, whose entries lie back to back with no fixed stride: a head, then
// the name, then the server address.
std::vector<Entry> SignatureEntries(const ExportSettings& settings) {
  std::vector<Entry> entries;
  const uint16_t count = Field<uint16_t>(settings, ZQ_SET_SIGNATURE_COUNT);
  auto* block = Field<HGLOBAL>(settings, ZQ_SET_SIGNATURE_BLOCK);
  // Without this exit a record with no entries would lock a null handle.
  if (count == 0 || block == nullptr) return entries;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  size_t at = 0;
  for (uint16_t i = 0; i < count; ++i) {
    Entry e{};
    uint32_t nameBytes, serverBytes;
    std::memcpy(&e.certificate, bytes + at + ZQ_SIGENTRY_CERTIFICATE, 8);
    std::memcpy(&nameBytes, bytes + at + ZQ_SIGENTRY_NAME_BYTES, 4);
    std::memcpy(&serverBytes, bytes + at + ZQ_SIGENTRY_SERVER_BYTES, 4);
    // The stored lengths are in bytes and exclude a terminator, so "approval" is stored as 16 and
    // becomes 8 UTF-16 units.
    e.name.resize(nameBytes / 2);
    e.server.resize(serverBytes / 2);
    std::memcpy(e.name.data(), bytes + at + ZQ_SIGENTRY_HEAD, nameBytes);
    std::memcpy(e.server.data(), bytes + at + ZQ_SIGENTRY_HEAD + nameBytes, serverBytes);
    at += ZQ_SIGENTRY_HEAD + nameBytes + serverBytes;
    entries.push_back(e);
  }
  GlobalUnlock(block);
  return entries;
}

TEST(CliSettings, TimeStampServersAndSignatureEntriesReachTheRecord) {
  const auto& c = zq::test::Credentials();
  ASSERT_TRUE(c.made);
  // Each --sign-field opens an entry, and the options after it fill that entry. The second one
  // gives its key before its certificate to show that their order is free.
  const Options o = Parse({"--sign-cert", c.chainPath, "--sign-key", c.keyPath, "--tsa", "http://tsa.example/ts",
                           "--tsa-required", "--sign-field", "approval", "--sign-field-cert", c.chainPath,
                           "--sign-field-key", c.keyPath, "--sign-field-tsa", "https://other.example/",
                           "--sign-field", "witness", "--sign-field-key", c.keyPath, "--sign-field-cert",
                           c.chainPath});
  EXPECT_TRUE(o.tsaRequired);
  ExportSettings settings(o, false);
  EXPECT_NE(Field<const void*>(settings, ZQ_SET_SIGNING_CERTIFICATE), nullptr);
  EXPECT_EQ(StringField(settings, ZQ_SET_TIMESTAMP_SERVER), u"http://tsa.example/ts");
  auto entries = SignatureEntries(settings);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0].certificate, nullptr);
  // Both come from the same file, yet the entry must hold a certificate pointer of its own.
  EXPECT_NE(entries[0].certificate, Field<const void*>(settings, ZQ_SET_SIGNING_CERTIFICATE));
  EXPECT_EQ(entries[0].name, u"approval");
  EXPECT_EQ(entries[0].server, u"https://other.example/");
  EXPECT_EQ(entries[1].name, u"witness");
  // An entry without --sign-field-tsa does not inherit the address given with --tsa.
  EXPECT_EQ(entries[1].server, u"");

  // Required: a missing time stamp fails the export.
  EXPECT_EQ(Field<uint32_t>(settings, ZQ_SET_FLAGS) & ZQ_FLAG_TIMESTAMP_OPTIONAL, 0u);

  // Not required: the one export lets a missing time stamp pass from the
  // start, servers kept, so the stamps that are given stay in the document.
  const Options optional = Parse({"--sign-cert", c.chainPath, "--sign-key", c.keyPath, "--tsa",
                                  "http://tsa.example/ts"});
  ExportSettings once(optional, false);
  EXPECT_NE(Field<uint32_t>(once, ZQ_SET_FLAGS) & ZQ_FLAG_TIMESTAMP_OPTIONAL, 0u);
  EXPECT_EQ(StringField(once, ZQ_SET_TIMESTAMP_SERVER), u"http://tsa.example/ts");
}

TEST(CliSettings, PermissionsDefaultToAllWithAnOwnerPassword) {
  struct Case {
    std::vector<std::string> arguments;
    uint32_t permissions;
  };
  // The two named lists share no bit and together cover the whole default: 0xD0 | 0x2F is 0xFF. A
  // number such as 0x84 is taken as the mask itself.
  const Case cases[] = {
      {{"--owner-password", "o"}, 0xFF},
      {{"--owner-password", "o", "--permissions", "none"}, 0},
      {{"--owner-password", "o", "--permissions", "print,print-high,copy"}, 0xD0},
      {{"--owner-password", "o", "--permissions", "annotate,fill,extract,assemble,modify"}, 0x2F},
      {{"--owner-password", "o", "--permissions", "0x84"}, 0x84},
      {{"--user-password", "u"}, 0},  // the handler grants everything without an owner password
  };
  for (const Case& c : cases) {
    const ExportSettings settings(Parse(c.arguments), false);
    EXPECT_EQ(Field<uint32_t>(settings, ZQ_SET_PERMISSIONS), c.permissions) << c.arguments.back();
  }
}

}  // namespace
