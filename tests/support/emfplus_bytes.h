// EMF+ record bytes for the tests: record data built field by field, and
// whole records whose Size and DataSize may be made to lie.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace zq::test {

struct EmfPlusData {
  std::vector<uint8_t> bytes;
  EmfPlusData& U16(uint16_t v) { return Raw(&v, 2); }
  EmfPlusData& U32(uint32_t v) { return Raw(&v, 4); }
  EmfPlusData& I32(int32_t v) { return Raw(&v, 4); }
  EmfPlusData& F(float v) { return Raw(&v, 4); }
  EmfPlusData& Rect(float x, float y, float w, float h) { return F(x).F(y).F(w).F(h); }
  EmfPlusData& Raw(const void* p, size_t n) {
    if (n == 0) return *this;  // an empty piece may come with a null pointer
    const size_t at = bytes.size();
    bytes.resize(at + n);
    std::memcpy(bytes.data() + at, p, n);
    return *this;
  }
};

// Type, Flags, Size, DataSize and the data; the deltas change what Size and
// DataSize claim.
inline std::vector<uint8_t> EmfPlusRecordBytes(uint16_t type, uint16_t flags, const EmfPlusData& data,
                                               int64_t sizeDelta = 0, int64_t dataSizeDelta = 0) {
  EmfPlusData out;
  out.U16(type).U16(flags);
  out.U32(static_cast<uint32_t>(12 + static_cast<int64_t>(data.bytes.size()) + sizeDelta));
  out.U32(static_cast<uint32_t>(static_cast<int64_t>(data.bytes.size()) + dataSizeDelta));
  out.bytes.insert(out.bytes.end(), data.bytes.begin(), data.bytes.end());
  return out.bytes;
}

// The data of an "EMF+" comment carrying the records, padded to whole
// words as the comment record is.
inline std::vector<uint8_t> EmfPlusComment(const std::vector<uint8_t>& records) {
  std::vector<uint8_t> data = {'E', 'M', 'F', '+'};
  data.insert(data.end(), records.begin(), records.end());
  while (data.size() % 4 != 0) data.push_back(0);
  return data;
}

// Whole records one after another, as an "EMF+" comment carries them.
class EmfPlusRecords {
 public:
  EmfPlusRecords& Add(uint16_t type, uint16_t flags, const EmfPlusData& data = {}) {
    const std::vector<uint8_t> record = EmfPlusRecordBytes(type, flags, data);
    bytes_.insert(bytes_.end(), record.begin(), record.end());
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace zq::test
