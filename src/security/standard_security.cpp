// The standard security handler: the O and U values and the file key from
// the passwords, the permissions, the per-object keys, and the release of
// everything at the end of the export.
#include "security/standard_security.h"

#include <algorithm>
#include <cstring>

#include "core/pdf_exporter.h"
#include "security/password_padding.h"
#include "security/wipe_guard.h"
#include "support/digest.h"
#include "support/error.h"
#include "support/host_memory.h"

namespace {

// Host permission bits that make the owner password unused.
constexpr uint32_t kOwnerPasswordUnused = 0x400 | 0x800;
constexpr uint32_t kAllHostPermissions = 0xFF;

// Host bit → P bits.
constexpr uint32_t kPermissionMap[8][2] = {
    {0x01, 0x20},  {0x02, 0x100}, {0x04, 0x200}, {0x08, 0x400},
    {0x10, 0x10},  {0x20, 0x08},  {0x40, 0x804}, {0x80, 0x04},
};

// MD5 rounds that strengthen the owner key and the file key.
constexpr int kKeyRounds = 50;
// RC4 passes over O and U after the first, each with the key XORed with
// the pass number.
constexpr uint8_t kExtraPasses = 19;

constexpr size_t kIdentifierBytes = 16;
constexpr size_t kKeyBytes = StandardSecurity::kKeyBytes;

void StrengthenKey(DigestContext& md5, uint8_t digest[16]) {
  for (int round = 0; round < kKeyRounds; ++round) md5.Compute(digest, digest, kKeyBytes);
}

}  // namespace

void StandardSecurity::Wipe() {
  SecureZero(ownerValue, sizeof ownerValue);
  SecureZero(userValue, sizeof userValue);
  SecureZero(keyBuffer, sizeof keyBuffer);
  Rc4::SetKey(rc4, nullptr, 0);
  piecesOpen = false;
}

int32_t PermissionsFromHostBits(uint32_t hostBits) {
  uint32_t p = static_cast<uint32_t>(StandardSecurity::kInitialPermissions);
  for (const auto& [host, pdf] : kPermissionMap) {
    if (hostBits & host) p |= pdf;
  }
  return static_cast<int32_t>(p);
}

void PdfExporter::SetupEncryption() {
  if (!settings_) return;
  const uint32_t hostPermissions = settings_->Permissions();

  // 1. Passwords, padded.
  uint8_t owner[kPaddedPasswordBytes];
  uint8_t user[kPaddedPasswordBytes];
  WipeGuard ownerGuard(owner, sizeof owner);
  WipeGuard userGuard(user, sizeof user);
  bool hasOwner = false;
  if (!(hostPermissions & kOwnerPasswordUnused))
    hasOwner = PadPassword(settings_->OwnerPassword(), owner);
  const bool hasUser = PadPassword(settings_->UserPassword(), user);
  if (!hasOwner && !hasUser) return;

  // 2. From here on every string and stream is encrypted.
  flags_ |= ExporterFlags::kEncrypt | ExporterFlags::kNamedInternalLinks;

  // 3. RC4 through a provider when one works, else the own RC4.
  AcquireRc4Provider();

  // 4. Permissions: without an owner password nothing could be withheld.
  security_.permissions = PermissionsFromHostBits(hasOwner ? hostPermissions : kAllHostPermissions);

  DigestContext md5;
  uint8_t digest[16];
  uint8_t key[kKeyBytes];
  WipeGuard digestGuard(digest, sizeof digest);
  WipeGuard keyGuard(key, sizeof key);

  // 5. O: the padded user password under the owner key, twenty times.
  md5.Compute(digest, hasOwner ? owner : user, kPaddedPasswordBytes);
  StrengthenKey(md5, digest);
  uint8_t* o = security_.ownerValue;
  std::memcpy(o, user, kPaddedPasswordBytes);
  for (uint8_t pass = 0; pass <= kExtraPasses; ++pass) {
    for (size_t i = 0; i < kKeyBytes; ++i) key[i] = static_cast<uint8_t>(digest[i] ^ pass);
    SetRc4Key(key, kKeyBytes);
    Rc4Encrypt(o, kPaddedPasswordBytes, true);
  }

  // 6. The file key.
  const auto p = static_cast<uint32_t>(security_.permissions);
  const uint8_t pBytes[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                             static_cast<uint8_t>(p >> 24)};
  md5.Reset();
  md5.Update(user, kPaddedPasswordBytes);
  md5.Update(o, kPaddedPasswordBytes);
  md5.Update(pBytes, sizeof pBytes);
  md5.Update(documentId_, kIdentifierBytes);
  md5.Final(digest);
  StrengthenKey(md5, digest);
  std::memcpy(security_.keyBuffer, digest, kKeyBytes);

  // 7. U: the digest of the padding and the identifier under the file key,
  // twenty times, then 16 bytes of arbitrary padding: the digest of O and
  // the random bytes that follow it in the scratch.
  uint8_t* u = security_.userValue;
  md5.Reset();
  md5.Update(kPasswordPadding, kPaddedPasswordBytes);
  md5.Update(documentId_, kIdentifierBytes);
  md5.Final(u);
  for (uint8_t pass = 0; pass <= kExtraPasses; ++pass) {
    for (size_t i = 0; i < kKeyBytes; ++i) key[i] = static_cast<uint8_t>(security_.keyBuffer[i] ^ pass);
    SetRc4Key(key, kKeyBytes);
    Rc4Encrypt(u, kKeyBytes, true);
  }
  auto* scratch = reinterpret_cast<uint8_t*>(printfScratch_);
  std::memcpy(scratch, o, kPaddedPasswordBytes);
  md5.Compute(u + kKeyBytes, scratch, 2 * kPaddedPasswordBytes);
}

void PdfExporter::AcquireRc4Provider() {
  // A missing entry answers without touching the last error.
  SetLastError(ERROR_SUCCESS);
  HCRYPTPROV provider = 0;
  const char* container = secondDigestHex_.c_str();
  if (!systemApi_.CryptAcquireContextA(&provider, container, MS_DEF_PROV_A, PROV_RSA_FULL, 0)) {
    provider = 0;
    if (GetLastError() == NTE_BAD_KEYSET &&
        !systemApi_.CryptAcquireContextA(&provider, container, MS_ENHANCED_PROV_A, PROV_RSA_FULL, CRYPT_NEWKEYSET))
      provider = 0;
  }
  if (provider == 0) {
    flags_ |= ExporterFlags::kOwnRc4;
    return;
  }
  security_.provider = provider;
  // The bytes only pad U: a failure leaves the scratch as it is.
  systemApi_.CryptGenRandom(provider, kPrintfScratchSize, reinterpret_cast<BYTE*>(printfScratch_));

  // A provider that cannot take an RC4 key is no use: test one.
  static constexpr uint8_t kTestKey[kKeyBytes] = {};
  try {
    SetRc4Key(kTestKey, sizeof kTestKey);
  } catch (const vk::exception&) {
    DestroyRc4Key();
    systemApi_.CryptReleaseContext(security_.provider, 0);
    security_.provider = 0;
    flags_ |= ExporterFlags::kOwnRc4;
  }
  DestroyRc4Key();
}

void PdfExporter::SetObjectKey(uint32_t object) {
  // A stream encrypted in pieces holds the key until its last piece.
  if (security_.piecesOpen) RaiseError(kErrorInternal);
  // The object number, least significant byte first, and generation 0.
  uint8_t* suffix = security_.keyBuffer + kKeyBytes;
  suffix[0] = static_cast<uint8_t>(object);
  suffix[1] = static_cast<uint8_t>(object >> 8);
  suffix[2] = static_cast<uint8_t>(object >> 16);
  suffix[3] = 0;
  suffix[4] = 0;
  uint8_t objectKey[16];
  WipeGuard objectKeyGuard(objectKey, sizeof objectKey);
  Md5(objectKey, security_.keyBuffer, sizeof security_.keyBuffer);
  SetRc4Key(objectKey, security_.objectKeyLength);
}

void PdfExporter::EncryptObjectData(uint32_t object, uint8_t* bytes, size_t n) {
  SetObjectKey(object);
  Rc4Encrypt(bytes, n, true);
}

void PdfExporter::WriteEncrypted(const uint8_t* bytes, size_t n) {
  // A whole stream is a stream of one piece.
  BeginEncryptedPieces(currentObject_);
  WriteEncryptedPiece(bytes, n, true);
}

void PdfExporter::BeginEncryptedPieces(uint32_t object) {
  SetObjectKey(object);
  security_.piecesOpen = true;
}

void PdfExporter::WriteEncryptedPiece(const uint8_t* bytes, size_t n, bool last) {
  if (!security_.piecesOpen) RaiseError(kErrorInternal);
  // The bytes may be the host's (an attachment, say): they are encrypted
  // from a copy, a piece at a time, never where they lie.
  uint8_t piece[16384];
  WipeGuard pieceGuard(piece, sizeof piece);
  size_t done = 0;
  do {
    const size_t length = std::min(n - done, sizeof piece);
    if (length != 0) std::memcpy(piece, bytes + done, length);
    done += length;
    Rc4Encrypt(piece, length, last && done == n);
    Write(piece, length);
  } while (done < n);
  if (last) security_.piecesOpen = false;
}

void PdfExporter::ReleaseSecurity() {
  DestroyRc4Key();
  if (security_.provider != 0) systemApi_.CryptReleaseContext(security_.provider, 0);
  security_.provider = 0;
  security_.Wipe();
  ReleaseSignatureResources();
}
