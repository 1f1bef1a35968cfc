// Time stamps over HTTP from a server on the loopback address: the request,
// the checks of the answer, the token in the signature, and what a bad or
// missing answer does to a required and to an optional time stamp.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/inet.h"
#include "platform/testing.h"
#include "security/timestamp_state.h"
#include "security/unsigned_attribute.h"
#include "support/error.h"
#include "tests/support/output_files.h"
#include "tests/support/pdf_checker.h"
#include "tests/support/test_signers.h"
#include "tests/support/timestamp_checks.h"
#include "tests/support/timestamp_server.h"
#include "tests/support/tools.h"
#include "tests/unit/page_player.h"

namespace {

using zq::host::EmfBuilder;
using zq::host::SettingsBuilder;
using zq::test::SignerContext;
using zq::test::TimestampServer;

// One server for the whole file: making its keys takes a moment.
TimestampServer& Server() {
  static TimestampServer server;
  return server;
}

class TimestampTest : public ::testing::Test {
 protected:
  // A slow server costs the test two seconds, not the default limit; that
  // is also all the time a signature's time stamp has.
  static constexpr UINT kLimitMs = 2000;

  void SetUp() override {
    ASSERT_TRUE(Server().running());
    ASSERT_NE(signer_.get(), nullptr);
    ZqTestSetInternetTimeouts(kLimitMs, kLimitMs);
  }
  void TearDown() override { ZqTestSetInternetTimeouts(0, 0); }

  struct Result {
    int32_t code = 0;
    std::string pdf, path;
    uint32_t cause = 0;  // why no time stamp was had
    std::chrono::milliseconds took{0};
  };

  Result Sign(const std::u16string& server, bool optional, uint32_t reservation = 0) {
    EmfBuilder emf;
    emf.PageStart(0, 0, 11906, 16837);
    SettingsBuilder settings;
    settings.SetSigningCertificate(signer_.get());
    settings.SetTimestampServer(server);
    if (optional) settings.AddFlags(ZQ_FLAG_TIMESTAMP_OPTIONAL);
    PagePlayer player(emf, &settings);
    if (reservation != 0) player.e().set_signature_reservation(reservation);
    player.PlayAll();
    Result result;
    const auto start = std::chrono::steady_clock::now();
    result.code = RaisedCode([&] { result.pdf = player.Finish(); });
    result.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    result.cause = player.e().timestamp_state().missed;
    if (result.code == 0) result.path = zq::test::WriteOutputFile("timestamped", result.pdf);
    return result;
  }

  static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

  // Signed, valid to pdfsig and qpdf; answers the signature's parts.
  static zq::test::SignatureParts ExpectValidSignature(const Result& result) {
    EXPECT_EQ(result.code, 0);
    const zq::test::QpdfVerdict verdict = zq::test::QpdfCheck(result.path);
    EXPECT_TRUE(verdict.good) << verdict.output;
    const std::string report = zq::test::PdfSigReport(result.path);
    EXPECT_NE(report.find("Signature Validation: Signature is Valid."), std::string::npos) << report;
    EXPECT_NE(report.find("Total document signed"), std::string::npos) << report;
    const std::vector<std::string> contents = zq::test::SignatureContents(result.pdf);
    EXPECT_EQ(contents.size(), 1u);
    return zq::test::ReadSignatureParts(contents.empty() ? std::string() : contents[0]);
  }

  SignerContext signer_;
};

TEST(TimestampRequest, NonceIsAMinimalPositiveInteger) {
  struct Case {
    uint8_t first, expected;
  };
  // The top bit goes; a first byte that is then zero would make the INTEGER
  // longer than it needs to be, which strict servers refuse.
  for (const Case c : {Case{0x12, 0x12}, Case{0xFF, 0x7F}, Case{0x80, 0x01}, Case{0x00, 0x01}}) {
    uint8_t request[TimestampState::kRequestSize];
    std::copy(std::begin(kTimestampRequestTemplate), std::end(kTimestampRequestTemplate), request);
    const uint8_t bytes[8] = {c.first, 2, 3, 4, 5, 6, 7, 8};
    SetTimestampNonce(request, bytes);
    EXPECT_EQ(request[TimestampState::kNonceOffset], c.expected) << int{c.first};
    EXPECT_EQ(request[TimestampState::kNonceOffset + 7], 8);
    EXPECT_EQ(request[TimestampState::kNonceOffset - 2], 0x02);  // INTEGER of 8 bytes
    EXPECT_EQ(request[TimestampState::kNonceOffset - 1], 0x08);
  }
}

TEST(UnsignedAttribute, RefusesWhatIsNotOneSignerWithoutAttributes) {
  const uint8_t oid[] = {0x2A, 0x03};
  const uint8_t value[] = {0x05, 0x00};
  std::vector<uint8_t> out;
  // A minimal signed-data shape: ContentInfo { OID, [0] { SEQUENCE { SET { SignerInfo { OCTET STRING } } } } }.
  const std::vector<uint8_t> message = {0x30, 0x0F, 0x06, 0x01, 0x2A, 0xA0, 0x0A, 0x30, 0x08, 0x31,
                                        0x06, 0x30, 0x04, 0x04, 0x02, 0xAB, 0xCD};
  ASSERT_TRUE(AppendUnsignedAttribute(message.data(), message.size(), oid, sizeof oid, value, sizeof value, out));
  const std::vector<uint8_t> expected = {0x30, 0x1B, 0x06, 0x01, 0x2A, 0xA0, 0x16, 0x30, 0x14, 0x31, 0x12, 0x30,
                                         0x10, 0x04, 0x02, 0xAB, 0xCD, 0xA1, 0x0A, 0x30, 0x08, 0x06, 0x02, 0x2A,
                                         0x03, 0x31, 0x02, 0x05, 0x00};
  EXPECT_EQ(out, expected);
  // A second attribute, a cut message or a wrong outer length: refused.
  std::vector<uint8_t> again;
  EXPECT_FALSE(AppendUnsignedAttribute(out.data(), out.size(), oid, sizeof oid, value, sizeof value, again));
  for (size_t cut = 0; cut < message.size(); ++cut)
    EXPECT_FALSE(AppendUnsignedAttribute(message.data(), cut, oid, sizeof oid, value, sizeof value, again)) << cut;
  std::vector<uint8_t> longer = message;
  longer.push_back(0);
  EXPECT_FALSE(AppendUnsignedAttribute(longer.data(), longer.size(), oid, sizeof oid, value, sizeof value, again));
}

TEST_F(TimestampTest, TokenStampsTheSignatureValue) {
  const Result result = Sign(Wide(Server().Url("good")), false);
  const zq::test::SignatureParts parts = ExpectValidSignature(result);
  EXPECT_EQ(zq::test::VerifyToken(parts, Server().root_path()), "");
  const zq::test::PdfCheckResult check = zq::test::CheckPdf(result.pdf);
  EXPECT_TRUE(check.ok()) << check.Report();
}

TEST_F(TimestampTest, ServerTextWithoutSchemeIsHttp) {
  std::string url = Server().Url("good");
  url = "//" + url.substr(url.find("://") + 3);  // leading slashes go too
  const zq::test::SignatureParts parts = ExpectValidSignature(Sign(Wide(url), false));
  EXPECT_EQ(zq::test::VerifyToken(parts, Server().root_path()), "");
}

TEST_F(TimestampTest, TooSmallReservationGrowsAndStillStamps) {
  const Result result = Sign(Wide(Server().Url("good")), false, 100);
  const zq::test::SignatureParts parts = ExpectValidSignature(result);
  EXPECT_EQ(zq::test::VerifyToken(parts, Server().root_path()), "");
  const zq::test::PdfCheckResult check = zq::test::CheckPdf(result.pdf);
  EXPECT_TRUE(check.ok()) << check.Report();
}

TEST_F(TimestampTest, BadAnswersFailARequiredTimestampAndLeaveAnOptionalOneOut) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(zq::test::ClosedLoopbackPort()) + "/good";
  const struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      {"status rejected", Server().Url("rejected")},
      {"granted with modifications", Server().Url("modified")},
      {"wrong imprint", Server().Url("imprint")},
      {"wrong nonce", Server().Url("nonce")},
      {"missing nonce", Server().Url("nononce")},
      {"truncated", Server().Url("truncated")},
      {"oversized", Server().Url("oversized")},
      {"redirect not followed", Server().Url("redirect")},
      {"not found", Server().Url("missing")},
      {"server down", closed},
      {"untrusted https certificate", Server().UntrustedHttpsUrl("good")},
      {"slow beyond the limit", Server().Url("slow")},
      {"only slashes", "///"},
      {"other scheme", "ftp://127.0.0.1/good"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Sign(Wide(c.url), false).code, kErrorTimestamp);
    const zq::test::SignatureParts parts = ExpectValidSignature(Sign(Wide(c.url), true));
    EXPECT_TRUE(parts.ok);
    EXPECT_TRUE(parts.token.empty());
  }
}

// Servers that would stretch the export or have a token embedded that
// proves nothing: each gives status 15 when the stamp is required and the
// plain signature when it is optional, with its cause, within the time
// stamp's own limit (plus the export's own work, loosely).
TEST_F(TimestampTest, StretchingOrUncheckedTokensGiveTheirCauseWithinTheLimit) {
  const struct Case {
    const char* name;
    std::string mode;
    std::vector<uint32_t> causes;  // any of these
  } cases[] = {
      {"tokens that keep growing", "growing/", {ZQ_TSA_TOO_LARGE}},
      // The second answer would come after the limit: it is cut off there.
      {"slow tokens that keep growing", "slowgrowing/",
       {ZQ_TSA_NO_ANSWER | ERROR_INTERNET_TIMEOUT, uint32_t{ZQ_TSA_OUT_OF_TIME}}},
      {"valid token with status 302", "status302", {ZQ_TSA_HTTP_STATUS | 302}},
      {"valid token with status 500", "status500", {ZQ_TSA_HTTP_STATUS | 500}},
      {"token with a broken signature", "badsignature", {ZQ_TSA_BAD_SIGNATURE}},
      {"token signed for another purpose", "nousage", {ZQ_TSA_NOT_FOR_TIMESTAMPS}},
      {"token without its signer's certificate", "nocert", {ZQ_TSA_MALFORMED}},
      // Causes of the checks that were there before.
      {"wrong imprint", "imprint", {ZQ_TSA_WRONG_IMPRINT}},
      {"granted with modifications", "modified", {ZQ_TSA_REJECTED | 1}},
      {"rejected", "rejected", {ZQ_TSA_REJECTED | 2}},
  };
  int tag = 0;
  for (const Case& c : cases) {
    for (const bool optional : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (optional ? ", optional" : ", required"));
      std::string mode = c.mode;
      if (mode.back() == '/') mode += std::to_string(++tag);  // a fresh series of tokens
      const Result result = Sign(Wide(Server().Url(mode)), optional);
      EXPECT_EQ(result.code, optional ? 0 : kErrorTimestamp);
      EXPECT_NE(std::find(c.causes.begin(), c.causes.end(), result.cause), c.causes.end())
          << std::hex << result.cause;
      EXPECT_LT(result.took.count(), kLimitMs + 1500);
      if (optional) {
        const zq::test::SignatureParts parts = ExpectValidSignature(result);
        EXPECT_TRUE(parts.ok);
        EXPECT_TRUE(parts.token.empty());
      }
    }
  }
}

TEST_F(TimestampTest, FurtherSignatureOfAFieldIsStampedWhenItsEntryNamesAServer) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 11906, 16837);
  emf.SignatureStart({1440, 1440, 4320, 2880}, u"Approval", u"").SignatureEnd();
  SettingsBuilder settings;
  settings.SetSigningCertificate(signer_.get());
  settings.SetSignatureEntries({{signer_.get(), u"Approval", Wide(Server().Url("good"))}});
  PagePlayer player(emf, &settings);
  player.PlayAll();
  const std::string pdf = player.Finish();
  const std::string path = zq::test::WriteOutputFile("timestamped_field", pdf);
  const std::string report = zq::test::PdfSigReport(path);
  EXPECT_NE(report.find("Signature #2"), std::string::npos) << report;
  EXPECT_EQ(report.find("Signature is Invalid"), std::string::npos) << report;
  const std::vector<std::string> contents = zq::test::SignatureContents(pdf);
  ASSERT_EQ(contents.size(), 2u);
  // The document's own signature names no server; the field's entry does.
  EXPECT_TRUE(zq::test::ReadSignatureParts(contents[0]).token.empty());
  EXPECT_EQ(zq::test::VerifyToken(zq::test::ReadSignatureParts(contents[1]), Server().root_path()), "");
}

}  // namespace
