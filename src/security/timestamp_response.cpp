// The check of a time-stamp answer against its request: granted, a
// signed-data token over a TSTInfo whose imprint and nonce are those sent.
// Every element is split by the system's decoder and every length is held
// against the bytes it lies in before anything is read.
#include <cstring>
#include <vector>

#include "core/pdf_exporter.h"
#include "platform/certificates.h"

namespace {

constexpr char kSignedData[] = "1.2.840.113549.1.7.2";
constexpr char kTstInfo[] = "1.2.840.113549.1.9.16.1.4";
constexpr char kSha1[] = "1.3.14.3.2.26";

struct Element {
  const uint8_t* bytes = nullptr;  // the whole element
  uint32_t length = 0;
  uint8_t tagByte = 0;
  uint32_t tag = 0;
  const uint8_t* content = nullptr;
  uint32_t contentLength = 0;
};

// One element's header, with a definite content that lies inside it.
bool ReadElement(const uint8_t* bytes, uint32_t length, Element& out) {
  uint32_t headerLength = 0, contentLength = 0;
  if (!PdfExporter::ReadDerHeader(bytes, length, out.tagByte, out.tag, headerLength, contentLength)) return false;
  if (out.tagByte == 0 || contentLength == 0xFFFFFFFFu) return false;
  if (uint64_t{headerLength} + contentLength > length) return false;
  out.bytes = bytes;
  out.length = length;
  out.content = bytes + headerLength;
  out.contentLength = contentLength;
  return true;
}

}  // namespace

// The elements of a SEQUENCE through the system's decoder (at least `least`).
bool PdfExporter::SplitDerSequence(const uint8_t* bytes, uint32_t length, uint32_t least,
                                   std::vector<DerSpan>& elements) {
  elements.clear();
  ByteBuffer decoded;
  uint32_t size = 0;
  if (!DecodeDerObject(X509_SEQUENCE_OF_ANY, bytes, length, decoded, size)) return false;
  if (size < sizeof(CRYPT_SEQUENCE_OF_ANY) || size > decoded.size()) return false;
  CRYPT_SEQUENCE_OF_ANY sequence;
  std::memcpy(&sequence, decoded.data(), sizeof sequence);
  if (sequence.cValue < least) return false;
  if (sequence.cValue != 0 && sequence.rgValue == nullptr) return false;
  // Every element must lie inside the input: the spans point into it, not
  // into the decoder's copy, which goes with this function.
  uint64_t at = 0;
  Element outer;
  if (!ReadElement(bytes, length, outer)) return false;
  at = static_cast<uint64_t>(outer.content - bytes);
  for (DWORD i = 0; i < sequence.cValue; ++i) {
    CRYPT_DER_BLOB blob;
    std::memcpy(&blob, reinterpret_cast<const uint8_t*>(sequence.rgValue) + i * sizeof blob, sizeof blob);
    if (blob.cbData == 0 || at + blob.cbData > uint64_t{length}) return false;
    elements.push_back({bytes + at, blob.cbData});
    at += blob.cbData;
  }
  return at == uint64_t{outer.contentLength} + static_cast<uint64_t>(outer.content - bytes);
}

bool PdfExporter::CheckTimeStampResponse() {
  const uint8_t* answer = timestamp_.reply.data();
  const uint32_t answerLength = timestamp_.replyLength;
  if (answer == nullptr || answerLength == 0 || answerLength > timestamp_.reply.size()) return false;
  const uint8_t* const request = timestamp_.request;
  // Refused for its shape unless a check below names another cause.
  timestamp_.failure = ZQ_TSA_MALFORMED;

  // 1-2. TimeStampResp: PKIStatusInfo with status 0 (granted) only. The
  // status is read before the token is looked for, since a refusal comes
  // without one.
  std::vector<DerSpan> response, status;
  if (!SplitDerSequence(answer, answerLength, 1, response)) return false;
  if (!SplitDerSequence(response[0].bytes, response[0].length, 1, status)) return false;
  int32_t value = -1;
  if (!DecodeDerInteger(status[0].bytes, status[0].length, value)) return false;
  if (value != 0) {
    timestamp_.failure = ZQ_TSA_REJECTED | (value < 0 || value > 0xFFFF ? 0xFFFFu : static_cast<uint32_t>(value));
    return false;
  }
  if (response.size() < 2) return false;

  // 3. The token: a ContentInfo of signed data.
  const DerSpan token = response[1];
  std::vector<DerSpan> contentInfo;
  if (!SplitDerSequence(token.bytes, token.length, 2, contentInfo)) return false;
  if (!DerOidEquals(contentInfo[0].bytes, contentInfo[0].length, kSignedData, sizeof kSignedData)) return false;

  // 4. [0] around SignedData, whose version is an INTEGER.
  Element wrapper;
  if (!ReadElement(contentInfo[1].bytes, contentInfo[1].length, wrapper) || wrapper.tag != 0) return false;
  std::vector<DerSpan> signedData;
  if (!SplitDerSequence(wrapper.content, wrapper.contentLength, 4, signedData)) return false;
  if (!DecodeDerInteger(signedData[0].bytes, signedData[0].length, value)) return false;

  // 5. EncapsulatedContentInfo: TSTInfo in an OCTET STRING inside [0].
  std::vector<DerSpan> encapsulated;
  if (!SplitDerSequence(signedData[2].bytes, signedData[2].length, 2, encapsulated)) return false;
  if (!DerOidEquals(encapsulated[0].bytes, encapsulated[0].length, kTstInfo, sizeof kTstInfo)) return false;
  Element explicitContent, octets;
  if (!ReadElement(encapsulated[1].bytes, encapsulated[1].length, explicitContent) || explicitContent.tag != 0)
    return false;
  if (!ReadElement(explicitContent.content, explicitContent.contentLength, octets) || octets.tag != 4) return false;
  std::vector<DerSpan> tstInfo;
  if (!SplitDerSequence(octets.content, octets.contentLength, 6, tstInfo)) return false;

  // 6. version >= 1, a policy, the imprint sent, a serial number, a time.
  if (!DecodeDerInteger(tstInfo[0].bytes, tstInfo[0].length, value) || value < 1) return false;
  if (!DerOidEquals(tstInfo[1].bytes, tstInfo[1].length, nullptr, 0)) return false;
  std::vector<DerSpan> imprint, algorithm;
  if (!SplitDerSequence(tstInfo[2].bytes, tstInfo[2].length, 2, imprint)) return false;
  if (!SplitDerSequence(imprint[0].bytes, imprint[0].length, 1, algorithm)) return false;
  if (!DerOidEquals(algorithm[0].bytes, algorithm[0].length, kSha1, sizeof kSha1)) return false;
  Element hashed;
  if (!ReadElement(imprint[1].bytes, imprint[1].length, hashed) || hashed.tag != 4 ||
      hashed.contentLength != TimestampState::kImprintSize)
    return false;
  if (std::memcmp(hashed.content, request + TimestampState::kImprintOffset, TimestampState::kImprintSize) != 0) {
    timestamp_.failure = ZQ_TSA_WRONG_IMPRINT;
    return false;
  }
  Element serial, time;
  if (!ReadElement(tstInfo[3].bytes, tstInfo[3].length, serial) || serial.tag != 2) return false;
  if (!ReadElement(tstInfo[4].bytes, tstInfo[4].length, time) || time.tag != 24 || time.contentLength == 0)
    return false;

  // 7. The nonce sent: the first INTEGER after the time (accuracy and
  // ordering may come before it).
  bool nonceFound = false;
  for (size_t i = 5; i < tstInfo.size() && i <= 7 && !nonceFound; ++i) {
    Element nonce;
    if (!ReadElement(tstInfo[i].bytes, tstInfo[i].length, nonce)) return false;
    if (nonce.tag != 2) continue;
    if (nonce.contentLength != TimestampState::kNonceSize ||
        std::memcmp(nonce.content, request + TimestampState::kNonceOffset, TimestampState::kNonceSize) != 0) {
      timestamp_.failure = ZQ_TSA_WRONG_NONCE;
      return false;
    }
    nonceFound = true;
  }
  if (!nonceFound) {
    timestamp_.failure = ZQ_TSA_WRONG_NONCE;
    return false;
  }

  // The token alone takes the answer's place.
  const std::vector<uint8_t> kept(token.bytes, token.bytes + token.length);
  uint8_t* bytes = timestamp_.reply.Reserve(kept.size(), ByteBuffer::kDiscard);
  std::memcpy(bytes, kept.data(), kept.size());
  timestamp_.replyLength = static_cast<uint32_t>(kept.size());
  timestamp_.failure = 0;
  return true;
}
