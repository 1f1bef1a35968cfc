// Writes enhanced metafiles record by record, as the host's drawing would
// leave them: a header, drawing and state records, the private comments that
// mark pages and other structure, and the end-of-file record.
#pragma once

#include <cstdint>
#include <span>

#include "host/byte_writer.h"
#include "platform/metafile.h"

namespace zq::host {

// Record types the builder and its users name.
namespace emr {
constexpr uint32_t kHeader = 1;
constexpr uint32_t kEof = 14;
constexpr uint32_t kSetBkMode = 18;
constexpr uint32_t kSetTextColor = 24;
constexpr uint32_t kSaveDc = 33;
constexpr uint32_t kRestoreDc = 34;
constexpr uint32_t kGdiComment = 70;
}  // namespace emr

constexpr uint32_t kEmfHeaderSize = 108;
constexpr uint32_t kEmfEofSize = 20;

class EmfBuilder {
 public:
  EmfBuilder() = default;

  // Header fields; the defaults describe an A4 page on a 600-dpi device.
  EmfBuilder& SetBounds(const RECT& deviceBounds);  // rclBounds, inclusive device units
  EmfBuilder& SetFrame(const RECT& frame);          // rclFrame, 0.01 mm
  EmfBuilder& SetDevice(SIZE pixels, SIZE millimetres);

  // Any record: nSize is 8 plus the body padded to a multiple of 4.
  EmfBuilder& Record(uint32_t type, std::span<const uint8_t> body = {});
  // Bytes as given, for malformed input (a record whose nSize lies, a cut
  // record); `records` is what they add to the header's nRecords.
  EmfBuilder& RawBytes(std::span<const uint8_t> bytes, uint32_t records = 0);

  // An EMR_GDICOMMENT with any data (a foreign comment, a short one).
  EmfBuilder& GdiComment(std::span<const uint8_t> data);
  // A host comment: the tag, the kind, then the payload.
  EmfBuilder& Comment(uint32_t kind, std::span<const uint8_t> payload = {});
  // Page start with its rectangle in twips; an empty one means the
  // document's page size.
  EmfBuilder& PageStart(int32_t left, int32_t top, int32_t right, int32_t bottom);
  EmfBuilder& PageStart(const RECT& page);
  EmfBuilder& PageEnd();

  EmfBuilder& SaveDc();
  EmfBuilder& RestoreDc(int32_t relative = -1);
  EmfBuilder& SetTextColor(COLORREF colour);
  EmfBuilder& SetBkMode(uint32_t mode);
  // An explicit EMR_EOF; Finish() then adds none.
  EmfBuilder& Eof();

  // The metafile: the header with nBytes, nRecords and nHandles filled, the
  // records, and an EMR_EOF unless Eof() wrote one.
  Bytes Finish() const;
  // The same without the closing EMR_EOF, for truncated input.
  Bytes FinishWithoutEof() const;
  // SetEnhMetaFileBits of Finish(); the caller owns the handle (null when
  // the platform refuses the bits).
  HENHMETAFILE ToHandle() const;

  size_t recordBytes() const { return records_.size(); }

 private:
  Bytes Build(bool eof) const;

  RECT bounds_{0, 0, 4959, 7015};
  RECT frame_{0, 0, 21000, 29700};
  SIZE devicePixels_{4960, 7016};
  SIZE deviceMillimetres_{210, 297};
  ByteWriter records_;
  uint32_t recordCount_ = 0;  // without the header and the final EMR_EOF
  uint32_t highestHandle_ = 0;
  bool hasEof_ = false;
};

// The bytes of one EMR_EOF without palette entries.
Bytes EofRecord();

}  // namespace zq::host
