/*
 * Builds and reads byte records by copying values in native layout, which the assertions below tie
 * to little-endian machines with 8-byte pointers. Appending calls grow the buffer and return the
 * writer for chaining; the Put calls only overwrite bytes already there, so a field known late is
 * first reserved with Zeros. Puts and reads outside the buffer throw before anything is copied.
 */
#include "host/byte_writer.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace zq::host {
namespace {

// The records are little-endian, as is every machine this host runs on, so
// values are copied in their native layout.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(void*) == 8, "the host's records hold 8-byte pointers");

// The width written follows from the type T, so callers must pass exactly the record's field type;
// no alignment padding is added.
template <typename T>
void AppendValue(Bytes& bytes, T value) {
  const size_t at = bytes.size();
  bytes.resize(at + sizeof value);
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

template <typename T>
void PutValue(Bytes& bytes, size_t offset, T value) {
  // Comparing the remaining bytes instead of offset + size cannot overflow: with 10 bytes, a
  // 4-byte value fits at offset 6 but not at 7.
  if (offset > bytes.size() || bytes.size() - offset < sizeof value) {
    throw std::out_of_range("ByteWriter: write past the end");
  }
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T>
T ReadValue(std::span<const uint8_t> bytes, size_t offset) {
  T value{};
  if (offset > bytes.size() || bytes.size() - offset < sizeof value) {
    throw std::out_of_range("read past the end of the bytes");
  }
  // Copying rather than casting the pointer allows offsets that are not aligned for T.
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

}  // namespace

ByteWriter& ByteWriter::U8(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

ByteWriter& ByteWriter::U16(uint16_t value) {
  AppendValue(bytes_, value);
  return *this;
}

ByteWriter& ByteWriter::U32(uint32_t value) {
  AppendValue(bytes_, value);
  return *this;
}

ByteWriter& ByteWriter::I32(int32_t value) {
  AppendValue(bytes_, value);
  return *this;
}

ByteWriter& ByteWriter::U64(uint64_t value) {
  AppendValue(bytes_, value);
  return *this;
}

ByteWriter& ByteWriter::Pointer(const void* value) {
  AppendValue(bytes_, value);
  return *this;
}

ByteWriter& ByteWriter::Append(std::span<const uint8_t> bytes) {
  // The span must not view this writer's own buffer, since the insertion may reallocate it.
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ByteWriter& ByteWriter::Utf16(std::u16string_view text, bool terminator) {
  for (char16_t unit : text) AppendValue(bytes_, static_cast<uint16_t>(unit));
  if (terminator) AppendValue(bytes_, uint16_t{0});
  return *this;
}

ByteWriter& ByteWriter::Zeros(size_t count) {
  bytes_.resize(bytes_.size() + count, 0);
  return *this;
}

ByteWriter& ByteWriter::PadTo(size_t multiple) {
  // A multiple of 0 or 1 does nothing, which also avoids a division by zero; 70 bytes padded to 4
  // become 72.
  if (multiple > 1 && bytes_.size() % multiple != 0) {
    Zeros(multiple - bytes_.size() % multiple);
  }
  return *this;
}

void ByteWriter::PutU16At(size_t offset, uint16_t value) { PutValue(bytes_, offset, value); }

void ByteWriter::PutU32At(size_t offset, uint32_t value) { PutValue(bytes_, offset, value); }

void ByteWriter::PutPointerAt(size_t offset, const void* value) { PutValue(bytes_, offset, value); }

uint16_t ReadU16(std::span<const uint8_t> bytes, size_t offset) {
  return ReadValue<uint16_t>(bytes, offset);
}

uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset) {
  return ReadValue<uint32_t>(bytes, offset);
}

int32_t ReadI32(std::span<const uint8_t> bytes, size_t offset) {
  return ReadValue<int32_t>(bytes, offset);
}

uint64_t ReadU64(std::span<const uint8_t> bytes, size_t offset) {
  return ReadValue<uint64_t>(bytes, offset);
}

}  // namespace zq::host
