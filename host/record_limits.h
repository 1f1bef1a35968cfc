// Records the filter leaves out because they pass one of its limits, found
// before the export so that the host can say so: a shape of a picture with
// more points than one path may hold, and bitmaps of more pixels than an
// image may have. Such records draw nothing; the export still succeeds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/metafile_scan.h"

namespace zq::host {

// Points one record of a picture may draw (the scratch context's path).
constexpr uint64_t kMaxPicturePoints = uint64_t{1} << 21;
// Pixels of one bitmap, on a page or in a picture.
constexpr uint64_t kMaxBitmapPixels = uint64_t{64} << 20;

struct RecordOverLimit {
  size_t offset = 0;    // of the record in the metafile
  uint32_t type = 0;    // its EMR type
  uint64_t amount = 0;  // points or pixels
  bool pixels = false;  // a bitmap (else a shape's points)
};

// The records of `bits` (scanned by ScanMetafile) that pass a limit. A
// metafile without host comments is a picture as a whole; a page metafile
// has pictures between its picture-start and picture-end comments.
std::vector<RecordOverLimit> FindRecordsOverLimits(std::span<const uint8_t> bits, const MetafileScan& scan);

// "EMR_POLYLINE" and the like, for the record types above.
const char* RecordTypeName(uint32_t type);

}  // namespace zq::host
