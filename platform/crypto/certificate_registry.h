// The certificate contexts handed out: each owns its certificate, its key
// (for a signer) and the issuers it was made with.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "platform/certificates.h"

namespace zq::platform {

struct CertificateContext {
  CERT_CONTEXT visible{};
  X509* certificate = nullptr;
  EVP_PKEY* key = nullptr;           // null for an issuer taken from a chain
  STACK_OF(X509)* issuers = nullptr;  // the other certificates of its file
};

// Registers a new context over the certificate (reference taken over).
PCCERT_CONTEXT RegisterCertificate(X509* certificate, EVP_PKEY* key, STACK_OF(X509)* issuers);
// The context behind a handed-out pointer, null for any other value.
CertificateContext* FindCertificate(PCCERT_CONTEXT context);
// Frees a registered context; false for any other value.
bool ReleaseCertificate(PCCERT_CONTEXT context);

}  // namespace zq::platform
