#include "host/record_limits.h"

#include <cstdlib>

#include "host/byte_writer.h"
#include "platform/emf_record_types.h"
#include "zq_pdf.h"

namespace zq::host {
namespace {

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
  for (const MetafileRecord& r : MetafileRecords(bits, scan)) {
    if (const auto comment = HostCommentData(r); !comment.empty()) {
      const uint32_t kind = ReadU32(comment, 4);
      if (kind == ZQ_COMMENT_PICTURE_START) inPicture = true;
      if (kind == ZQ_COMMENT_PICTURE_END) inPicture = false;
    }
    if (const size_t countAt = PointCountAt(r.type); inPicture && countAt != 0 && r.bytes.size() >= countAt + 4) {
      const uint64_t points = ReadU32(r.bytes, countAt);
      if (points > kMaxPicturePoints) found.push_back({r.offset, r.type, points, false});
    }
    // A page draws no EMR_BITBLT bitmap at all; a picture does.
    if (const size_t infoAt = BitmapInfoAt(r.type); infoAt != 0 && (inPicture || r.type != emr::kBitBlt)) {
      const uint64_t pixels = BitmapPixels(r.bytes, infoAt);
      if (pixels > kMaxBitmapPixels) found.push_back({r.offset, r.type, pixels, true});
    }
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
