// The signature of a signed-data message that carries its content,
// verified over OpenSSL's CMS with the signer's certificate from the
// message itself. Trust in that certificate is the caller's affair.
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>

#include <memory>

#include "crypto/certificate_registry.h"
#include "platform/certificates.h"
#include "platform/crypto.h"
#include "platform/kernel.h"

namespace {

// No time-stamp token or signature with its certificates comes near this.
constexpr DWORD kMaxMessage = 64u << 20;

struct CmsFree {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
// The digest filters over the content, and the content's own source.
struct BioChainFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};

BOOL Fail(DWORD error) {
  ERR_clear_error();
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" BOOL CryptVerifyMessageSignature(const CRYPT_VERIFY_MESSAGE_PARA* para, DWORD signerIndex,
                                            const BYTE* signedBlob, DWORD signedBlobSize, BYTE* decoded,
                                            DWORD* decodedSize, PCCERT_CONTEXT* signerCertificate) {
  if (signerCertificate != nullptr) *signerCertificate = nullptr;
  if (para == nullptr || para->cbSize < sizeof *para || (para->dwMsgAndCertEncodingType & PKCS_7_ASN_ENCODING) == 0 ||
      para->hCryptProv != 0 || para->pfnGetSignerCertificate != nullptr || decoded != nullptr ||
      decodedSize != nullptr || signedBlob == nullptr || signedBlobSize == 0)
    return Fail(ERROR_INVALID_PARAMETER);
  if (signedBlobSize > kMaxMessage) return Fail(CRYPT_E_INVALID_MSG_TYPE);
  const unsigned char* at = signedBlob;
  std::unique_ptr<CMS_ContentInfo, CmsFree> cms(d2i_CMS_ContentInfo(nullptr, &at, static_cast<long>(signedBlobSize)));
  if (!cms || at != signedBlob + signedBlobSize || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed)
    return Fail(CRYPT_E_INVALID_MSG_TYPE);
  STACK_OF(CMS_SignerInfo)* signers = CMS_get0_SignerInfos(cms.get());
  if (signers == nullptr || signerIndex >= static_cast<DWORD>(sk_CMS_SignerInfo_num(signers)))
    return Fail(CRYPT_E_NO_SIGNER);
  CMS_SignerInfo* signer = sk_CMS_SignerInfo_value(signers, static_cast<int>(signerIndex));

  // The signer's certificate from the message's own.
  X509* certificate = nullptr;
  STACK_OF(X509)* carried = CMS_get1_certs(cms.get());
  for (int i = 0; carried != nullptr && i < sk_X509_num(carried) && certificate == nullptr; ++i)
    if (CMS_SignerInfo_cert_cmp(signer, sk_X509_value(carried, i)) == 0) certificate = sk_X509_value(carried, i);
  if (certificate != nullptr) X509_up_ref(certificate);
  sk_X509_pop_free(carried, X509_free);
  if (certificate == nullptr) return Fail(CRYPT_E_SIGNER_NOT_FOUND);
  std::unique_ptr<X509, decltype(&X509_free)> owned(certificate, &X509_free);
  CMS_SignerInfo_set1_signer_cert(signer, certificate);

  // The signed attributes (their message digest included) against the
  // content, and the signature over them; or, without attributes, the
  // signature over the content.
  std::unique_ptr<BIO, BioChainFree> content(CMS_dataInit(cms.get(), nullptr));
  if (!content) return Fail(CRYPT_E_INVALID_MSG_TYPE);
  char buffer[4096];
  while (BIO_read(content.get(), buffer, sizeof buffer) > 0) {
  }
  if (CMS_signed_get_attr_count(signer) >= 0 && CMS_SignerInfo_verify(signer) != 1) return Fail(NTE_BAD_SIGNATURE);
  if (CMS_SignerInfo_verify_content(signer, content.get()) != 1) return Fail(NTE_BAD_SIGNATURE);
  ERR_clear_error();
  if (signerCertificate != nullptr) {
    *signerCertificate = zq::platform::RegisterCertificate(owned.release(), nullptr, nullptr);
    if (*signerCertificate == nullptr) return FALSE;  // the registry said why
  }
  return TRUE;
}
