// The host's attachment block: parsed and checked in full at the start of
// the export, before any output, so that a malformed block fails with
// status 2 and nothing is written.
#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "core/pdf_exporter.h"
#include "document/af_relationship.h"
#include "document/attachment_name.h"
#include "document/pdf_name_escape.h"
#include "platform/kernel.h"
#include "support/error.h"
#include "support/host_memory.h"
#include "support/text_encoding.h"
#include "zq_pdf.h"

namespace {

// The block: a header (its own size, the entry count), then the entries.
constexpr size_t kMinimumHeader = 8;
// An entry: five slot sizes, the file handle, the inline length, two file
// times and bytes the filter does not read; then the slots and the data.
constexpr size_t kEntryFixedSize = ZQ_ATTACH_FIXED_SIZE;
constexpr size_t kSlotSizes = ZQ_ATTACH_NAME_SLOT;  // five u16: name, description, relationship, MIME type, XMP
constexpr size_t kFileHandle = ZQ_ATTACH_FILE;
constexpr size_t kInlineLength = ZQ_ATTACH_INLINE_BYTES;
constexpr size_t kCreationTime = ZQ_ATTACH_CREATED;
constexpr size_t kModificationTime = ZQ_ATTACH_MODIFIED;
enum Slot { kName, kDescription, kRelationship, kMimeType, kXmp, kSlotCount };

template <typename T>
T ReadAt(const uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

[[noreturn]] void Malformed() { RaiseError(kErrorMalformed); }

// The text of a slot: the units before a terminator that lies inside it.
// A slot without a terminator is malformed.
std::u16string SlotText(const uint8_t* slot, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const auto unit = ReadAt<char16_t>(slot + i);
    if (unit == 0) return text;
    text.push_back(unit);
  }
  Malformed();
}

std::optional<FILETIME> FileTimeAt(const uint8_t* p) {
  const auto value = ReadAt<uint64_t>(p);
  if (value == 0) return std::nullopt;
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

}  // namespace

void PdfExporter::ReadAttachments(HGLOBAL handle) {
  const size_t blockSize = GetGlobalSize(handle);
  if (blockSize < kMinimumHeader) return;
  GlobalBlock& block = docObjects_.attachmentBlock;
  block.Attach(handle, GlobalBlock::kBorrowed);
  const uint8_t* bytes = nullptr;
  try {
    bytes = block.Lock();
  } catch (const std::bad_alloc&) {
    Malformed();
  }
  if (!IsReadableRange(bytes, blockSize)) Malformed();

  const auto headerSize = ReadAt<uint16_t>(bytes);
  const auto count = ReadAt<uint16_t>(bytes + 2);
  if (headerSize < kMinimumHeader || headerSize > blockSize) Malformed();
  if (count == 0) return;

  std::vector<AttachmentRecord>& records = docObjects_.attachments;
  records.reserve(std::min<size_t>(count, (blockSize - headerSize) / kEntryFixedSize + 1));
  uint64_t position = headerSize;
  uint64_t left = blockSize - headerSize;
  for (uint32_t index = 0; index < count; ++index) {
    if (left < kEntryFixedSize) Malformed();
    const uint8_t* entry = bytes + position;
    uint16_t slots[kSlotCount];
    for (size_t s = 0; s < kSlotCount; ++s) slots[s] = ReadAt<uint16_t>(entry + kSlotSizes + 2 * s);
    if (slots[kName] <= 2) Malformed();
    const auto inlineLength = ReadAt<uint32_t>(entry + kInlineLength);
    // 64-bit: five u16 and one u32 cannot overflow it.
    uint64_t entrySize = kEntryFixedSize + uint64_t{inlineLength};
    for (uint16_t slot : slots) entrySize += slot;
    if (entrySize > left) Malformed();

    // The slots, in order, each exactly its declared size.
    const uint8_t* slotStart[kSlotCount];
    const uint8_t* cursor = entry + kEntryFixedSize;
    for (size_t s = 0; s < kSlotCount; ++s) {
      slotStart[s] = cursor;
      cursor += slots[s];
    }
    auto text = [&](Slot s) { return slots[s] == 0 ? std::u16string() : SlotText(slotStart[s], slots[s]); };

    AttachmentRecord record;
    record.name = SlotText(slotStart[kName], slots[kName]);
    if (record.name.empty()) Malformed();
    if (!NormaliseAttachmentName(record.name, documentLocation_, docObjects_.locationUri)) RaiseError(kErrorInternal);
    record.nameFitsPdfDoc = ToPdfDocEncoding(record.name, record.pdfDocName, '.');
    if (!record.nameFitsPdfDoc) docObjects_.allNamesFitPdfDoc = false;

    record.description = text(kDescription);
    if (record.description.empty()) record.description = record.name;

    // The relationship matters only to PDF/A, where it must be a valid name.
    std::string relationship = "Unspecified";
    if (pdfaPart_ != 0) {
      const std::u16string given = text(kRelationship);
      if (!given.empty()) {
        if (!ToPdfDocEncoding(given, relationship, 0) || !CheckAfRelationship(relationship)) Malformed();
      }
    }
    EscapePdfName(relationship, record.relationship);

    // A type that cannot become a name is no type: the generic one serves.
    const std::u16string mimeType = text(kMimeType);
    if (mimeType.empty() || !record.SetMimeSubtype(mimeType)) record.SetMimeSubtype(u"application/octet-stream");

    const std::u16string xmp = text(kXmp);
    if (!xmp.empty() && !AddCustomXmp(xmp)) Malformed();

    if (inlineLength != 0) {
      record.size = inlineLength;
      record.data = cursor;
    } else {
      const auto handleValue = ReadAt<uint64_t>(entry + kFileHandle);
      HANDLE file = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(handleValue));
      if (file == INVALID_HANDLE_VALUE) Malformed();
      LARGE_INTEGER fileSize{};
      LARGE_INTEGER current{};
      const LARGE_INTEGER zero{};
      if (!GetFileSizeEx(file, &fileSize) || !SetFilePointerEx(file, zero, &current, FILE_CURRENT)) Malformed();
      if (current.QuadPart < 0 || fileSize.QuadPart <= current.QuadPart ||
          fileSize.QuadPart - current.QuadPart > int64_t{0xFFFFFFFF})
        Malformed();
      record.size = static_cast<uint32_t>(fileSize.QuadPart - current.QuadPart);
      record.file = file;
      record.filePosition = static_cast<uint64_t>(current.QuadPart);
    }

    // A missing time is the document's own (still the moment of the export
    // while the document information has not been read).
    const std::optional<FILETIME> created = FileTimeAt(entry + kCreationTime);
    const std::optional<FILETIME> modified = FileTimeAt(entry + kModificationTime);
    if (!created || !record.created.FromFileTime(*created, DateTime::kMillisecond))
      record.created = (infoPresence_ & InfoPresence::kCreationDate) ? creationDate_ : creationTime_;
    if (!modified || !record.modified.FromFileTime(*modified, DateTime::kMillisecond))
      record.modified = (infoPresence_ & InfoPresence::kModificationDate) ? modificationDate_ : creationTime_;

    records.push_back(std::move(record));
    position += entrySize;
    left -= entrySize;
  }
  attachmentCount_ = count;
  SetPdfVersion(17);
}
