// RC4 for the security handler: through the cryptographic provider, or the
// filter's own when no provider can be used. Both give the same bytes.
#include <algorithm>
#include <cstring>

#include "core/pdf_exporter.h"
#include "support/error.h"
#include "support/host_memory.h"

namespace {

// A PLAINTEXTKEYBLOB: the blob header, the key length and the key.
constexpr size_t kBlobHeaderBytes = sizeof(BLOBHEADER);
constexpr size_t kBlobKeyAt = kBlobHeaderBytes + sizeof(DWORD);

// CryptEncrypt takes 32-bit lengths; longer data goes in pieces of this size.
constexpr size_t kMaxPiece = size_t{1} << 30;

}  // namespace

void PdfExporter::SetRc4Key(const uint8_t* key, size_t length) {
  if (flags_ & ExporterFlags::kOwnRc4) {
    Rc4::SetKey(security_.rc4, key, length);
    return;
  }
  // One key per object: a key still open means an object was not finished.
  if (security_.key != 0 || length == 0 || length > StandardSecurity::kKeyBytes) RaiseError(kErrorInternal);
  uint8_t blob[kBlobKeyAt + StandardSecurity::kKeyBytes];
  const BLOBHEADER header{PLAINTEXTKEYBLOB, CUR_BLOB_VERSION, 0, CALG_RC4};
  const auto keyLength = static_cast<DWORD>(length);
  std::memcpy(blob, &header, kBlobHeaderBytes);
  std::memcpy(blob + kBlobHeaderBytes, &keyLength, sizeof keyLength);
  std::memcpy(blob + kBlobKeyAt, key, length);
  HCRYPTKEY imported = 0;
  const BOOL ok = systemApi_.CryptImportKey(security_.provider, blob, static_cast<DWORD>(kBlobKeyAt + length), 0,
                                            CRYPT_NO_SALT, &imported);
  SecureZero(blob, sizeof blob);
  if (!ok || imported == 0) RaiseError(kErrorInternal);
  security_.key = imported;
}

void PdfExporter::Rc4Encrypt(uint8_t* bytes, size_t n, bool final) {
  if (flags_ & ExporterFlags::kOwnRc4) {
    Rc4::Crypt(security_.rc4, bytes, n);
    // The key schedule is not left behind once the object is done.
    if (final) Rc4::SetKey(security_.rc4, nullptr, 0);
    return;
  }
  if (security_.key == 0) RaiseError(kErrorInternal);
  size_t done = 0;
  do {
    const size_t piece = std::min(n - done, kMaxPiece);
    const bool last = done + piece == n;
    DWORD length = static_cast<DWORD>(piece);
    if (!systemApi_.CryptEncrypt(security_.key, 0, last && final, 0, bytes + done, &length, length) ||
        length != piece) {
      DestroyRc4Key();
      RaiseError(kErrorInternal);
    }
    done += piece;
  } while (done < n);
  if (final) DestroyRc4Key();
}

void PdfExporter::DestroyRc4Key() {
  if (security_.key == 0) return;
  systemApi_.CryptDestroyKey(security_.key);
  security_.key = 0;
}
