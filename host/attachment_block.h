// Lays out the host's attachment block: a header (its own size and the
// entry count), then per embedded file a 70-byte fixed part, the text slots
// (UTF-16, each ending with a zero unit) and the inline bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/byte_writer.h"
#include "platform/types.h"

namespace zq::host {

// Offsets of the format.
namespace attachment_block {
constexpr size_t kHeaderSize = 0;  // u16, at least 8; the first entry begins there
constexpr size_t kCount = 2;       // u16
constexpr size_t kMinimumHeader = 8;
// Within an entry.
constexpr size_t kNameSlot = 0;          // u16 slot sizes in bytes
constexpr size_t kDescriptionSlot = 2;
constexpr size_t kRelationshipSlot = 4;
constexpr size_t kMimeTypeSlot = 6;
constexpr size_t kXmpSlot = 8;
constexpr size_t kFileHandle = 10;       // 8 bytes, used when the inline length is 0
constexpr size_t kInlineLength = 18;     // u32
constexpr size_t kCreationTime = 22;     // FILETIME (u64, UTC), 0 = the default
constexpr size_t kModificationTime = 30;
constexpr size_t kFixedSize = 70;
}  // namespace attachment_block

struct AttachmentEntry {
  std::u16string name;          // must not be empty
  std::u16string description;   // empty: none
  std::u16string relationship;  // AFRelationship, empty: none
  std::u16string mimeType;      // empty: none
  std::u16string xmp;           // an rdf:Description fragment, empty: none
  Bytes data;                   // the inline bytes; empty: read from `file`
  HANDLE file = INVALID_HANDLE_VALUE;
  uint64_t created = 0;         // FILETIME values, 0 = the document's
  uint64_t modified = 0;
  // Slot sizes to declare instead of the texts' own (text + terminator),
  // for blocks that do not agree with themselves.
  std::optional<uint16_t> nameSlot;
  std::optional<uint32_t> inlineLength;
};

// The block for the entries; `headerSize` bytes of header (zero beyond the
// two fields).
Bytes BuildAttachmentBlock(const std::vector<AttachmentEntry>& entries,
                           uint16_t headerSize = attachment_block::kMinimumHeader);

// A FILETIME value (100 ns units since 1601) of a UTC calendar time.
uint64_t FileTimeOf(int year, int month, int day, int hour, int minute, int second);

}  // namespace zq::host
