// Before a signature is written: the signer's digest, chain, names and
// the room its signature needs in /Contents.
#include <cstring>

#include "api/module_state.h"
#include "core/pdf_exporter.h"
#include "support/error.h"
#include "support/host_memory.h"

namespace {

constexpr const char* kSha256 = "2.16.840.1.101.3.4.2.1";
constexpr const char* kSha1 = "1.3.14.3.2.26";
constexpr const char* kLocalityName = "2.5.4.7";
constexpr DWORD kMessageEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
constexpr uint32_t kReleaseProvider = 0x10;
constexpr uint32_t kTimestampRoom = 4200;
constexpr uint32_t kPlainRoom = 20;

}  // namespace

bool PdfExporter::AcquireSigningProvider(uint32_t flags) {
  if (flags & kReleaseProvider) {
    if (signerState_.provider != 0) systemApi_.CryptReleaseContext(signerState_.provider, 0);
    signerState_.provider = 0;
    return true;
  }
  if (signerState_.provider == 0 &&
      !systemApi_.CryptAcquireContextA(&signerState_.provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_SILENT))
    signerState_.provider = 0;
  return signerState_.provider != 0;
}

void PdfExporter::CollectSignerChain() {
  const auto signer = static_cast<PCCERT_CONTEXT>(signer_);
  ReleaseSignatureResources();  // what an earlier signature left
  signerState_.certificates.push_back(signer);
  // The host's context is read only where it is readable.
  if (!IsReadableRange(signer, sizeof(CERT_CONTEXT))) RaiseError(kErrorSigning);
  CERT_CHAIN_PARA para{};
  para.cbSize = sizeof para;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!systemApi_.Call<decltype(::CertGetCertificateChain)>(
          SystemEntry::CertGetCertificateChain, static_cast<HCERTCHAINENGINE>(nullptr), signer,
          static_cast<const FILETIME*>(nullptr), signer->hCertStore, static_cast<const CERT_CHAIN_PARA*>(&para),
          DWORD{CERT_CHAIN_CACHE_END_CERT}, static_cast<void*>(nullptr), &chain) ||
      chain == nullptr)
    return;  // the signer alone
  signerState_.chain = chain;
  if (chain->cChain == 0 || chain->rgpChain == nullptr || chain->rgpChain[0] == nullptr) return;
  const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
  for (DWORD i = 0; i < simple.cElement; ++i) {
    const PCCERT_CONTEXT certificate = simple.rgpElement[i]->pCertContext;
    if (i == 0 && certificate == signer) continue;
    signerState_.certificates.push_back(certificate);
  }
}

void PdfExporter::ReadSignerName(DWORD type, const char* attribute, std::u16string& out) {
  const auto signer = static_cast<PCCERT_CONTEXT>(signer_);
  const auto get = [&](WCHAR* into, DWORD n) {
    return systemApi_.Call<decltype(::CertGetNameStringW)>(SystemEntry::CertGetNameStringW, signer, type, DWORD{0},
                                                           const_cast<char*>(attribute), into, n);
  };
  const DWORD size = get(nullptr, 0);
  if (size <= 1) return;  // none: the text stays as it was
  std::u16string text(size - 1, u'\0');
  const DWORD got = get(text.data(), size);
  if (got > size) RaiseError(kErrorSigning);
  if (got < size) {
    const size_t zero = text.find(u'\0');
    if (zero == std::u16string::npos) RaiseError(kErrorSigning);
    text.resize(zero);
  }
  out = std::move(text);
}

DWORD PdfExporter::SignMessage(const BYTE* blocks[], DWORD sizes[], DWORD count, BYTE* out, DWORD* outSize) {
  CRYPT_SIGN_MESSAGE_PARA para{};
  para.cbSize = sizeof para;
  para.dwMsgEncodingType = kMessageEncoding;
  para.pSigningCert = static_cast<PCCERT_CONTEXT>(signer_);
  para.HashAlgorithm.pszObjId = const_cast<char*>(signerState_.digest);
  para.cMsgCert = static_cast<DWORD>(signerState_.certificates.size());
  para.rgpMsgCert = signerState_.certificates.data();
  if (systemApi_.Call<decltype(::CryptSignMessage)>(SystemEntry::CryptSignMessage,
                                                    static_cast<const CRYPT_SIGN_MESSAGE_PARA*>(&para), BOOL{TRUE},
                                                    count, blocks, sizes, out, outSize))
    return ERROR_SUCCESS;
  const DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? NTE_FAIL : error;
}

void PdfExporter::PrepareSignature(bool useGiven, const std::u16string& server) {
  signerState_.digest = OsVersion() >= 0x60000 ? kSha256 : kSha1;

  if (settings_.has_value()) {
    std::u16string text;
    bool given = useGiven;
    if (useGiven) {
      text.assign(server.c_str());
    } else if (const char16_t* pointer = settings_->TimestampServer()) {
      const int64_t length = SafeWcslen(pointer);
      if (length < 0) RaiseError(kErrorTimestamp);
      text.assign(pointer, static_cast<size_t>(length));
      given = true;
    }
    if (given) {
      signerState_.servers.clear();
      constexpr uint32_t kTimestampFlags =
          ExporterFlags::kTimestampWanted | ExporterFlags::kTimestampRequired | ExporterFlags::kTimestampPending;
      flags_ &= ~kTimestampFlags;
      if (!text.empty()) {
        flags_ |= kTimestampFlags;
        // A host may accept a signature without its time stamp.
        if (settingsFlags_ & ZQ_FLAG_TIMESTAMP_OPTIONAL) flags_ &= ~ExporterFlags::kTimestampRequired;
        signerState_.servers.push_back(std::move(text));
      }
    }
  }
  if (flags_ & ExporterFlags::kTimestampWanted) {
    if (systemApi_.LoadModule(SystemLibrary::kWininet)) {
      CopyTimeStampTemplate();
      timestamp_.StartSignature();
    } else {
      MissTimestamp(ZQ_TSA_UNAVAILABLE);
      flags_ &= ~(ExporterFlags::kTimestampWanted | ExporterFlags::kTimestampPending);
    }
  }

  if (signer_ == nullptr) RaiseError(kErrorSigning);
  CollectSignerChain();
  ReadSignerName(CERT_NAME_SIMPLE_DISPLAY_TYPE, nullptr, signerState_.name);
  ReadSignerName(CERT_NAME_ATTR_TYPE, kLocalityName, signerState_.locality);

  const BYTE zeros[4] = {};
  const BYTE* blocks[1] = {zeros};
  DWORD sizes[1] = {sizeof zeros};
  DWORD size = 0;
  DWORD error = SignMessage(blocks, sizes, 1, nullptr, &size);
  if (error == NTE_BAD_ALGID && signerState_.digest == kSha256) {
    signerState_.digest = kSha1;  // a key that cannot sign SHA-256 digests
    size = 0;
    error = SignMessage(blocks, sizes, 1, nullptr, &size);
  }
  if (error != ERROR_SUCCESS || size == 0) RaiseError(kErrorSigning);
  signerState_.size = size;
  signatureReservation_ = size + ((flags_ & ExporterFlags::kTimestampWanted) ? kTimestampRoom : kPlainRoom);
  flags_ &= ~ExporterFlags::kStraightToFile;
}

void PdfExporter::ReleaseSignatureResources() {
  if (signerState_.chain != nullptr)
    systemApi_.Call<decltype(::CertFreeCertificateChain)>(SystemEntry::CertFreeCertificateChain, signerState_.chain);
  signerState_.chain = nullptr;
  signerState_.certificates.clear();
  AcquireSigningProvider(kReleaseProvider);
}
