// Signing the finished file: the real byte ranges, the detached signature
// over them, more room in /Contents when it does not fit, and the signature
// written into its place.
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/pdf_exporter.h"
#include "security/unsigned_attribute.h"
#include "support/error.h"

namespace {

constexpr uint32_t kMaxGrowths = 10;
constexpr uint32_t kTimestampRoom = 4200;
constexpr uint32_t kPlainRoom = 20;
// The DER content of the time-stamp token attribute's identifier,
// 1.2.840.113549.1.9.16.2.14.
constexpr uint8_t kTimestampTokenOid[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x09, 0x10, 0x02, 0x0E};

}  // namespace

void PdfExporter::FinishSignature() {
  if (!(flags_ & ExporterFlags::kSign) && hostSignatures_.empty()) return;
  // The positions are file positions only while nothing has been flushed.
  if (flushed_ != 0) RaiseError(kErrorInternal);
  const bool incremental = incrementalSignature_ != 0;

  uint32_t rounds = 0;
  DWORD size = 0;
  while (true) {
    const uint64_t c = signatureContentsStart_;
    const uint64_t g = signatureContentsEnd_;
    const uint64_t end = HeldBytes();
    if (c == 0 || g <= c || end < g || end - g > 0x7FFFFFFF) RaiseError(kErrorInternal);
    // Byte ranges are 32-bit numbers in the signer's call and in readers.
    if (c - 1 > 0x7FFFFFFF) RaiseError(kErrorSigning);

    // 1. The byte ranges, in the placeholder's room.
    char line[96];
    const int length = std::snprintf(line, sizeof line, "/ByteRange [0 %llu %llu %llu]\n",
                                     static_cast<unsigned long long>(c - 1), static_cast<unsigned long long>(g),
                                     static_cast<unsigned long long>(end - g));
    const uint64_t room = signatureByteRangeEnd_ - signatureByteRangeStart_;
    if (length <= 0 || static_cast<uint64_t>(length) > room) RaiseError(kErrorInternal);
    std::memcpy(start_ + signatureByteRangeStart_, line, static_cast<size_t>(length));
    std::memset(start_ + signatureByteRangeStart_ + length, ' ', static_cast<size_t>(room - static_cast<uint64_t>(length)));

    // 2. The size of the signature over everything but /Contents.
    const BYTE* blocks[2] = {start_, start_ + g};
    DWORD sizes[2] = {static_cast<DWORD>(c - 1), static_cast<DWORD>(end - g)};
    size = 0;
    if (SignMessage(blocks, sizes, 2, nullptr, &size) != ERROR_SUCCESS || size == 0) RaiseError(kErrorSigning);
    ++rounds;
    signerState_.size = size;

    // 3. More room, and the ranges again.
    if (size > signatureReservation_) {
      if (rounds > kMaxGrowths) RaiseError(kErrorSigning);
      GrowSignatureReservation(incremental);
      continue;
    }

    // 4. The signature itself, made once for these byte ranges.
    uint8_t* bytes = signerState_.signature.Reserve(size, ByteBuffer::kZero);
    DWORD got = size;
    if (SignMessage(blocks, sizes, 2, bytes, &got) != ERROR_SUCCESS || got > size) RaiseError(kErrorSigning);
    signerState_.signatureLength = got;

    // 5-7. The time stamp over its signature value, when one is wanted.
    if (flags_ & ExporterFlags::kTimestampWanted) {
      const bool required = (flags_ & ExporterFlags::kTimestampRequired) != 0;
      std::vector<uint8_t> stamped;
      if (!PrepareTimeStampRequest()) {
        if (required) RaiseError(kErrorSigning);
      } else if (size_t index = timestamp_.nextServer; !SendTimeStampRequest(index)) {
        MissTimestamp(timestamp_.failure != 0 ? timestamp_.failure : uint32_t{ZQ_TSA_MALFORMED});
      } else if (!AppendUnsignedAttribute(bytes, got, kTimestampTokenOid, sizeof kTimestampTokenOid,
                                          timestamp_.reply.data(), timestamp_.replyLength, stamped)) {
        if (required) RaiseError(kErrorSigning);
      } else if (const uint64_t stampedSize = stamped.size(); stampedSize > signatureReservation_) {
        // Room for this token means new byte ranges, a new signature and a
        // new token, which must fit in turn: once. Tokens that keep growing
        // would otherwise make the server decide how often the file is
        // rebuilt and how long the export takes.
        if (timestamp_.grownForToken || rounds > kMaxGrowths) {
          MissTimestamp(ZQ_TSA_TOO_LARGE);
        } else {
          flags_ &= ~ExporterFlags::kTimestampPending;
          timestamp_.grownForToken = true;
          signerState_.size = static_cast<uint32_t>(stampedSize);
          GrowSignatureReservation(incremental);
          continue;
        }
      } else {
        // The token joins the signature as it was signed: no second
        // signing, whose value would no longer match the token's imprint.
        flags_ &= ~ExporterFlags::kTimestampPending;
        bytes = signerState_.signature.Reserve(stampedSize, ByteBuffer::kDiscard);
        std::memcpy(bytes, stamped.data(), stamped.size());
        got = static_cast<DWORD>(stampedSize);
        signerState_.signatureLength = got;
      }
    }

    // 8. Into the reserved digits; the rest keep their zeros.
    uint8_t* const saved = cursor_;
    cursor_ = start_ + c;
    WriteHex(bytes, got);
    cursor_ = saved;
    return;
  }
}

void PdfExporter::MissTimestamp(uint32_t cause) {
  timestamp_.missed = cause;
  if (flags_ & ExporterFlags::kTimestampRequired) RaiseError(kErrorTimestamp);
}

void PdfExporter::GrowSignatureReservation(bool incremental) {
  const uint32_t old = signatureReservation_;
  const uint32_t size = signerState_.size;
  if (old >= size) return;
  // Room for a token while none has been received; a token in hand is
  // already part of the measured size.
  const bool pendingTimestamp = (flags_ & ExporterFlags::kTimestampWanted) != 0 &&
                                (flags_ & ExporterFlags::kTimestampPending) != 0;
  const uint64_t wanted = uint64_t{size} + (pendingTimestamp ? kTimestampRoom : kPlainRoom);
  if (wanted > 0x7FFFFFFF) RaiseError(kErrorSigning);
  const uint32_t reservation = static_cast<uint32_t>(wanted);
  const uint64_t growth = 2 * uint64_t{reservation - old};

  // Everything from the ">" of /Contents on moves by the growth; the tail
  // is copied out first, so that the writer may move the buffer.
  const uint64_t c = signatureContentsStart_;
  const uint64_t g = signatureContentsEnd_;
  const std::vector<uint8_t> tail(start_ + g - 1, cursor_);
  cursor_ = start_ + c;
  WriteRepeated(2 * uint64_t{reservation}, '0');
  Write(tail.data(), tail.size());

  signatureContentsEnd_ += growth;
  signatureByteRangeStart_ += growth;
  signatureByteRangeEnd_ += growth;
  if (xrefPosition_ > c) xrefPosition_ += growth;
  if (bodyEnd_ > c) bodyEnd_ += growth;
  for (uint64_t& offset : offsets_)
    if (offset > c) offset += growth;
  signatureReservation_ = reservation;

  // The section after the signature, with the moved offsets.
  cursor_ = start_ + xrefPosition_;
  if (incremental)
    WriteIncrementalXref();
  else
    WriteXrefAndTrailer();
  bodyEnd_ = HeldBytes();
}
