// The layer's own OpenSSL library context. The host process may use OpenSSL
// itself; this context keeps the layer's providers (the legacy one holds
// RC4) out of the process-wide default context.
#pragma once

#include <openssl/evp.h>

#pragma GCC visibility push(hidden)

namespace zq::platform {

// The RC4 cipher of the legacy provider in the layer's context, fetched once;
// null when the provider cannot be loaded.
const EVP_CIPHER* Rc4Cipher();

}  // namespace zq::platform

#pragma GCC visibility pop
