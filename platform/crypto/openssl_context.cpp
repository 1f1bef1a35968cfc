#include "crypto/openssl_context.h"

#include <openssl/provider.h>

#include <mutex>

namespace zq::platform {

namespace {

struct CryptoContext {
  OSSL_LIB_CTX* library = nullptr;
  EVP_CIPHER* rc4 = nullptr;
};

// Built on first use and kept for the life of the process: libraries that
// depend on the layer may still encrypt from their own unload code.
const CryptoContext& Context() {
  static std::once_flag once;
  static CryptoContext context;
  std::call_once(once, [] {
    OSSL_LIB_CTX* library = OSSL_LIB_CTX_new();
    if (library == nullptr) return;
    // Both providers are needed: RC4 lives in the legacy one, which relies
    // on the default one for everything else.
    if (OSSL_PROVIDER_load(library, "default") == nullptr || OSSL_PROVIDER_load(library, "legacy") == nullptr) {
      OSSL_LIB_CTX_free(library);
      return;
    }
    context.library = library;
    context.rc4 = EVP_CIPHER_fetch(library, "RC4", nullptr);
  });
  return context;
}

}  // namespace

const EVP_CIPHER* Rc4Cipher() { return Context().rc4; }

}  // namespace zq::platform
