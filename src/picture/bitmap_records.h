// The bitmap records a picture draws (EMR_BITBLT, EMR_STRETCHBLT and
// EMR_STRETCHDIBITS): where they land, their raster operation, and their
// bitmap once its header, colour table and rows were all found inside the
// record.
#pragma once

#include <cstdint>
#include <optional>

#include "page/bitmap_header.h"
#include "platform/emf_record_types.h"

// The part of a bitmap a record copies, in pixels from its top-left corner;
// the extents may be negative (a mirrored copy).
struct BitmapPart {
  int64_t x = 0;
  int64_t y = 0;
  int64_t cx = 0;
  int64_t cy = 0;
};

struct PictureBitmapRecord {
  uint32_t type = 0;
  int32_t x = 0;  // destination, twips
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  uint32_t rop = 0;
  // The source rectangle as the record holds it (xSrc, ySrc, cxSrc, cySrc);
  // EMR_BITBLT has none of its own and copies its whole bitmap.
  bool hasSource = false;
  int32_t xSrc = 0;
  int32_t ySrc = 0;
  int32_t cxSrc = 0;
  int32_t cySrc = 0;
  // The bitmap, when the record carries one that the converters take
  // (IsUsableDib): the fields of a bitmap outside the record are never read.
  std::optional<DibSource> bitmap;
};

// The fields of a bitmap record of `size` bytes (its own size field, checked
// by the record walk); empty for another type or a record shorter than its
// fixed part.
std::optional<PictureBitmapRecord> ReadPictureBitmap(const uint8_t* record, uint64_t size);

// The part of its usable bitmap the record copies. EMR_STRETCHDIBITS
// counts ySrc from the bottom row of a bottom-up bitmap (the origin of such
// a bitmap is its lower-left corner); EMR_STRETCHBLT copies from a context,
// whose rows run downwards. Empty when the part holds no pixel of the
// bitmap: a zero extent, or a rectangle wholly outside it.
std::optional<BitmapPart> CopiedPart(const PictureBitmapRecord& record);
// The part is the whole bitmap, as it stands.
bool IsWholeBitmap(const PictureBitmapRecord& record, const BitmapPart& part);

// A bitmap usable as a soft mask: a usable bitmap of 1 or 4 bits.
bool IsUsableMask(const DibSource& bitmap);
