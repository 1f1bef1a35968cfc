// DER decoding of the structure types callers read: integers and
// sequences split into their elements.
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/certificates.h"
#include "platform/kernel.h"

namespace {

struct Element {
  BYTE tag = 0;
  size_t headerLength = 0;
  size_t contentLength = 0;
};

// Reads one element header with a definite length that lies inside the
// input; the error value on failure.
DWORD ReadElement(const BYTE* bytes, size_t size, Element& out) {
  if (size < 2) return CRYPT_E_ASN1_EOD;
  size_t at = 0;
  out.tag = bytes[at++];
  if ((out.tag & 0x1F) == 0x1F) {
    // High tag number: base-128 bytes up to the one without the top bit.
    size_t n = 0;
    while (true) {
      if (at >= size) return CRYPT_E_ASN1_EOD;
      const BYTE b = bytes[at++];
      if (++n > 4) return CRYPT_E_ASN1_BADTAG;
      if ((b & 0x80) == 0) break;
    }
  }
  if (at >= size) return CRYPT_E_ASN1_EOD;
  const BYTE first = bytes[at++];
  uint64_t length = first;
  if (first == 0x80) return CRYPT_E_ASN1_CORRUPT;  // indefinite: not DER
  if (first > 0x80) {
    const size_t n = first & 0x7F;
    if (n > 4) return CRYPT_E_ASN1_LARGE;
    if (n > size - at) return CRYPT_E_ASN1_EOD;
    length = 0;
    for (size_t i = 0; i < n; ++i) length = (length << 8) | bytes[at++];
  }
  if (length > size - at) return CRYPT_E_ASN1_EOD;
  out.headerLength = at;
  out.contentLength = static_cast<size_t>(length);
  return ERROR_SUCCESS;
}

// Hands the decoded bytes over under the usual size protocol.
BOOL Deliver(const std::vector<BYTE>& result, void* structInfo, DWORD* structInfoSize,
             void (*fix)(BYTE* out) = nullptr) {
  const DWORD needed = static_cast<DWORD>(result.size());
  if (structInfo == nullptr) {
    *structInfoSize = needed;
    return TRUE;
  }
  if (*structInfoSize < needed) {
    *structInfoSize = needed;
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::memcpy(structInfo, result.data(), result.size());
  if (fix != nullptr) fix(static_cast<BYTE*>(structInfo));
  *structInfoSize = needed;
  return TRUE;
}

DWORD DecodeInteger(const BYTE* bytes, size_t size, std::vector<BYTE>& out) {
  Element e;
  if (const DWORD error = ReadElement(bytes, size, e); error != ERROR_SUCCESS) return error;
  if (e.tag != 0x02) return CRYPT_E_ASN1_BADTAG;
  if (e.headerLength + e.contentLength != size || e.contentLength == 0) return CRYPT_E_ASN1_CORRUPT;
  const BYTE* content = bytes + e.headerLength;
  if (e.contentLength > 4) return CRYPT_E_ASN1_LARGE;
  // Two's complement, big-endian, sign-extended to 32 bits.
  uint32_t value = (content[0] & 0x80) ? 0xFFFFFFFFu : 0u;
  for (size_t i = 0; i < e.contentLength; ++i) value = (value << 8) | content[i];
  const int32_t signedValue = static_cast<int32_t>(value);
  out.resize(sizeof signedValue);
  std::memcpy(out.data(), &signedValue, sizeof signedValue);
  return ERROR_SUCCESS;
}

// Layout of a decoded sequence: the header, the blob array, then the
// copied element bytes. Pointers are set once the caller's buffer is known.
constexpr size_t kSequenceHeader = (sizeof(CRYPT_SEQUENCE_OF_ANY) + alignof(CRYPT_DER_BLOB) - 1) /
                                   alignof(CRYPT_DER_BLOB) * alignof(CRYPT_DER_BLOB);

void FixSequencePointers(BYTE* out) {
  CRYPT_SEQUENCE_OF_ANY sequence;
  std::memcpy(&sequence, out, sizeof sequence);
  BYTE* const blobs = out + kSequenceHeader;
  BYTE* data = blobs + sizeof(CRYPT_DER_BLOB) * sequence.cValue;
  // The caller's buffer may be unaligned: the blobs are copied, not cast.
  for (DWORD i = 0; i < sequence.cValue; ++i) {
    CRYPT_DER_BLOB blob;
    std::memcpy(&blob, blobs + i * sizeof blob, sizeof blob);
    blob.pbData = data;
    data += blob.cbData;
    std::memcpy(blobs + i * sizeof blob, &blob, sizeof blob);
  }
  sequence.rgValue = sequence.cValue != 0 ? reinterpret_cast<CRYPT_DER_BLOB*>(blobs) : nullptr;
  std::memcpy(out, &sequence, sizeof sequence);
}

DWORD DecodeSequence(const BYTE* bytes, size_t size, std::vector<BYTE>& out) {
  Element outer;
  if (const DWORD error = ReadElement(bytes, size, outer); error != ERROR_SUCCESS) return error;
  if (outer.tag != 0x30) return CRYPT_E_ASN1_BADTAG;
  if (outer.headerLength + outer.contentLength != size) return CRYPT_E_ASN1_CORRUPT;

  std::vector<size_t> lengths;
  const BYTE* at = bytes + outer.headerLength;
  size_t left = outer.contentLength;
  while (left != 0) {
    Element e;
    if (const DWORD error = ReadElement(at, left, e); error != ERROR_SUCCESS) return error;
    const size_t whole = e.headerLength + e.contentLength;
    lengths.push_back(whole);
    at += whole;
    left -= whole;
  }
  const size_t total = kSequenceHeader + sizeof(CRYPT_DER_BLOB) * lengths.size() + outer.contentLength;
  if (total > 0xFFFFFFFFu) return CRYPT_E_ASN1_LARGE;
  out.assign(total, 0);
  CRYPT_SEQUENCE_OF_ANY sequence{static_cast<DWORD>(lengths.size()), nullptr};
  std::memcpy(out.data(), &sequence, sizeof sequence);
  for (size_t i = 0; i < lengths.size(); ++i) {
    CRYPT_DER_BLOB blob{static_cast<DWORD>(lengths[i]), nullptr};
    std::memcpy(out.data() + kSequenceHeader + i * sizeof blob, &blob, sizeof blob);
  }
  std::memcpy(out.data() + kSequenceHeader + sizeof(CRYPT_DER_BLOB) * lengths.size(), bytes + outer.headerLength,
              outer.contentLength);
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" BOOL CryptDecodeObject(DWORD encodingType, const char* structType, const BYTE* encoded,
                                  DWORD encodedSize, DWORD flags, void* structInfo, DWORD* structInfoSize) {
  if (structInfoSize == nullptr || (encoded == nullptr && encodedSize != 0) ||
      (encodingType & X509_ASN_ENCODING) == 0 || flags != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<BYTE> result;
  DWORD error;
  if (structType == X509_INTEGER) {
    error = DecodeInteger(encoded, encodedSize, result);
  } else if (structType == X509_SEQUENCE_OF_ANY) {
    error = DecodeSequence(encoded, encodedSize, result);
    if (error == ERROR_SUCCESS) return Deliver(result, structInfo, structInfoSize, FixSequencePointers);
  } else {
    error = ERROR_FILE_NOT_FOUND;
  }
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  return Deliver(result, structInfo, structInfoSize);
}
