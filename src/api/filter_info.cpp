// The filter's description record for the host. The values are fixed by the
// host's contract.
#include <algorithm>
#include <cstring>

#include "support/host_memory.h"
#include "zq_pdf.h"

namespace {

constexpr uint32_t kRecordSize = 56;
constexpr uint8_t kSizeTooSmall = 88;
constexpr uint8_t kNotAccessible = 1;

void PutU32(uint8_t* record, size_t offset, uint32_t value) { std::memcpy(record + offset, &value, sizeof value); }

}  // namespace

// The record's first four bytes carry the caller's size on entry and the count of bytes filled on
// return: a size of 100 yields 56, a size of 20 yields just the first 20 bytes.
extern "C" __attribute__((visibility("default"))) uint8_t GetFilterInfo(void* record) {
  if (!IsReadableRange(record, sizeof(uint32_t))) return kNotAccessible;
  uint32_t size;
  std::memcpy(&size, record, sizeof size);
  const uint32_t n = std::min(size, kRecordSize);

  uint8_t info[kRecordSize] = {};
  PutU32(info, 0, n);
  PutU32(info, 4, 1800);
  PutU32(info, 8, 1800);
  PutU32(info, 12, 1);
  PutU32(info, 16, 0x01000002u);
  PutU32(info, 20, 0x0390000Au);
  const uint16_t version = 600;
  std::memcpy(info + 24, &version, sizeof version);

  // Fewer than four bytes could not even hold the count, so the record is left untouched.
  if (n < 4) return kSizeTooSmall;
  if (!IsWritableRange(record, n)) return kNotAccessible;
  std::memcpy(record, info, n);
  return 0;
}
