// Signing through zq-export as a user runs it: the document's signature
// time-stamped by a loopback server, further signatures of the fields a
// page announces, an encrypted document, RSA and ECDSA signers, a signer
// without a locality, and what a time stamp that cannot be had does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/page_export.h"
#include "tests/support/test_signers.h"
#include "tests/support/timestamp_checks.h"
#include "tests/support/timestamp_server.h"

namespace {

using zq::host::EmfBuilder;
using zq::test::SignerKind;

zq::test::TimestampServer& Server() {
  static zq::test::TimestampServer server;
  return server;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SigningCli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZQ_TEST_OUTPUT_DIR) + "/signing-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(Server().running());
    for (SignerKind kind : {SignerKind::kRsa, SignerKind::kEcdsa, SignerKind::kRsaWithoutLocality})
      ASSERT_TRUE(zq::test::TestSigner(kind).made);
    // One page with two signature fields.
    EmfBuilder emf;
    emf.PageStart(0, 0, 11906, 16837);
    emf.SignatureStart({1440, 1440, 4320, 2880}, u"Author", u"Ann\t\tOffice\t\t\t").SignatureEnd();
    emf.SignatureStart({1440, 4320, 4320, 5760}, u"Approver", u"Bob\t\t\t\t\t").SignatureEnd();
    emf.PageEnd();
    const auto bits = emf.Finish();
    page_ = dir_ + "/page.emf";
    std::ofstream(page_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  static std::vector<std::string> Signer(SignerKind kind, const char* cert = "--sign-cert",
                                         const char* key = "--sign-key") {
    const zq::test::SignerFiles& files = zq::test::TestSigner(kind);
    return {cert, files.chainPath, key, files.keyPath};
  }

  // Runs the CLI; answers its result, and pdfsig's report of the output.
  zq::test::ToolResult Run(std::vector<std::string> arguments, std::string* report = nullptr) {
    arguments.insert(arguments.begin(), ZQ_EXPORT_CLI);
    arguments.insert(arguments.end(), {"-o", output(), page_});
    const zq::test::ToolResult run = zq::test::RunTool(arguments, std::chrono::seconds(120));
    if (report != nullptr) *report = zq::test::PdfSigReport(output());
    return run;
  }
  std::string output() const { return dir_ + "/signed.pdf"; }
  std::vector<zq::test::SignatureParts> Signatures() const {
    std::vector<zq::test::SignatureParts> parts;
    for (const std::string& der : zq::test::SignatureContents(zq::test::ReadFileBytes(output())))
      parts.push_back(zq::test::ReadSignatureParts(der));
    return parts;
  }

  std::string dir_, page_;
};

TEST_F(SigningCli, TimeStampedDocumentSignatureOfEachKeyKind) {
  for (const SignerKind kind : {SignerKind::kRsa, SignerKind::kEcdsa}) {
    SCOPED_TRACE(kind == SignerKind::kRsa ? "RSA" : "ECDSA");
    std::vector<std::string> args = Signer(kind);
    args.insert(args.end(), {"--tsa", Server().Url("good"), "--tsa-required"});
    std::string report;
    const zq::test::ToolResult run = Run(args, &report);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(zq::test::QpdfCheck(output()).good);
    EXPECT_NE(report.find("Signature Validation: Signature is Valid."), std::string::npos) << report;
    const auto signatures = Signatures();
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_EQ(zq::test::VerifyToken(signatures[0], Server().root_path()), "");
  }
}

TEST_F(SigningCli, DocumentAndBothAnnouncedFields) {
  std::vector<std::string> args = Signer(SignerKind::kRsaWithoutLocality);
  for (const auto& part : {std::vector<std::string>{"--sign-field", "Author"},
                           Signer(SignerKind::kRsa, "--sign-field-cert", "--sign-field-key"),
                           std::vector<std::string>{"--sign-field", "Approver"},
                           Signer(SignerKind::kEcdsa, "--sign-field-cert", "--sign-field-key"),
                           std::vector<std::string>{"--sign-field-tsa", Server().Url("good")}})
    args.insert(args.end(), part.begin(), part.end());
  std::string report;
  const zq::test::ToolResult run = Run(args, &report);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(zq::test::QpdfCheck(output()).good);
  EXPECT_EQ(Count(report, "Signature Validation: Signature is Valid."), 3u) << report;
  EXPECT_EQ(Count(report, "Total document signed"), 1u) << report;
  // The document's signer has no locality: its dictionary has none.
  EXPECT_NE(report.find("Signer full Distinguished Name: CN=Test Signer\n"), std::string::npos) << report;
  const auto signatures = Signatures();
  ASSERT_EQ(signatures.size(), 3u);
  EXPECT_TRUE(signatures[0].token.empty());
  EXPECT_TRUE(signatures[1].token.empty());
  EXPECT_EQ(zq::test::VerifyToken(signatures[2], Server().root_path()), "");
}

TEST_F(SigningCli, EncryptedDocumentIsSigned) {
  std::vector<std::string> args = Signer(SignerKind::kRsa);
  args.insert(args.end(), {"--user-password", "reader", "--owner-password", "owner"});
  const zq::test::ToolResult run = Run(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const zq::test::ToolResult sig = zq::test::RunTool({"pdfsig", "-upw", "reader", output()});
  EXPECT_NE(sig.out.find("Signature Validation: Signature is Valid."), std::string::npos) << sig.out << sig.err;
  EXPECT_TRUE(zq::test::QpdfCheck(output(), {"--password=reader"}).good);
}

// The time-stamp options as a user meets them: what is refused before
// anything is exported, and what a stamp that cannot be had says, naming
// the server and the cause, with the exit code and what is left.
TEST_F(SigningCli, TimeStampMessagesNameTheServerAndTheCause) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(zq::test::ClosedLoopbackPort()) + "/good";
  enum class Left { kNothing, kSignedWithoutStamp, kStamped };
  const struct Case {
    const char* name;
    std::vector<std::string> options;  // after the document's signer
    int exitCode;
    std::string message;  // a part of standard error; the server it names is checked apart
    std::string server;   // "" when the message names none
    Left left;
  } cases[] = {
      {"ftp is not taken", {"--tsa", "ftp://127.0.0.1/good"}, 2,
       "--tsa: 'ftp://127.0.0.1/good' is not an http:// or https:// URL", "", Left::kNothing},
      {"no scheme", {"--tsa", "127.0.0.1/good"}, 2, "is not an http:// or https:// URL", "", Left::kNothing},
      {"no server", {"--tsa", "https:///good"}, 2, "--tsa: 'https:///good' names no server", "", Left::kNothing},
      {"field server of another scheme",
       {"--sign-field", "Author", "--sign-field-cert", zq::test::TestSigner(SignerKind::kRsa).chainPath,
        "--sign-field-key", zq::test::TestSigner(SignerKind::kRsa).keyPath, "--sign-field-tsa", "file:///tmp/x"},
       2, "--sign-field-tsa: 'file:///tmp/x' is not an http:// or https:// URL", "", Left::kNothing},
      {"server down", {"--tsa", closed, "--tsa-required"}, 1,
       "export failed with status 15: no time stamp from " + closed + ": the server cannot be reached", closed,
       Left::kNothing},
      {"untrusted https", {"--tsa", Server().UntrustedHttpsUrl("good"), "--tsa-required"}, 1,
       "the server's TLS certificate is not trusted", Server().UntrustedHttpsUrl("good"), Left::kNothing},
      {"HTTP status", {"--tsa", Server().Url("status500"), "--tsa-required"}, 1,
       "answered with HTTP status 500, not 200", Server().Url("status500"), Left::kNothing},
      {"rejected", {"--tsa", Server().Url("rejected"), "--tsa-required"}, 1, "(status 2, rejection)",
       Server().Url("rejected"), Left::kNothing},
      {"wrong imprint", {"--tsa", Server().Url("imprint"), "--tsa-required"}, 1, "(wrong imprint)",
       Server().Url("imprint"), Left::kNothing},
      {"broken token signature", {"--tsa", Server().Url("badsignature"), "--tsa-required"}, 1,
       "the signature of the server's token does not verify", Server().Url("badsignature"), Left::kNothing},
      {"signer not for time stamps", {"--tsa", Server().Url("nousage"), "--tsa-required"}, 1,
       "not meant for time stamping", Server().Url("nousage"), Left::kNothing},
      // Not required: one export, the plain signature, and why it has no stamp.
      {"optional, wrong nonce", {"--tsa", Server().Url("nonce")}, 0,
       "signed without a time stamp: none from " + Server().Url("nonce") +
           ": the server's token answers another request (wrong or missing nonce); --tsa-required makes this an error",
       Server().Url("nonce"), Left::kSignedWithoutStamp},
      {"optional, server down", {"--tsa", closed}, 0, "signed without a time stamp", closed,
       Left::kSignedWithoutStamp},
      {"optional, stamped", {"--tsa", Server().Url("good")}, 0, "", "", Left::kStamped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(output());
    std::vector<std::string> args = Signer(SignerKind::kRsa);
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string report;
    const zq::test::ToolResult run = Run(args, &report);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    if (!c.server.empty()) {
      EXPECT_NE(run.err.find(c.server), std::string::npos) << run.err;
    }
    EXPECT_EQ(run.err.find("exporting again"), std::string::npos) << run.err;
    if (c.left == Left::kNothing) {
      EXPECT_FALSE(std::filesystem::exists(output()));
      continue;
    }
    EXPECT_NE(report.find("Signature Validation: Signature is Valid."), std::string::npos) << report;
    const auto signatures = Signatures();
    ASSERT_EQ(signatures.size(), 1u);
    if (c.left == Left::kStamped) {
      EXPECT_EQ(zq::test::VerifyToken(signatures[0], Server().root_path()), "");
      EXPECT_EQ(run.err.find("without a time stamp"), std::string::npos) << run.err;
    } else {
      EXPECT_TRUE(signatures[0].token.empty());
    }
  }
}

TEST_F(SigningCli, TimeStampThatCannotBeHad) {
  std::vector<std::string> args = Signer(SignerKind::kRsa);
  args.insert(args.end(), {"--tsa", Server().Url("nonce")});
  // Required: the export fails and writes nothing.
  args.push_back("--tsa-required");
  zq::test::ToolResult run = Run(args);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("time stamp"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(output()));
  // Optional: a plain signature, and the user is told.
  args.pop_back();
  std::string report;
  run = Run(args, &report);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("without a time stamp"), std::string::npos) << run.err;
  EXPECT_NE(report.find("Signature Validation: Signature is Valid."), std::string::npos) << report;
  const auto signatures = Signatures();
  ASSERT_EQ(signatures.size(), 1u);
  EXPECT_TRUE(signatures[0].token.empty());
}

}  // namespace
