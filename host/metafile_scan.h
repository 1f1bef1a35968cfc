// A walk over an enhanced metafile's records before it is handed to the
// filter: the header fields a host needs to place the file, and what its
// host comments say about it (pages, signature fields).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/byte_writer.h"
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

// One record of a metafile that ScanMetafile framed.
struct MetafileRecord {
  size_t offset = 0;  // in the metafile
  uint32_t type = 0;
  std::span<const uint8_t> bytes;  // the whole record, its type and size first
};

// The records of `bits` after the header and before EMR_EOF, in order, as
// `scan` (ScanMetafile of the same bits) found them framed.
class MetafileRecords {
 public:
  MetafileRecords(std::span<const uint8_t> bits, const MetafileScan& scan)
      : bits_(bits.first(scan.recordsEnd)), first_(scan.headerSize) {}

  class Iterator {
   public:
    Iterator(std::span<const uint8_t> bits, size_t at) : bits_(bits), at_(at) {}
    MetafileRecord operator*() const { return {at_, ReadU32(bits_, at_), bits_.subspan(at_, Size())}; }
    Iterator& operator++() {
      at_ += Size();
      return *this;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    size_t Size() const { return ReadU32(bits_, at_ + 4); }
    std::span<const uint8_t> bits_;
    size_t at_;
  };
  Iterator begin() const { return {bits_, first_}; }
  Iterator end() const { return {bits_, bits_.size()}; }

 private:
  std::span<const uint8_t> bits_;
  size_t first_;
};

// The data of a host comment, from its tag on (at least the tag and the
// kind); empty for any other record.
std::span<const uint8_t> HostCommentData(const MetafileRecord& record);

}  // namespace zq::host
