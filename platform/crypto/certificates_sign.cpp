// Detached PKCS #7 signatures over OpenSSL's CMS.
#include <openssl/bio.h>
#include <openssl/cms.h>

#include <cstring>
#include <memory>
#include <string>

#include "crypto/certificate_registry.h"
#include "platform/certificates.h"
#include "platform/crypto.h"
#include "platform/kernel.h"

namespace {

struct CmsFree {
  void operator()(CMS_ContentInfo* cms) const { CMS_ContentInfo_free(cms); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

const EVP_MD* DigestOf(const char* oid) {
  if (oid == nullptr) return nullptr;
  if (std::strcmp(oid, "2.16.840.1.101.3.4.2.1") == 0) return EVP_sha256();
  if (std::strcmp(oid, "1.3.14.3.2.26") == 0) return EVP_sha1();
  return nullptr;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" BOOL CryptSignMessage(const CRYPT_SIGN_MESSAGE_PARA* para, BOOL detached, DWORD count,
                                 const BYTE* blocks[], DWORD blockSizes[], BYTE* signedBlob,
                                 DWORD* signedBlobSize) {
  if (para == nullptr || signedBlobSize == nullptr || para->cbSize != sizeof(CRYPT_SIGN_MESSAGE_PARA) ||
      (para->dwMsgEncodingType & PKCS_7_ASN_ENCODING) == 0 || !detached || (count != 0 && (blocks == nullptr || blockSizes == nullptr)) ||
      para->cAuthAttr != 0 || para->cMsgCrl != 0 || para->dwFlags != 0 ||
      (para->cMsgCert != 0 && para->rgpMsgCert == nullptr) || (para->cUnauthAttr != 0 && para->rgUnauthAttr == nullptr))
    return Fail(ERROR_INVALID_PARAMETER);
  zq::platform::CertificateContext* signer = zq::platform::FindCertificate(para->pSigningCert);
  if (signer == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (signer->key == nullptr) return Fail(CRYPT_E_NO_KEY_PROPERTY);
  const EVP_MD* digest = DigestOf(para->HashAlgorithm.pszObjId);
  if (digest == nullptr) return Fail(CRYPT_E_UNKNOWN_ALGO);

  std::unique_ptr<BIO, BioFree> data(BIO_new(BIO_s_mem()));
  for (DWORD i = 0; i < count; ++i) {
    if ((blocks[i] == nullptr && blockSizes[i] != 0) || blockSizes[i] > 0x7FFFFFFFu) return Fail(ERROR_INVALID_PARAMETER);
    if (blockSizes[i] != 0 && BIO_write(data.get(), blocks[i], static_cast<int>(blockSizes[i])) != static_cast<int>(blockSizes[i]))
      return Fail(NTE_NO_MEMORY);
  }
  const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
  std::unique_ptr<CMS_ContentInfo, CmsFree> cms(CMS_sign(nullptr, nullptr, nullptr, nullptr, flags));
  if (!cms) return Fail(NTE_NO_MEMORY);
  CMS_SignerInfo* info = CMS_add1_signer(cms.get(), signer->certificate, signer->key, digest,
                                         CMS_NOATTR | CMS_NOCERTS | CMS_BINARY);
  if (info == nullptr) return Fail(NTE_BAD_ALGID);  // the key cannot sign with this digest
  for (DWORD i = 0; i < para->cMsgCert; ++i) {
    zq::platform::CertificateContext* certificate = zq::platform::FindCertificate(para->rgpMsgCert[i]);
    if (certificate == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // The same certificate twice is carried once.
    bool present = false;
    STACK_OF(X509)* carried = CMS_get1_certs(cms.get());
    for (int k = 0; k < sk_X509_num(carried); ++k) present = present || X509_cmp(sk_X509_value(carried, k), certificate->certificate) == 0;
    sk_X509_pop_free(carried, X509_free);
    if (!present && CMS_add1_cert(cms.get(), certificate->certificate) != 1) return Fail(NTE_NO_MEMORY);
  }
  for (DWORD i = 0; i < para->cUnauthAttr; ++i) {
    const CRYPT_ATTRIBUTE& attribute = para->rgUnauthAttr[i];
    if (attribute.pszObjId == nullptr || attribute.cValue != 1 || attribute.rgValue == nullptr ||
        attribute.rgValue[0].pbData == nullptr || attribute.rgValue[0].cbData == 0)
      return Fail(ERROR_INVALID_PARAMETER);
    if (CMS_unsigned_add1_attr_by_txt(info, attribute.pszObjId, V_ASN1_SEQUENCE, attribute.rgValue[0].pbData,
                                      static_cast<int>(attribute.rgValue[0].cbData)) != 1)
      return Fail(ERROR_INVALID_PARAMETER);
  }
  if (CMS_final(cms.get(), data.get(), nullptr, flags) != 1) return Fail(NTE_BAD_ALGID);
  unsigned char* der = nullptr;
  const int length = i2d_CMS_ContentInfo(cms.get(), &der);
  if (length <= 0) return Fail(NTE_NO_MEMORY);
  // Signatures of keys other than RSA vary in length: the size answered
  // bounds every later signing of the same input.
  const DWORD slack = EVP_PKEY_get_base_id(signer->key) == EVP_PKEY_RSA ? 0u : 16u;
  const DWORD needed = static_cast<DWORD>(length);
  BOOL result = TRUE;
  if (signedBlob == nullptr) {
    *signedBlobSize = needed + slack;
  } else if (*signedBlobSize < needed) {
    *signedBlobSize = needed + slack;
    SetLastError(ERROR_MORE_DATA);
    result = FALSE;
  } else {
    std::memcpy(signedBlob, der, needed);
    *signedBlobSize = needed;
  }
  OPENSSL_free(der);
  return result;
}
