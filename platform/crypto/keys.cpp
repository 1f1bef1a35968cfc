// RC4 session keys: import of plain key blobs, encryption, destruction. The
// cipher is OpenSSL's, from the layer's own library context.
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "crypto/openssl_context.h"
#include "crypto/providers.h"
#include "kernel/handle_registry.h"
#include "platform/crypto.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

using zq::platform::HandleKind;
using zq::platform::HandleRegistry;

// RC4 keys of 40 to 128 bits, as the providers offer them.
constexpr DWORD kMinKeyBytes = 5;
constexpr DWORD kMaxKeyBytes = 16;
constexpr DWORD kKeySizeFieldBytes = 4;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// One imported key: the cipher state and the key bytes, kept to restart the
// key stream after a final call. Both are wiped when the key goes.
class Rc4Key {
 public:
  Rc4Key(const BYTE* key, DWORD length) : length_(length) { std::memcpy(key_, key, length); }
  Rc4Key(const Rc4Key&) = delete;
  Rc4Key& operator=(const Rc4Key&) = delete;
  ~Rc4Key() { OPENSSL_cleanse(key_, sizeof key_); }  // the context frees (and wipes) its own state

  // Keys the cipher from the start of its key stream.
  bool Start() {
    if (!context_) {
      context_.reset(EVP_CIPHER_CTX_new());
      if (!context_) return false;
      if (EVP_EncryptInit_ex2(context_.get(), zq::platform::Rc4Cipher(), nullptr, nullptr, nullptr) != 1 ||
          EVP_CIPHER_CTX_set_key_length(context_.get(), static_cast<int>(length_)) != 1)
        return false;
    }
    return EVP_EncryptInit_ex2(context_.get(), nullptr, key_, nullptr, nullptr) == 1;
  }

  bool Crypt(BYTE* data, DWORD length) {
    while (length > 0) {
      const int piece = length > static_cast<DWORD>(INT_MAX) ? INT_MAX : static_cast<int>(length);
      int written = 0;
      if (EVP_EncryptUpdate(context_.get(), data, &written, data, piece) != 1 || written != piece) return false;
      data += piece;
      length -= static_cast<DWORD>(piece);
    }
    return true;
  }

 private:
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context_;
  BYTE key_[kMaxKeyBytes] = {};
  DWORD length_;
};

// Never destroyed: keys may be destroyed from other libraries' unload code.
HandleRegistry<std::unique_ptr<Rc4Key>>& Keys() {
  static auto* keys = new HandleRegistry<std::unique_ptr<Rc4Key>>(HandleKind::CryptKey);
  return *keys;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The layout check of a PLAINTEXTKEYBLOB: every field, and a length field
// that accounts for the whole blob. Answers 0 or the error value.
DWORD CheckPlainKeyBlob(const BYTE* blob, DWORD blobLength, DWORD* keyLength) {
  BLOBHEADER header;
  if (blobLength < sizeof header) return NTE_BAD_LEN;
  std::memcpy(&header, blob, sizeof header);
  if (header.bType != PLAINTEXTKEYBLOB) return NTE_BAD_TYPE;
  if (header.bVersion != CUR_BLOB_VERSION) return NTE_BAD_VER;
  if (header.reserved != 0) return NTE_BAD_DATA;
  if (header.aiKeyAlg != CALG_RC4) return NTE_BAD_ALGID;
  if (blobLength < sizeof header + kKeySizeFieldBytes) return NTE_BAD_LEN;
  DWORD length;
  std::memcpy(&length, blob + sizeof header, sizeof length);
  if (uint64_t{blobLength} != uint64_t{sizeof header} + kKeySizeFieldBytes + length) return NTE_BAD_LEN;
  if (length < kMinKeyBytes || length > kMaxKeyBytes) return NTE_BAD_DATA;
  *keyLength = length;
  return 0;
}

}  // namespace

extern "C" {

BOOL CryptImportKey(HCRYPTPROV provider, const BYTE* blob, DWORD blobLength, HCRYPTKEY exchangeKey, DWORD flags,
                    HCRYPTKEY* key) {
  if (key == nullptr || blob == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *key = 0;
  if (!zq::platform::IsOpenProvider(provider)) return Fail(NTE_BAD_UID);
  if ((flags & ~(CRYPT_EXPORTABLE | CRYPT_NO_SALT)) != 0) return Fail(NTE_BAD_FLAGS);
  // A plain blob is not wrapped, so there is no exchange key to unwrap it.
  if (exchangeKey != 0) return Fail(NTE_BAD_KEY);
  DWORD keyLength = 0;
  if (const DWORD error = CheckPlainKeyBlob(blob, blobLength, &keyLength)) return Fail(error);
  if (zq::platform::Rc4Cipher() == nullptr) return Fail(NTE_BAD_ALGID);
  if (ZqTestShouldFail("CryptImportKey")) return Fail(NTE_FAIL);
  try {
    auto imported = std::make_unique<Rc4Key>(blob + sizeof(BLOBHEADER) + kKeySizeFieldBytes, keyLength);
    if (!imported->Start()) return Fail(NTE_FAIL);
    auto& keys = Keys();
    auto lock = keys.Acquire();
    *key = keys.Add(lock, std::move(imported));
  } catch (const std::bad_alloc&) {
    return Fail(NTE_NO_MEMORY);
  }
  return TRUE;
}

BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data, DWORD* length,
                  DWORD bufferLength) {
  auto& keys = Keys();
  auto lock = keys.Acquire();
  std::unique_ptr<Rc4Key>* found = keys.Find(lock, key);
  if (found == nullptr) return Fail(NTE_BAD_KEY);
  if (hash != 0) return Fail(NTE_BAD_HASH);
  if (flags != 0) return Fail(NTE_BAD_FLAGS);
  if (length == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // A stream cipher's output is as long as its input: a size query answers
  // the length unchanged.
  if (data == nullptr) return TRUE;
  if (*length > bufferLength) return Fail(ERROR_MORE_DATA);
  if (ZqTestShouldFail("CryptEncrypt")) return Fail(NTE_FAIL);
  Rc4Key& rc4 = **found;
  if (!rc4.Crypt(data, *length)) return Fail(NTE_FAIL);
  if (final && !rc4.Start()) return Fail(NTE_FAIL);
  return TRUE;
}

BOOL CryptDestroyKey(HCRYPTKEY key) {
  auto& keys = Keys();
  std::unique_ptr<Rc4Key> destroyed;
  auto lock = keys.Acquire();
  std::unique_ptr<Rc4Key>* found = keys.Find(lock, key);
  if (found == nullptr) return Fail(NTE_BAD_KEY);
  destroyed = std::move(*found);
  keys.Erase(lock, key);
  return TRUE;
}

}  // extern "C"
