// Lays out the host's packed settings record for one export, and keeps alive
// every string and global memory block the record points to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_writer.h"
#include "host/global_memory.h"
#include "platform/types.h"
#include "zq_pdf.h"

namespace zq::host {

// The six strings of the information block, in the record's order; dates
// are ISO 8601 text.
struct DocumentInformation {
  std::u16string created;
  std::u16string modified;
  std::u16string author;
  std::u16string subject;
  std::u16string creator;
  std::u16string keywords;
};

struct SignatureEntry {
  const void* certificate = nullptr;  // certificate context; null: the entry is skipped
  std::u16string fieldName;
  std::u16string server;  // time-stamp server, empty for none
};

// The signature-entry block: per entry a 22-byte head (certificate, name and
// server byte lengths), the UTF-16 name and the server text, no terminators.
Bytes BuildSignatureEntryBlock(const std::vector<SignatureEntry>& entries);

class SettingsBuilder {
 public:
  // The record is zero-filled; it may be made larger than the filter reads.
  explicit SettingsBuilder(size_t size = ZQ_SETTINGS_MIN_SIZE);

  SettingsBuilder(SettingsBuilder&&) = default;
  SettingsBuilder& operator=(SettingsBuilder&&) = default;
  SettingsBuilder(const SettingsBuilder&) = delete;  // the record points into this object
  SettingsBuilder& operator=(const SettingsBuilder&) = delete;

  SettingsBuilder& SetPageSize(int32_t widthTwips, int32_t heightTwips);
  SettingsBuilder& SetBackground(uint32_t colourOrSpecial);
  SettingsBuilder& SetFlags(uint32_t flags);
  SettingsBuilder& AddFlags(uint32_t flags);
  uint32_t flags() const;

  // The title block; `flag` also sets ZQ_FLAG_TITLE (tests clear it to
  // check that the block is then not read).
  SettingsBuilder& SetTitle(std::u16string_view title, bool flag = true);
  SettingsBuilder& SetInformation(const DocumentInformation& info, bool flag = true);

  SettingsBuilder& SetDocumentLocation(std::u16string_view location);
  SettingsBuilder& SetDeviceContext(HDC dc);
  SettingsBuilder& SetPermissions(uint32_t permissions);
  SettingsBuilder& SetOwnerPassword(std::u16string_view password);
  SettingsBuilder& SetUserPassword(std::u16string_view password);
  SettingsBuilder& SetMetafileCallback(ZQ_MetafileCallback callback, void* userValue);
  SettingsBuilder& SetSigningCertificate(const void* certificate);
  SettingsBuilder& SetTimestampServer(std::u16string_view server);
  SettingsBuilder& SetJavaScript(const std::vector<std::u16string>& scripts);

  // An attachment block the builder allocates and owns ...
  SettingsBuilder& SetAttachmentBlock(std::span<const uint8_t> block);
  // ... or one the caller keeps (null clears the field).
  SettingsBuilder& SetAttachmentBlockHandle(HGLOBAL block);

  // The count and a block built from the entries (an empty list clears both).
  SettingsBuilder& SetSignatureEntries(const std::vector<SignatureEntry>& entries);
  // Count and block as given, for records that do not agree with themselves.
  SettingsBuilder& SetSignatureBlock(uint16_t count, HGLOBAL block);

  // Raw field access for malformed records (an unreadable pointer, ...).
  SettingsBuilder& SetU16(size_t offset, uint16_t value);
  SettingsBuilder& SetU32(size_t offset, uint32_t value);
  SettingsBuilder& SetPointer(size_t offset, const void* value);

  const uint8_t* data() const { return record_.data(); }
  size_t size() const { return record_.size(); }
  std::span<const uint8_t> bytes() const { return record_; }

 private:
  SettingsBuilder& SetString(size_t offset, std::u16string text);
  SettingsBuilder& SetOwnedBlock(size_t offset, std::span<const uint8_t> bytes);
  SettingsBuilder& SetBorrowedBlock(size_t offset, HGLOBAL block);

  Bytes record_;
  // Keyed by field offset: replacing a field releases what it pointed to.
  // Map nodes never move, so the pointers in the record stay valid when the
  // builder itself is moved.
  std::map<size_t, std::u16string> strings_;
  std::map<size_t, GlobalMemory> blocks_;
};

}  // namespace zq::host
