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
#include "zq_pdf.h"

namespace zq::host {

// Offsets of the format.
namespace attachment_block {
constexpr size_t kHeaderSize = 0;  // u16, at least 8; the first entry begins there
constexpr size_t kCount = 2;       // u16
constexpr size_t kMinimumHeader = 8;
// Within an entry.
constexpr size_t kNameSlot = ZQ_ATTACH_NAME_SLOT;  // u16 slot sizes in bytes
constexpr size_t kDescriptionSlot = ZQ_ATTACH_DESCRIPTION_SLOT;
constexpr size_t kRelationshipSlot = ZQ_ATTACH_RELATIONSHIP_SLOT;
constexpr size_t kMimeTypeSlot = ZQ_ATTACH_MIME_TYPE_SLOT;
constexpr size_t kXmpSlot = ZQ_ATTACH_XMP_SLOT;
constexpr size_t kFileHandle = ZQ_ATTACH_FILE;  // 8 bytes, used when the inline length is 0
constexpr size_t kInlineLength = ZQ_ATTACH_INLINE_BYTES;  // u32
constexpr size_t kCreationTime = ZQ_ATTACH_CREATED;  // FILETIME (u64, UTC), 0 = the default
constexpr size_t kModificationTime = ZQ_ATTACH_MODIFIED;
constexpr size_t kFixedSize = ZQ_ATTACH_FIXED_SIZE;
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
