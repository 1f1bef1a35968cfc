#include "host/emf_builder.h"

#include <limits>
#include <stdexcept>

#include "zq_pdf.h"

namespace zq::host {
namespace {

// Records that create a GDI object carry its handle-table index first; the
// header's nHandles must cover the highest one.
bool CreatesObject(uint32_t type) {
  switch (type) {
    case 38:   // EMR_CREATEPEN
    case 39:   // EMR_CREATEBRUSHINDIRECT
    case 49:   // EMR_CREATEPALETTE
    case 82:   // EMR_EXTCREATEFONTINDIRECTW
    case 93:   // EMR_CREATEMONOBRUSH
    case 94:   // EMR_CREATEDIBPATTERNBRUSHPT
    case 95:   // EMR_EXTCREATEPEN
    case 99:   // EMR_CREATECOLORSPACE
    case 122:  // EMR_CREATECOLORSPACEW
      return true;
    default:
      return false;
  }
}

void Rect(ByteWriter& w, const RECT& r) { w.I32(r.left).I32(r.top).I32(r.right).I32(r.bottom); }

uint32_t Size32(size_t size) {
  if (size > std::numeric_limits<uint32_t>::max()) throw std::length_error("metafile too large");
  return static_cast<uint32_t>(size);
}

}  // namespace

EmfBuilder& EmfBuilder::SetBounds(const RECT& deviceBounds) {
  bounds_ = deviceBounds;
  return *this;
}

EmfBuilder& EmfBuilder::SetFrame(const RECT& frame) {
  frame_ = frame;
  return *this;
}

EmfBuilder& EmfBuilder::SetDevice(SIZE pixels, SIZE millimetres) {
  devicePixels_ = pixels;
  deviceMillimetres_ = millimetres;
  return *this;
}

EmfBuilder& EmfBuilder::Record(uint32_t type, std::span<const uint8_t> body) {
  const size_t padded = (body.size() + 3) / 4 * 4;
  records_.U32(type).U32(Size32(8 + padded)).Append(body).PadTo(4);
  ++recordCount_;
  if (CreatesObject(type) && body.size() >= 4) {
    const uint32_t index = ReadU32(body, 0);
    if (index > highestHandle_) highestHandle_ = index;
  }
  if (type == emr::kEof) hasEof_ = true;
  return *this;
}

EmfBuilder& EmfBuilder::RawBytes(std::span<const uint8_t> bytes, uint32_t records) {
  records_.Append(bytes);
  recordCount_ += records;
  return *this;
}

EmfBuilder& EmfBuilder::GdiComment(std::span<const uint8_t> data) {
  ByteWriter body;
  body.U32(Size32(data.size())).Append(data);
  return Record(emr::kGdiComment, body.bytes());
}

EmfBuilder& EmfBuilder::Comment(uint32_t kind, std::span<const uint8_t> payload) {
  ByteWriter data;
  data.U32(ZQ_COMMENT_TAG).U32(kind).Append(payload);
  return GdiComment(data.bytes());
}

EmfBuilder& EmfBuilder::PageStart(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ByteWriter payload;
  payload.I32(left).I32(top).I32(right).I32(bottom);
  return Comment(ZQ_COMMENT_PAGE_START, payload.bytes());
}

EmfBuilder& EmfBuilder::PageStart(const RECT& page) {
  return PageStart(page.left, page.top, page.right, page.bottom);
}

EmfBuilder& EmfBuilder::PageEnd() { return Comment(ZQ_COMMENT_PAGE_END); }

EmfBuilder& EmfBuilder::SaveDc() { return Record(emr::kSaveDc); }

EmfBuilder& EmfBuilder::RestoreDc(int32_t relative) {
  ByteWriter body;
  body.I32(relative);
  return Record(emr::kRestoreDc, body.bytes());
}

EmfBuilder& EmfBuilder::SetTextColor(COLORREF colour) {
  ByteWriter body;
  body.U32(colour);
  return Record(emr::kSetTextColor, body.bytes());
}

EmfBuilder& EmfBuilder::SetBkMode(uint32_t mode) {
  ByteWriter body;
  body.U32(mode);
  return Record(emr::kSetBkMode, body.bytes());
}

EmfBuilder& EmfBuilder::Eof() {
  const Bytes eof = EofRecord();
  return Record(emr::kEof, std::span<const uint8_t>(eof).subspan(8));
}

Bytes EmfBuilder::Finish() const { return Build(!hasEof_); }

Bytes EmfBuilder::FinishWithoutEof() const { return Build(false); }

HENHMETAFILE EmfBuilder::ToHandle() const {
  const Bytes bits = Finish();
  return SetEnhMetaFileBits(Size32(bits.size()), bits.data());
}

Bytes EmfBuilder::Build(bool eof) const {
  const size_t total = kEmfHeaderSize + records_.size() + (eof ? kEmfEofSize : 0);
  const uint32_t records = 1 + recordCount_ + (eof ? 1 : 0);
  // Index 0 of the handle table is reserved, so the count is highest + 1.
  const uint32_t handles = highestHandle_ + 1;
  if (handles > 0xFFFF) throw std::length_error("too many metafile handles");

  ByteWriter w;
  w.U32(emr::kHeader).U32(kEmfHeaderSize);
  Rect(w, bounds_);
  Rect(w, frame_);
  w.U32(ENHMETA_SIGNATURE).U32(0x10000);
  w.U32(Size32(total)).U32(records).U16(static_cast<uint16_t>(handles)).U16(0);  // sReserved
  w.U32(0).U32(0);  // nDescription, offDescription: no description
  w.U32(0);         // nPalEntries
  w.I32(devicePixels_.cx).I32(devicePixels_.cy);
  w.I32(deviceMillimetres_.cx).I32(deviceMillimetres_.cy);
  w.U32(0).U32(0).U32(0);  // cbPixelFormat, offPixelFormat, bOpenGL
  w.I32(deviceMillimetres_.cx * 1000).I32(deviceMillimetres_.cy * 1000);  // szlMicrometers
  w.Append(records_.bytes());
  if (eof) w.Append(EofRecord());
  return w.Take();
}

Bytes EofRecord() {
  ByteWriter w;
  w.U32(emr::kEof).U32(kEmfEofSize).U32(0).U32(16).U32(kEmfEofSize);  // nPalEntries, offPalEntries, nSizeLast
  return w.Take();
}

}  // namespace zq::host
