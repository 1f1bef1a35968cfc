// Certificate and message services: certificate contexts over a
// certificate and its private key, names, chains, detached signatures and
// decoding of DER objects. Structure types are small integers passed as the
// pointer value, as callers expect.
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "platform/types.h"

extern "C" {

#define X509_ASN_ENCODING 0x1u
#define PKCS_7_ASN_ENCODING 0x10000u

// Structure types offered by CryptDecodeObject; any other answers
// ERROR_FILE_NOT_FOUND, as for a type with no decoder installed.
#define X509_INTEGER (reinterpret_cast<const char*>(static_cast<uintptr_t>(27)))
#define X509_SEQUENCE_OF_ANY (reinterpret_cast<const char*>(static_cast<uintptr_t>(34)))
#define X509_OBJECT_IDENTIFIER (reinterpret_cast<const char*>(static_cast<uintptr_t>(73)))

// Error values of the decoder
#define CRYPT_E_ASN1_EOD 0x80093102u
#define CRYPT_E_ASN1_CORRUPT 0x80093103u
#define CRYPT_E_ASN1_LARGE 0x80093104u
#define CRYPT_E_ASN1_BADTAG 0x8009310Bu

typedef struct _CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
} CRYPT_INTEGER_BLOB, CRYPT_DER_BLOB, CRYPT_DATA_BLOB;

typedef void* HCERTSTORE;
typedef void* HCERTCHAINENGINE;

// A certificate as callers read it: the DER encoding. Contexts are handed
// out by ZqCreateCertificateContext and by chains; any other pointer is
// refused by every call. The tag is the one the hosts' header names.
typedef struct ZQ_CERT_CONTEXT {
  DWORD dwCertEncodingType;
  BYTE* pbCertEncoded;
  DWORD cbCertEncoded;
  void* pCertInfo;  // always null here
  HCERTSTORE hCertStore;  // always null here
} CERT_CONTEXT;
typedef ZQ_PCCERT_CONTEXT PCCERT_CONTEXT;

// ZqCreateCertificateContext and CertFreeCertificateContext are the hosts'
// calls (zq_platform.h). On failure the former sets the last error:
// ERROR_FILE_NOT_FOUND (a file cannot be opened), ERROR_INVALID_DATA (no
// certificate in the certificate file), ERROR_INVALID_PASSWORD (the key is
// encrypted), NTE_BAD_KEY (no key in the key file), CRYPT_E_NO_KEY_PROPERTY
// (the key is not the certificate's).

#define CERT_NAME_ATTR_TYPE 3u
#define CERT_NAME_SIMPLE_DISPLAY_TYPE 4u
// The subject's name in characters with the terminating zero; 1 and an
// empty string when the certificate has none of the kind.
DWORD CertGetNameStringW(PCCERT_CONTEXT context, DWORD type, DWORD flags, void* typePara, WCHAR* name,
                         DWORD nameCharacters);

typedef struct _CERT_TRUST_STATUS {
  DWORD dwErrorStatus;
  DWORD dwInfoStatus;
} CERT_TRUST_STATUS;
typedef struct _CERT_CHAIN_ELEMENT {
  DWORD cbSize;
  PCCERT_CONTEXT pCertContext;
  CERT_TRUST_STATUS TrustStatus;
} CERT_CHAIN_ELEMENT;
typedef struct _CERT_SIMPLE_CHAIN {
  DWORD cbSize;
  CERT_TRUST_STATUS TrustStatus;
  DWORD cElement;
  CERT_CHAIN_ELEMENT** rgpElement;
} CERT_SIMPLE_CHAIN;
typedef struct _CERT_CHAIN_CONTEXT {
  DWORD cbSize;
  CERT_TRUST_STATUS TrustStatus;
  DWORD cChain;
  CERT_SIMPLE_CHAIN** rgpChain;
} CERT_CHAIN_CONTEXT;
typedef const CERT_CHAIN_CONTEXT* PCCERT_CHAIN_CONTEXT;

#define CERT_CHAIN_CACHE_END_CERT 0x1u
// The chain parameters are read for their size only (at least 8 bytes).
typedef struct _CERT_CHAIN_PARA {
  DWORD cbSize;
  BYTE rest[28];
} CERT_CHAIN_PARA;

// One simple chain: the certificate, then each issuer found among the
// certificates its context was made with, up to a self-signed one. Trust is
// not judged (the error status says only whether the chain ends in a root).
BOOL CertGetCertificateChain(HCERTCHAINENGINE engine, PCCERT_CONTEXT context, const FILETIME* time,
                             HCERTSTORE additionalStore, const CERT_CHAIN_PARA* para, DWORD flags,
                             void* reserved, PCCERT_CHAIN_CONTEXT* chain);
void CertFreeCertificateChain(PCCERT_CHAIN_CONTEXT chain);

typedef struct _CRYPT_ALGORITHM_IDENTIFIER {
  char* pszObjId;
  CRYPT_DATA_BLOB Parameters;
} CRYPT_ALGORITHM_IDENTIFIER;
typedef struct _CRYPT_ATTRIBUTE {
  char* pszObjId;
  DWORD cValue;
  CRYPT_DATA_BLOB* rgValue;
} CRYPT_ATTRIBUTE;

typedef struct _CRYPT_SIGN_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgEncodingType;
  PCCERT_CONTEXT pSigningCert;
  CRYPT_ALGORITHM_IDENTIFIER HashAlgorithm;
  void* pvHashAuxInfo;
  DWORD cMsgCert;
  PCCERT_CONTEXT* rgpMsgCert;
  DWORD cMsgCrl;
  void** rgpMsgCrl;
  DWORD cAuthAttr;
  CRYPT_ATTRIBUTE* rgAuthAttr;
  DWORD cUnauthAttr;
  CRYPT_ATTRIBUTE* rgUnauthAttr;
  DWORD dwFlags;
  DWORD dwInnerContentType;
} CRYPT_SIGN_MESSAGE_PARA;

#define CRYPT_E_UNKNOWN_ALGO 0x80091002u
#define CRYPT_E_NO_KEY_PROPERTY 0x8009200Bu

// A detached PKCS #7 signed-data message over the blocks in order, signed
// with the signer's key under SHA-256 ("2.16.840.1.101.3.4.2.1") or SHA-1
// ("1.3.14.3.2.26"), without authenticated attributes, carrying the message
// certificates; each unauthenticated attribute value is DER and is added
// as it stands. Without an output buffer the size is answered.
BOOL CryptSignMessage(const CRYPT_SIGN_MESSAGE_PARA* para, BOOL detached, DWORD count, const BYTE* blocks[],
                      DWORD blockSizes[], BYTE* signedBlob, DWORD* signedBlobSize);

// X509_SEQUENCE_OF_ANY: the whole encoding of every element, in order;
// the element bytes are copied into the caller's buffer behind the array.
typedef struct _CRYPT_SEQUENCE_OF_ANY {
  DWORD cValue;
  CRYPT_DER_BLOB* rgValue;
} CRYPT_SEQUENCE_OF_ANY;

// Decodes one DER element of `structType` (X509_INTEGER into an int).
// Without `structInfo` the needed size is answered in *structInfoSize; a
// smaller buffer fails with ERROR_MORE_DATA and the needed size. Only
// definite lengths are accepted and the element must span the input.
BOOL CryptDecodeObject(DWORD encodingType, const char* structType, const BYTE* encoded, DWORD encodedSize,
                       DWORD flags, void* structInfo, DWORD* structInfoSize);

// Decoding of signed messages. A message is opened, given its encoded bytes
// (all at once or in pieces, the last with `final`), then read; a detached
// message carries no content. Only signed-data messages are read.
typedef void* HCRYPTMSG;
#define CMSG_DETACHED_FLAG 0x4u
#define CMSG_SIGNED 2u
// The signature value of the signer at the index.
#define CMSG_ENCRYPTED_DIGEST 27u
#define CRYPT_E_INVALID_MSG_TYPE 0x80091004u
#define CRYPT_E_INVALID_INDEX 0x80091008u
#define CRYPT_E_STREAM_MSG_NOT_READY 0x80091010u
#define CRYPT_E_MSG_ERROR 0x80091001u

// Message type 0 accepts any type; the provider may be 0 or an open one;
// no recipient and no stream callbacks.
HCRYPTMSG CryptMsgOpenToDecode(DWORD encodingType, DWORD flags, DWORD messageType, ULONG_PTR provider,
                               void* recipientInfo, void* streamInfo);
BOOL CryptMsgUpdate(HCRYPTMSG message, const BYTE* data, DWORD dataSize, BOOL final);
// Without `data` the needed size is answered; a smaller buffer fails with
// ERROR_MORE_DATA and the needed size.
BOOL CryptMsgGetParam(HCRYPTMSG message, DWORD parameter, DWORD index, void* data, DWORD* dataSize);
BOOL CryptMsgClose(HCRYPTMSG message);

// Verification of a signed-data message that carries its content: the
// signature of the signer at the index, over its signed attributes and
// the content, checked with the signer's certificate found among the
// message's own certificates. Whether that certificate is trusted is not
// judged. No callback (the message's certificates are the ones looked in),
// provider 0, no decoded content asked for. On success the signer's
// certificate is handed back when asked for (freed with
// CertFreeCertificateContext). Errors: CRYPT_E_NO_SIGNER (no signer at the
// index), CRYPT_E_SIGNER_NOT_FOUND (its certificate is not in the message),
// NTE_BAD_SIGNATURE (the signature or the content digest does not verify),
// CRYPT_E_INVALID_MSG_TYPE (not one signed-data message).
typedef PCCERT_CONTEXT (*PFN_CRYPT_GET_SIGNER_CERTIFICATE)(void* arg, DWORD encodingType, void* signerId,
                                                          HCERTSTORE messageStore);
typedef struct _CRYPT_VERIFY_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgAndCertEncodingType;
  ULONG_PTR hCryptProv;
  PFN_CRYPT_GET_SIGNER_CERTIFICATE pfnGetSignerCertificate;
  void* pvGetArg;
} CRYPT_VERIFY_MESSAGE_PARA;
#define NTE_BAD_SIGNATURE 0x80090006u
#define CRYPT_E_SIGNER_NOT_FOUND 0x8009100Eu
#define CRYPT_E_NO_SIGNER 0x8009200Eu
BOOL CryptVerifyMessageSignature(const CRYPT_VERIFY_MESSAGE_PARA* para, DWORD signerIndex, const BYTE* signedBlob,
                                 DWORD signedBlobSize, BYTE* decoded, DWORD* decodedSize,
                                 PCCERT_CONTEXT* signerCertificate);

// The extended key usages of a certificate's extension, as dotted
// identifiers: the structure, then the pointers, then the texts, in the
// caller's buffer (without one, the size needed is answered; a smaller one
// fails with ERROR_MORE_DATA). A certificate without the extension answers
// TRUE with no usage and the last error CRYPT_E_NOT_FOUND (good for every
// use). Flags 0 or CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG: contexts carry no
// usage properties, so both read the extension.
typedef struct _CTL_USAGE {
  DWORD cUsageIdentifier;
  char** rgpszUsageIdentifier;
} CERT_ENHKEY_USAGE;
#define CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG 0x2u
#define CRYPT_E_NOT_FOUND 0x80092004u
BOOL CertGetEnhancedKeyUsage(PCCERT_CONTEXT context, DWORD flags, CERT_ENHKEY_USAGE* usage, DWORD* usageSize);

}  // extern "C"
