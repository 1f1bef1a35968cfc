// A walk over an enhanced metafile's records before it is handed to the
// filter: the header fields a host needs to place the file, and what its
// host comments say about it (pages, signature fields).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace zq::host {

// A header's size of its device in micrometres, which szlMillimeters × 1000
// may take beyond 32 bits.
struct DeviceMicrometres {
  int64_t cx = 0, cy = 0;
};

struct MetafileScan {
  RECT bounds{};            // rclBounds, device units
  RECT frame{};             // rclFrame, 0.01 mm
  SIZE devicePixels{};      // szlDevice
  DeviceMicrometres deviceMicrometres{}; // szlMicrometers, or szlMillimeters × 1000
  uint16_t handles = 0;     // nHandles
  size_t headerSize = 0;    // where the records after the header begin
  size_t recordsEnd = 0;    // where the EMR_EOF record (or the data) ends them
  uint32_t recordCount = 0; // records between the header and EMR_EOF
  bool hostComments = false;
  uint32_t pageStarts = 0;
  std::vector<std::u16string> signatureFields;  // names announced by kind 17
};

// Throws std::runtime_error saying what is wrong when the bytes are not an
// enhanced metafile whose records all lie inside it, or when the file is
// shorter than its header says or ends before its EMR_EOF record.
MetafileScan ScanMetafile(std::span<const uint8_t> bits);

}  // namespace zq::host
