// The accepted token's own signature: it must verify with the signer's
// certificate the token carries (the request asks for it), and that
// certificate must be meant for time stamping. Whether its issuer is
// trusted is left to whoever reads the document.
#include <cstring>

#include "core/pdf_exporter.h"
#include "platform/certificates.h"

namespace {

constexpr DWORD kMessageEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
constexpr char kTimeStamping[] = "1.3.6.1.5.5.7.3.8";
// No certificate's usage list comes near this.
constexpr DWORD kMaxUsageSize = 64 * 1024;

struct CertificateCloser {
  const SystemApi& api;
  PCCERT_CONTEXT certificate = nullptr;
  ~CertificateCloser() {
    if (certificate != nullptr)
      api.Call<decltype(::CertFreeCertificateContext)>(SystemEntry::CertFreeCertificateContext, certificate);
  }
};

}  // namespace

bool PdfExporter::VerifyTimeStampToken() {
  const uint8_t* token = timestamp_.reply.data();
  const uint32_t length = timestamp_.replyLength;
  timestamp_.failure = ZQ_TSA_MALFORMED;
  if (token == nullptr || length == 0 || length > timestamp_.reply.size()) return false;

  CRYPT_VERIFY_MESSAGE_PARA para{};
  para.cbSize = sizeof para;
  para.dwMsgAndCertEncodingType = kMessageEncoding;
  CertificateCloser signer{systemApi_};
  if (!systemApi_.Call<decltype(::CryptVerifyMessageSignature)>(
          SystemEntry::CryptVerifyMessageSignature, static_cast<const CRYPT_VERIFY_MESSAGE_PARA*>(&para), DWORD{0},
          static_cast<const BYTE*>(token), DWORD{length}, static_cast<BYTE*>(nullptr), static_cast<DWORD*>(nullptr),
          &signer.certificate)) {
    // Without the signer's certificate the token is not what was asked for.
    if (GetLastError() == NTE_BAD_SIGNATURE) timestamp_.failure = ZQ_TSA_BAD_SIGNATURE;
    return false;
  }
  if (signer.certificate == nullptr) return false;

  // The extension itself must name time stamping: a certificate without
  // one is good for everything, which a time-stamp authority's is not.
  timestamp_.failure = ZQ_TSA_NOT_FOR_TIMESTAMPS;
  const auto usages = [&](CERT_ENHKEY_USAGE* into, DWORD* size) {
    return systemApi_.Call<decltype(::CertGetEnhancedKeyUsage)>(SystemEntry::CertGetEnhancedKeyUsage,
                                                                signer.certificate,
                                                                DWORD{CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG}, into, size);
  };
  DWORD size = 0;
  if (!usages(nullptr, &size) || size < sizeof(CERT_ENHKEY_USAGE) || size > kMaxUsageSize) return false;
  ByteBuffer buffer;
  uint8_t* bytes = buffer.Reserve(size, ByteBuffer::kZero);
  DWORD got = size;
  if (!usages(reinterpret_cast<CERT_ENHKEY_USAGE*>(bytes), &got) || got < sizeof(CERT_ENHKEY_USAGE) || got > size)
    return false;
  CERT_ENHKEY_USAGE list;
  std::memcpy(&list, bytes, sizeof list);
  if (list.cUsageIdentifier == 0 || list.rgpszUsageIdentifier == nullptr ||
      list.cUsageIdentifier > (got - sizeof list) / sizeof(char*))
    return false;
  // Every pointer and text must lie in the buffer the list was written to.
  const auto* begin = reinterpret_cast<const char*>(bytes);
  const auto* end = begin + got;
  for (DWORD i = 0; i < list.cUsageIdentifier; ++i) {
    const auto* pointerAt = reinterpret_cast<const uint8_t*>(list.rgpszUsageIdentifier) + i * sizeof(char*);
    if (pointerAt < bytes || pointerAt + sizeof(char*) > bytes + got) return false;
    const char* text = nullptr;
    std::memcpy(&text, pointerAt, sizeof text);
    if (text < begin || text >= end) return false;
    const size_t room = static_cast<size_t>(end - text);
    if (room >= sizeof kTimeStamping && std::memcmp(text, kTimeStamping, sizeof kTimeStamping) == 0) {
      timestamp_.failure = 0;
      return true;
    }
  }
  return false;
}
