#include "host/record_limits.h"

#include <algorithm>
#include <cstdlib>

#include "host/byte_writer.h"
#include "platform/emf_record_types.h"
#include "zq_pdf.h"

namespace zq::host {
namespace {

constexpr size_t kCommentData = 12;  // type, nSize, cbData

// The host-comment kind of an EMR_GDICOMMENT record, 0 for another comment.
uint32_t HostCommentKind(std::span<const uint8_t> record) {
  if (record.size() < kCommentData + 8) return 0;
  const uint64_t dataSize = ReadU32(record, 8);
  if (dataSize < 8 || kCommentData + dataSize > record.size()) return 0;
  return ReadU32(record, kCommentData) == ZQ_COMMENT_TAG ? ReadU32(record, kCommentData + 4) : 0;
}

// Where a shape record keeps its point count, 0 for other records.
size_t PointCountAt(uint32_t type) {
  switch (type) {
    case emr::kPolyBezier: case emr::kPolygon: case emr::kPolyline: case emr::kPolyBezierTo:
    case emr::kPolylineTo: case emr::kPolyDraw: case emr::kPolyBezier16: case emr::kPolygon16:
    case emr::kPolyline16: case emr::kPolyBezierTo16: case emr::kPolylineTo16: case emr::kPolyDraw16:
      return 24;  // after rclBounds
    case emr::kPolyPolyline: case emr::kPolyPolygon: case emr::kPolyPolyline16: case emr::kPolyPolygon16:
      return 28;  // after rclBounds and nPolys
    default:
      return 0;
  }
}

// Where a bitmap record keeps offBmiSrc, 0 for other records.
size_t BitmapInfoAt(uint32_t type) {
  switch (type) {
    case emr::kBitBlt: case emr::kStretchBlt: return 84;
    case emr::kStretchDiBits: return 48;
    default: return 0;
  }
}

// The pixels of the record's bitmap header, 0 when it has none.
uint64_t BitmapPixels(std::span<const uint8_t> record, size_t infoAt) {
  if (record.size() < infoAt + 8) return 0;
  const uint64_t offset = ReadU32(record, infoAt);
  const uint64_t size = ReadU32(record, infoAt + 4);
  if (size < 12 || offset + 12 > record.size()) return 0;
  const int64_t width = ReadI32(record, static_cast<size_t>(offset) + 4);
  const int64_t height = ReadI32(record, static_cast<size_t>(offset) + 8);
  if (width < 1) return 0;  // not a bitmap the filter would draw at all
  return static_cast<uint64_t>(width) * static_cast<uint64_t>(std::llabs(height));
}

}  // namespace

std::vector<RecordOverLimit> FindRecordsOverLimits(std::span<const uint8_t> bits, const MetafileScan& scan) {
  std::vector<RecordOverLimit> found;
  bool inPicture = !scan.hostComments;
  size_t at = scan.headerSize;
  const size_t end = std::min(scan.recordsEnd, bits.size());
  while (at + 8 <= end) {
    const uint32_t type = ReadU32(bits, at);
    const uint64_t size = ReadU32(bits, at + 4);
    if (size < 8 || size > end - at) break;  // the scan refuses such files
    const auto record = bits.subspan(at, static_cast<size_t>(size));
    if (type == emr::kGdiComment && scan.hostComments) {
      const uint32_t kind = HostCommentKind(record);
      if (kind == ZQ_COMMENT_PICTURE_START) inPicture = true;
      if (kind == ZQ_COMMENT_PICTURE_END) inPicture = false;
    }
    if (const size_t countAt = PointCountAt(type); inPicture && countAt != 0 && record.size() >= countAt + 4) {
      const uint64_t points = ReadU32(record, countAt);
      if (points > kMaxPicturePoints) found.push_back({at, type, points, false});
    }
    // A page draws no EMR_BITBLT bitmap at all; a picture does.
    if (const size_t infoAt = BitmapInfoAt(type); infoAt != 0 && (inPicture || type != emr::kBitBlt)) {
      const uint64_t pixels = BitmapPixels(record, infoAt);
      if (pixels > kMaxBitmapPixels) found.push_back({at, type, pixels, true});
    }
    at += static_cast<size_t>(size);
  }
  return found;
}

const char* RecordTypeName(uint32_t type) {
  switch (type) {
    case emr::kPolyBezier: return "EMR_POLYBEZIER";
    case emr::kPolygon: return "EMR_POLYGON";
    case emr::kPolyline: return "EMR_POLYLINE";
    case emr::kPolyBezierTo: return "EMR_POLYBEZIERTO";
    case emr::kPolylineTo: return "EMR_POLYLINETO";
    case emr::kPolyPolyline: return "EMR_POLYPOLYLINE";
    case emr::kPolyPolygon: return "EMR_POLYPOLYGON";
    case emr::kPolyDraw: return "EMR_POLYDRAW";
    case emr::kPolyBezier16: return "EMR_POLYBEZIER16";
    case emr::kPolygon16: return "EMR_POLYGON16";
    case emr::kPolyline16: return "EMR_POLYLINE16";
    case emr::kPolyBezierTo16: return "EMR_POLYBEZIERTO16";
    case emr::kPolylineTo16: return "EMR_POLYLINETO16";
    case emr::kPolyPolyline16: return "EMR_POLYPOLYLINE16";
    case emr::kPolyPolygon16: return "EMR_POLYPOLYGON16";
    case emr::kPolyDraw16: return "EMR_POLYDRAW16";
    case emr::kBitBlt: return "EMR_BITBLT";
    case emr::kStretchBlt: return "EMR_STRETCHBLT";
    case emr::kStretchDiBits: return "EMR_STRETCHDIBITS";
    default: return "a record";
  }
}

}  // namespace zq::host
