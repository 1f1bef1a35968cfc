// Verifying signed messages that carry their content, as time-stamp tokens
// do, with the signer's certificate from the message itself; and the
// extended key usages a certificate names. Messages are made by openssl.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/certificates.h"
#include "platform/crypto.h"
#include "tests/support/test_signers.h"
#include "tests/support/tools.h"

namespace {

using zq::test::RunTool;

const char kContent[] = "the content the signature covers";

// openssl cms -sign over the content with the RSA test signer, plus options.
std::string Signed(const std::vector<std::string>& options = {}) {
  const zq::test::SignerFiles& signer = zq::test::TestSigner(zq::test::SignerKind::kRsa);
  const std::string in = zq::test::WriteOutputFile("verify-content", kContent, ".txt");
  const std::string out = zq::test::UniqueOutputPath("verify-signed", ".der");
  std::vector<std::string> argv = {"openssl", "cms", "-sign", "-binary", "-nodetach", "-outform", "DER", "-signer",
                                   signer.chainPath, "-inkey", signer.keyPath, "-in", in, "-out", out};
  argv.insert(argv.end(), options.begin(), options.end());
  return RunTool(argv).exitCode == 0 ? zq::test::ReadFileBytes(out) : std::string();
}

CRYPT_VERIFY_MESSAGE_PARA Para() {
  CRYPT_VERIFY_MESSAGE_PARA para{};
  para.cbSize = sizeof para;
  para.dwMsgAndCertEncodingType = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  return para;
}

// TRUE, or the last error of the failure.
DWORD Verify(const std::string& message, DWORD index = 0, PCCERT_CONTEXT* signer = nullptr) {
  const CRYPT_VERIFY_MESSAGE_PARA para = Para();
  if (CryptVerifyMessageSignature(&para, index, reinterpret_cast<const BYTE*>(message.data()),
                                  static_cast<DWORD>(message.size()), nullptr, nullptr, signer))
    return TRUE;
  return GetLastError();
}

// The usages as texts; "fails" when the call fails.
std::vector<std::string> Usages(PCCERT_CONTEXT certificate) {
  DWORD size = 0;
  if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, nullptr, &size)) return {"fails"};
  std::vector<uint8_t> buffer(size);
  DWORD small = size - 1;
  auto* usage = reinterpret_cast<CERT_ENHKEY_USAGE*>(buffer.data());
  EXPECT_FALSE(CertGetEnhancedKeyUsage(certificate, 0, usage, &small));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  if (!CertGetEnhancedKeyUsage(certificate, CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG, usage, &size)) return {"fails"};
  std::vector<std::string> out;
  for (DWORD i = 0; i < usage->cUsageIdentifier; ++i) out.emplace_back(usage->rgpszUsageIdentifier[i]);
  return out;
}

TEST(PlatformMessageVerify, TheSignerFromTheMessageVerifiesItsSignature) {
  ASSERT_TRUE(zq::test::TestSigner(zq::test::SignerKind::kRsa).made);
  for (const auto& options : {std::vector<std::string>{}, std::vector<std::string>{"-noattr"}}) {
    SCOPED_TRACE(options.empty() ? "signed attributes" : "no signed attributes");
    const std::string message = Signed(options);
    ASSERT_FALSE(message.empty());
    PCCERT_CONTEXT signer = nullptr;
    ASSERT_EQ(Verify(message, 0, &signer), DWORD{TRUE});
    ASSERT_NE(signer, nullptr);
    WCHAR name[32] = {};
    CertGetNameStringW(signer, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name, 32);
    EXPECT_EQ(std::u16string(name), u"Test Signer");
    // The test signer names no extended key usage: good for all, says the
    // system, with CRYPT_E_NOT_FOUND.
    EXPECT_EQ(Usages(signer), std::vector<std::string>{});
    EXPECT_EQ(GetLastError(), CRYPT_E_NOT_FOUND);
    EXPECT_TRUE(CertFreeCertificateContext(signer));

    // A bit of the signature, or of the content, changed.
    std::string signature = message;
    signature.back() = static_cast<char>(signature.back() ^ 0x01);
    EXPECT_EQ(Verify(signature), NTE_BAD_SIGNATURE);
    std::string content = message;
    const size_t at = content.find(kContent);
    ASSERT_NE(at, std::string::npos);
    content[at] = 'T';
    EXPECT_EQ(Verify(content), NTE_BAD_SIGNATURE);
  }
}

TEST(PlatformMessageVerify, Refusals) {
  ASSERT_TRUE(zq::test::TestSigner(zq::test::SignerKind::kRsa).made);
  const std::string message = Signed();
  ASSERT_FALSE(message.empty());
  EXPECT_EQ(Verify(Signed({"-nocerts"})), CRYPT_E_SIGNER_NOT_FOUND);
  EXPECT_EQ(Verify(message, 1), CRYPT_E_NO_SIGNER);
  EXPECT_EQ(Verify(message + '\0'), CRYPT_E_INVALID_MSG_TYPE);
  EXPECT_EQ(Verify(message.substr(0, message.size() / 2)), CRYPT_E_INVALID_MSG_TYPE);
  EXPECT_EQ(Verify("\x30\x03\x02\x01\x00"), CRYPT_E_INVALID_MSG_TYPE);
  // Only the message's own certificates are looked in.
  CRYPT_VERIFY_MESSAGE_PARA para = Para();
  para.pfnGetSignerCertificate = [](void*, DWORD, void*, HCERTSTORE) -> PCCERT_CONTEXT { return nullptr; };
  EXPECT_FALSE(CryptVerifyMessageSignature(&para, 0, reinterpret_cast<const BYTE*>(message.data()),
                                           static_cast<DWORD>(message.size()), nullptr, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlatformMessageVerify, ExtendedKeyUsagesOfTheExtension) {
  const std::string key = zq::test::UniqueOutputPath("usage", ".key");
  const std::string cert = zq::test::UniqueOutputPath("usage", ".pem");
  ASSERT_EQ(RunTool({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                     "-nodes", "-keyout", key, "-out", cert, "-subj", "/CN=Usages", "-days", "2", "-addext",
                     "extendedKeyUsage=critical,timeStamping,codeSigning"})
                .exitCode,
            0);
  PCCERT_CONTEXT context = ZqCreateCertificateContext(cert.c_str(), key.c_str());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(Usages(context), (std::vector<std::string>{"1.3.6.1.5.5.7.3.8", "1.3.6.1.5.5.7.3.3"}));
  DWORD size = 0;
  EXPECT_FALSE(CertGetEnhancedKeyUsage(context, 0x1, nullptr, &size));  // usage properties: none kept here
  EXPECT_TRUE(CertFreeCertificateContext(context));
  EXPECT_FALSE(CertGetEnhancedKeyUsage(context, 0, nullptr, &size));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
