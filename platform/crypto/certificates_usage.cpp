// The extended key usages a certificate's extension names.
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/certificate_registry.h"
#include "platform/certificates.h"
#include "platform/kernel.h"

namespace {

// No certificate names more usages than this, nor longer identifiers.
constexpr int kMaxUsages = 64;
constexpr int kMaxIdentifier = 128;

BOOL Fail(DWORD error) {
  ERR_clear_error();
  SetLastError(error);
  return FALSE;
}

}  // namespace

extern "C" BOOL CertGetEnhancedKeyUsage(PCCERT_CONTEXT context, DWORD flags, CERT_ENHKEY_USAGE* usage,
                                        DWORD* usageSize) {
  if (usageSize == nullptr || (flags & ~CERT_FIND_EXT_ONLY_ENHKEY_USAGE_FLAG) != 0)
    return Fail(ERROR_INVALID_PARAMETER);
  const zq::platform::CertificateContext* found = zq::platform::FindCertificate(context);
  if (found == nullptr) return Fail(ERROR_INVALID_HANDLE);

  int critical = 0;
  auto* extension =
      static_cast<EXTENDED_KEY_USAGE*>(X509_get_ext_d2i(found->certificate, NID_ext_key_usage, &critical, nullptr));
  std::vector<std::string> identifiers;
  if (extension == nullptr && critical != -1) return Fail(CRYPT_E_ASN1_CORRUPT);  // unreadable or given twice
  if (extension != nullptr) {
    const int count = sk_ASN1_OBJECT_num(extension);
    for (int i = 0; i < count && i < kMaxUsages; ++i) {
      char text[kMaxIdentifier];
      const int length = OBJ_obj2txt(text, sizeof text, sk_ASN1_OBJECT_value(extension, i), 1);
      if (length > 0 && length < kMaxIdentifier) identifiers.emplace_back(text, static_cast<size_t>(length));
    }
    sk_ASN1_OBJECT_pop_free(extension, ASN1_OBJECT_free);
    if (count > kMaxUsages) return Fail(CRYPT_E_ASN1_LARGE);
  }

  size_t needed = sizeof(CERT_ENHKEY_USAGE) + identifiers.size() * sizeof(char*);
  for (const std::string& text : identifiers) needed += text.size() + 1;
  const DWORD room = *usageSize;
  *usageSize = static_cast<DWORD>(needed);
  if (usage == nullptr) return TRUE;
  if (room < needed) return Fail(ERROR_MORE_DATA);
  auto* bytes = reinterpret_cast<unsigned char*>(usage);
  auto** pointers = reinterpret_cast<char**>(bytes + sizeof(CERT_ENHKEY_USAGE));
  char* texts = reinterpret_cast<char*>(pointers + identifiers.size());
  for (size_t i = 0; i < identifiers.size(); ++i) {
    std::memcpy(texts, identifiers[i].c_str(), identifiers[i].size() + 1);
    pointers[i] = texts;
    texts += identifiers[i].size() + 1;
  }
  usage->cUsageIdentifier = static_cast<DWORD>(identifiers.size());
  usage->rgpszUsageIdentifier = identifiers.empty() ? nullptr : pointers;
  if (identifiers.empty()) SetLastError(CRYPT_E_NOT_FOUND);
  return TRUE;
}
