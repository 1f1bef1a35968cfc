#include "picture/bitmap_records.h"

#include <algorithm>

#include "page/emf_record.h"
#include "platform/emf_record_types.h"

namespace {

// Offsets of the fields read, by record type.
struct Layout {
  uint32_t fixedSize;
  uint32_t cxDest;
  uint32_t cyDest;
  uint32_t rop;
  uint32_t offBmi;  // then cbBmi, offBits, cbBits
  uint32_t xSrc;    // then ySrc
  uint32_t cxSrc;   // then cySrc; 0: none
};

constexpr uint32_t kXDest = 24;
constexpr uint32_t kYDest = 28;
constexpr Layout kBitBlt{100, 32, 36, 40, 84, 44, 0};
constexpr Layout kStretchBlt{108, 32, 36, 40, 84, 44, 100};
constexpr Layout kStretchDiBits{80, 72, 76, 68, 48, 32, 40};

int64_t Width(const DibHeader& h) { return h.width; }
int64_t Rows(const DibHeader& h) { return static_cast<int64_t>(h.rows()); }

}  // namespace

std::optional<PictureBitmapRecord> ReadPictureBitmap(const uint8_t* record, uint64_t size) {
  if (record == nullptr || size < 8) return std::nullopt;
  PictureBitmapRecord read;
  read.type = ReadChecked<uint32_t>(record, size, 0);
  Layout layout{};
  switch (read.type) {
    case emr::kBitBlt: layout = kBitBlt; break;
    case emr::kStretchBlt: layout = kStretchBlt; break;
    case emr::kStretchDiBits: layout = kStretchDiBits; break;
    default: return std::nullopt;
  }
  if (size < layout.fixedSize) return std::nullopt;
  read.x = ReadChecked<int32_t>(record, size, kXDest);
  read.y = ReadChecked<int32_t>(record, size, kYDest);
  read.cx = ReadChecked<int32_t>(record, size, layout.cxDest);
  read.cy = ReadChecked<int32_t>(record, size, layout.cyDest);
  read.rop = ReadChecked<uint32_t>(record, size, layout.rop);
  read.xSrc = ReadChecked<int32_t>(record, size, layout.xSrc);
  read.ySrc = ReadChecked<int32_t>(record, size, layout.xSrc + 4);
  if (layout.cxSrc != 0) {
    read.hasSource = true;
    read.cxSrc = ReadChecked<int32_t>(record, size, layout.cxSrc);
    read.cySrc = ReadChecked<int32_t>(record, size, layout.cxSrc + 4);
  }

  const uint64_t offBmi = ReadChecked<uint32_t>(record, size, layout.offBmi);
  const uint64_t cbBmi = ReadChecked<uint32_t>(record, size, layout.offBmi + 4);
  const uint64_t offBits = ReadChecked<uint32_t>(record, size, layout.offBmi + 8);
  const uint64_t cbBits = ReadChecked<uint32_t>(record, size, layout.offBmi + 12);
  if (offBmi + cbBmi > size || offBits + cbBits > size || cbBmi == 0) return read;
  const DibSource source{record + offBmi, static_cast<uint32_t>(cbBmi), record + offBits, cbBits};
  if (IsUsableDib(source)) read.bitmap = source;
  return read;
}

bool IsUsableMask(const DibSource& bitmap) {
  const std::optional<DibHeader> header = ReadDibHeader(bitmap);
  return header && IsUsableDib(bitmap) && (header->bitCount == 1 || header->bitCount == 4);
}

std::optional<BitmapPart> CopiedPart(const PictureBitmapRecord& record) {
  if (!record.bitmap) return std::nullopt;
  const DibHeader h = *ReadDibHeader(*record.bitmap);
  const int64_t width = Width(h);
  const int64_t rows = Rows(h);
  if (!record.hasSource) return BitmapPart{0, 0, width, rows};
  BitmapPart part{record.xSrc, record.ySrc, record.cxSrc, record.cySrc};
  if (part.cx == 0 || part.cy == 0) return std::nullopt;
  // Of a bottom-up bitmap the rectangle's bottom edge lies ySrc rows above
  // the last row; its top row is then counted from the top like the others.
  if (record.type == emr::kStretchDiBits && h.height > 0) part.y = rows - part.y - part.cy;
  // Some pixel of the bitmap must lie inside (the extents taken either way).
  const int64_t left = std::min(part.x, part.x + part.cx);
  const int64_t right = std::max(part.x, part.x + part.cx);
  const int64_t top = std::min(part.y, part.y + part.cy);
  const int64_t bottom = std::max(part.y, part.y + part.cy);
  if (right <= 0 || left >= width || bottom <= 0 || top >= rows) return std::nullopt;
  return part;
}

bool IsWholeBitmap(const PictureBitmapRecord& record, const BitmapPart& part) {
  if (!record.bitmap) return false;
  const DibHeader h = *ReadDibHeader(*record.bitmap);
  return part.x == 0 && part.y == 0 && part.cx == Width(h) && part.cy == Rows(h);
}
