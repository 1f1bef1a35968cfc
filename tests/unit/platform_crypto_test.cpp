#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/crypto.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

class PlatformCrypto : public testing::Test {
 protected:
  void TearDown() override {
    ZqTestClearFaults();
    for (HCRYPTPROV provider : providers_) CryptReleaseContext(provider, 0);
  }

  HCRYPTPROV Open(const char* container = nullptr, DWORD flags = CRYPT_VERIFYCONTEXT) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, container, MS_ENHANCED_PROV_A, PROV_RSA_FULL, flags)) return 0;
    providers_.push_back(provider);
    return provider;
  }

  std::vector<HCRYPTPROV> providers_;
};

std::vector<BYTE> PlainKeyBlob(const std::vector<BYTE>& key) {
  std::vector<BYTE> blob(12 + key.size());
  const BLOBHEADER header{PLAINTEXTKEYBLOB, CUR_BLOB_VERSION, 0, CALG_RC4};
  const DWORD length = static_cast<DWORD>(key.size());
  std::memcpy(blob.data(), &header, sizeof header);
  std::memcpy(blob.data() + 8, &length, sizeof length);
  std::memcpy(blob.data() + 12, key.data(), key.size());
  return blob;
}

const std::vector<BYTE> kKey128 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The key stream of kKey128 (the published RC4 test vector).
const std::vector<BYTE> kKeyStream128 = {0x9A, 0xC7, 0xCC, 0x9A, 0x60, 0x9D, 0x1E, 0xF7,
                                         0xB2, 0x93, 0x28, 0x99, 0xCD, 0xE4, 0x1B, 0x97};

TEST_F(PlatformCrypto, ANamedContainerLivesWhileAContextHoldsIt) {
  const std::string name = "container-" + std::to_string(reinterpret_cast<uintptr_t>(this));
  HCRYPTPROV first = 0;
  EXPECT_FALSE(CryptAcquireContextA(&first, name.c_str(), MS_DEF_PROV_A, PROV_RSA_FULL, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
  EXPECT_EQ(first, 0u);
  ASSERT_TRUE(CryptAcquireContextA(&first, name.c_str(), MS_ENHANCED_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET));
  HCRYPTPROV second = 0;
  EXPECT_FALSE(CryptAcquireContextA(&second, name.c_str(), MS_DEF_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET));
  EXPECT_EQ(GetLastError(), NTE_EXISTS);
  // Both providers share the user's containers.
  ASSERT_TRUE(CryptAcquireContextA(&second, name.c_str(), MS_DEF_PROV_A, PROV_RSA_FULL, 0));
  EXPECT_NE(first, second);
  EXPECT_TRUE(CryptReleaseContext(first, 0));
  EXPECT_TRUE(CryptReleaseContext(second, 0));
  HCRYPTPROV third = 0;
  EXPECT_FALSE(CryptAcquireContextA(&third, name.c_str(), MS_DEF_PROV_A, PROV_RSA_FULL, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
}

TEST_F(PlatformCrypto, TheDefaultContainerAndVerifyContextsNeedNoCreation) {
  EXPECT_NE(Open(nullptr, CRYPT_SILENT), 0u);
  EXPECT_NE(Open(nullptr, CRYPT_VERIFYCONTEXT), 0u);
  HCRYPTPROV provider = 0;
  EXPECT_FALSE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
  EXPECT_EQ(GetLastError(), NTE_EXISTS);
  ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, u"Microsoft Base Cryptographic Provider v1.0", PROV_RSA_FULL,
                                   CRYPT_VERIFYCONTEXT));
  EXPECT_TRUE(CryptReleaseContext(provider, 0));
}

TEST_F(PlatformCrypto, AcquireRefusals) {
  struct Case {
    const char* label;
    const char* container;
    const char* provider;
    DWORD type;
    DWORD flags;
    DWORD error;
  };
  const Case cases[] = {
      {"other provider type", nullptr, nullptr, 24, CRYPT_VERIFYCONTEXT, NTE_PROV_TYPE_NOT_DEF},
      {"unknown provider", nullptr, "Some Other Provider", PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, NTE_KEYSET_NOT_DEF},
      {"unknown flag", nullptr, nullptr, PROV_RSA_FULL, 0x100, NTE_BAD_FLAGS},
      {"new and verify", nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET | CRYPT_VERIFYCONTEXT, NTE_BAD_FLAGS},
      {"verify with a container", "name", nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT, NTE_BAD_FLAGS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HCRYPTPROV provider = 1;
    EXPECT_FALSE(CryptAcquireContextA(&provider, c.container, c.provider, c.type, c.flags));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(provider, 0u);
  }
  EXPECT_FALSE(CryptAcquireContextA(nullptr, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformCrypto, ReleaseChecksHandleAndFlags) {
  HCRYPTPROV provider = 0;
  ASSERT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  EXPECT_FALSE(CryptReleaseContext(provider, 1));
  EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
  BYTE byte = 0;
  EXPECT_TRUE(CryptGenRandom(provider, 1, &byte));  // still open
  EXPECT_TRUE(CryptReleaseContext(provider, 0));
  EXPECT_FALSE(CryptReleaseContext(provider, 0));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_FALSE(CryptGenRandom(provider, 1, &byte));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_FALSE(CryptReleaseContext(0x1234, 0));
}

TEST_F(PlatformCrypto, RandomBytesFillTheBuffer) {
  const HCRYPTPROV provider = Open();
  ASSERT_NE(provider, 0u);
  std::vector<BYTE> a(100000, 0), b(100000, 0);
  ASSERT_TRUE(CryptGenRandom(provider, static_cast<DWORD>(a.size()), a.data()));
  ASSERT_TRUE(CryptGenRandom(provider, static_cast<DWORD>(b.size()), b.data()));
  EXPECT_NE(a, b);
  // Every byte value turns up in 100000 random bytes.
  std::vector<bool> seen(256, false);
  for (BYTE value : a) seen[value] = true;
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
  EXPECT_TRUE(CryptGenRandom(provider, 0, nullptr));
  EXPECT_FALSE(CryptGenRandom(provider, 4, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformCrypto, ImportedKeysEncryptWithRc4) {
  const HCRYPTPROV provider = Open();
  ASSERT_NE(provider, 0u);
  const std::vector<BYTE> blob = PlainKeyBlob(kKey128);
  HCRYPTKEY key = 0;
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, CRYPT_NO_SALT, &key));
  std::vector<BYTE> data(16, 0);
  DWORD length = 16;
  ASSERT_TRUE(CryptEncrypt(key, 0, FALSE, 0, data.data(), &length, 16));
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(data, kKeyStream128);
  EXPECT_TRUE(CryptDestroyKey(key));

  // Pieces continue the key stream; a final call starts it again.
  std::vector<BYTE> two(32, 0);
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  length = 5;
  ASSERT_TRUE(CryptEncrypt(key, 0, FALSE, 0, two.data(), &length, 5));
  length = 11;
  ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, two.data() + 5, &length, 11));
  length = 16;
  ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, two.data() + 16, &length, 16));
  EXPECT_EQ(std::vector<BYTE>(two.begin(), two.begin() + 16), kKeyStream128);
  EXPECT_EQ(std::vector<BYTE>(two.begin() + 16, two.end()), kKeyStream128);
  EXPECT_TRUE(CryptDestroyKey(key));
  EXPECT_FALSE(CryptDestroyKey(key));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEY);
}

TEST_F(PlatformCrypto, AFortyBitKeyIsTakenWithoutSalt) {
  const HCRYPTPROV provider = Open();
  const std::vector<BYTE> blob = PlainKeyBlob({1, 2, 3, 4, 5});
  HCRYPTKEY key = 0;
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  std::vector<BYTE> data(4, 0);
  DWORD length = 4;
  ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, 4));
  EXPECT_EQ(data, (std::vector<BYTE>{0xB2, 0x39, 0x63, 0x05}));
  EXPECT_TRUE(CryptDestroyKey(key));
}

TEST_F(PlatformCrypto, EncryptRefusals) {
  const HCRYPTPROV provider = Open();
  const std::vector<BYTE> blob = PlainKeyBlob(kKey128);
  HCRYPTKEY key = 0;
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  BYTE data[8] = {};
  DWORD length = 8;
  EXPECT_FALSE(CryptEncrypt(key, 0, FALSE, 0, data, &length, 7));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_FALSE(CryptEncrypt(key, 5, FALSE, 0, data, &length, 8));
  EXPECT_EQ(GetLastError(), NTE_BAD_HASH);
  EXPECT_FALSE(CryptEncrypt(key, 0, FALSE, 1, data, &length, 8));
  EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
  EXPECT_FALSE(CryptEncrypt(provider, 0, FALSE, 0, data, &length, 8));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEY);
  // A size query changes nothing.
  EXPECT_TRUE(CryptEncrypt(key, 0, FALSE, 0, nullptr, &length, 0));
  EXPECT_EQ(length, 8u);
  // Nothing was encrypted by the refused calls: the stream is at its start.
  ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data, &length, 8));
  EXPECT_EQ(std::vector<BYTE>(data, data + 8), std::vector<BYTE>(kKeyStream128.begin(), kKeyStream128.begin() + 8));
  EXPECT_TRUE(CryptDestroyKey(key));
  EXPECT_FALSE(CryptEncrypt(key, 0, FALSE, 0, data, &length, 8));
  EXPECT_EQ(GetLastError(), NTE_BAD_KEY);
}

TEST_F(PlatformCrypto, KeyBlobLayoutIsCheckedStrictly) {
  const HCRYPTPROV provider = Open();
  ASSERT_NE(provider, 0u);
  const std::vector<BYTE> good = PlainKeyBlob(kKey128);
  struct Case {
    const char* label;
    std::vector<BYTE> blob;
    HCRYPTKEY exchangeKey;
    DWORD flags;
    DWORD error;
  };
  auto with = [&good](size_t at, BYTE value) {
    std::vector<BYTE> blob = good;
    blob[at] = value;
    return blob;
  };
  std::vector<BYTE> longer = good;
  longer.push_back(0);
  const std::vector<BYTE> shorter(good.begin(), good.end() - 1);
  const Case cases[] = {
      {"simple blob type", with(0, 1), 0, 0, NTE_BAD_TYPE},
      {"private key blob type", with(0, 7), 0, 0, NTE_BAD_TYPE},
      {"old version", with(1, 1), 0, 0, NTE_BAD_VER},
      {"reserved field", with(2, 1), 0, 0, NTE_BAD_DATA},
      {"other algorithm", with(4, 0x02), 0, 0, NTE_BAD_ALGID},
      {"a byte after the key", longer, 0, 0, NTE_BAD_LEN},
      {"a byte short", shorter, 0, 0, NTE_BAD_LEN},
      {"length field past the blob", with(8, 17), 0, 0, NTE_BAD_LEN},
      {"header only", std::vector<BYTE>(good.begin(), good.begin() + 8), 0, 0, NTE_BAD_LEN},
      {"less than a header", std::vector<BYTE>(good.begin(), good.begin() + 7), 0, 0, NTE_BAD_LEN},
      {"32-bit key", PlainKeyBlob({1, 2, 3, 4}), 0, 0, NTE_BAD_DATA},
      {"136-bit key", PlainKeyBlob(std::vector<BYTE>(17, 1)), 0, 0, NTE_BAD_DATA},
      {"an exchange key", good, 0x1234, 0, NTE_BAD_KEY},
      {"unknown flag", good, 0, 0x4, NTE_BAD_FLAGS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    HCRYPTKEY key = 1;
    EXPECT_FALSE(CryptImportKey(provider, c.blob.data(), static_cast<DWORD>(c.blob.size()), c.exchangeKey, c.flags,
                                &key));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(key, 0u);
  }
  HCRYPTKEY key = 0;
  EXPECT_FALSE(CryptImportKey(0x5678, good.data(), static_cast<DWORD>(good.size()), 0, 0, &key));
  EXPECT_EQ(GetLastError(), NTE_BAD_UID);
  EXPECT_FALSE(CryptImportKey(provider, nullptr, 28, 0, 0, &key));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(PlatformCrypto, KeysOutliveTheirProviderContext) {
  HCRYPTPROV provider = 0;
  ASSERT_TRUE(CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT));
  const std::vector<BYTE> blob = PlainKeyBlob(kKey128);
  HCRYPTKEY key = 0;
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  ASSERT_TRUE(CryptReleaseContext(provider, 0));
  BYTE data[16] = {};
  DWORD length = 16;
  EXPECT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data, &length, 16));
  EXPECT_TRUE(CryptDestroyKey(key));
}

TEST_F(PlatformCrypto, ForcedFailures) {
  const HCRYPTPROV provider = Open();
  const std::vector<BYTE> blob = PlainKeyBlob(kKey128);
  HCRYPTKEY key = 0;
  ZqTestFailCall("CryptImportKey", 0);
  EXPECT_FALSE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  BYTE data[4] = {};
  DWORD length = 4;
  ZqTestFailCall("CryptEncrypt", 0);
  EXPECT_FALSE(CryptEncrypt(key, 0, TRUE, 0, data, &length, 4));
  EXPECT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data, &length, 4));
  EXPECT_TRUE(CryptDestroyKey(key));
  ZqTestFailCall("CryptGenRandom", 0);
  EXPECT_FALSE(CryptGenRandom(provider, 4, data));
  ZqTestFailCall("CryptAcquireContextA", 0);
  EXPECT_EQ(Open(), 0u);
  EXPECT_NE(Open(), 0u);
}

// The layer's RC4 comes from a context of its own: the process-wide default
// context, which a host may use, does not gain the legacy provider.
TEST_F(PlatformCrypto, TheProcessWideOpenSslContextIsLeftAlone) {
  const HCRYPTPROV provider = Open();
  const std::vector<BYTE> blob = PlainKeyBlob(kKey128);
  HCRYPTKEY key = 0;
  ASSERT_TRUE(CryptImportKey(provider, blob.data(), static_cast<DWORD>(blob.size()), 0, 0, &key));
  EXPECT_TRUE(CryptDestroyKey(key));
  using Available = int (*)(void*, const char*);
  auto available = reinterpret_cast<Available>(dlsym(RTLD_DEFAULT, "OSSL_PROVIDER_available"));
  ASSERT_NE(available, nullptr);
  EXPECT_EQ(available(nullptr, "legacy"), 0);
}

}  // namespace
