// Little-endian byte layout for the host's records: metafile records,
// comment payloads, the settings record and the blocks it points to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zq::host {

using Bytes = std::vector<uint8_t>;

class ByteWriter {
 public:
  ByteWriter& U8(uint8_t value);
  ByteWriter& U16(uint16_t value);
  ByteWriter& U32(uint32_t value);
  ByteWriter& I32(int32_t value);
  ByteWriter& U64(uint64_t value);
  ByteWriter& Pointer(const void* value);  // 8 bytes, as the host's records hold them
  ByteWriter& Append(std::span<const uint8_t> bytes);
  // UTF-16 code units, optionally followed by a zero unit.
  ByteWriter& Utf16(std::u16string_view text, bool terminator = false);
  ByteWriter& Zeros(size_t count);
  ByteWriter& PadTo(size_t multiple);

  void PutU16At(size_t offset, uint16_t value);
  void PutU32At(size_t offset, uint32_t value);
  void PutPointerAt(size_t offset, const void* value);

  size_t size() const { return bytes_.size(); }
  const Bytes& bytes() const { return bytes_; }
  Bytes Take() { return std::move(bytes_); }

 private:
  Bytes bytes_;
};

// Reads of the same layout; throw std::out_of_range past the end.
uint16_t ReadU16(std::span<const uint8_t> bytes, size_t offset);
uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset);
int32_t ReadI32(std::span<const uint8_t> bytes, size_t offset);
uint64_t ReadU64(std::span<const uint8_t> bytes, size_t offset);

}  // namespace zq::host
