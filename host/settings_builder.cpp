#include "host/settings_builder.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace zq::host {
namespace {

uint32_t ByteLength(std::u16string_view text) {
  if (text.size() > std::numeric_limits<uint32_t>::max() / 2) throw std::length_error("text too long");
  return static_cast<uint32_t>(text.size() * 2);
}

}  // namespace

Bytes BuildSignatureEntryBlock(const std::vector<SignatureEntry>& entries) {
  ByteWriter w;
  for (const auto& e : entries) {
    const size_t head = w.size();
    w.Zeros(ZQ_SIGENTRY_HEAD);
    w.Utf16(e.fieldName).Utf16(e.server);
    w.PutPointerAt(head + ZQ_SIGENTRY_CERTIFICATE, e.certificate);
    w.PutU32At(head + ZQ_SIGENTRY_NAME_BYTES, ByteLength(e.fieldName));
    w.PutU32At(head + ZQ_SIGENTRY_SERVER_BYTES, ByteLength(e.server));
  }
  return w.Take();
}

SettingsBuilder::SettingsBuilder(size_t size) : record_(size, 0) {
  if (size < ZQ_SETTINGS_MIN_SIZE) throw std::invalid_argument("settings record below its minimum size");
}

SettingsBuilder& SettingsBuilder::SetU16(size_t offset, uint16_t value) {
  if (offset + sizeof value > record_.size()) throw std::out_of_range("settings field");
  std::memcpy(record_.data() + offset, &value, sizeof value);
  return *this;
}

SettingsBuilder& SettingsBuilder::SetU32(size_t offset, uint32_t value) {
  if (offset + sizeof value > record_.size()) throw std::out_of_range("settings field");
  std::memcpy(record_.data() + offset, &value, sizeof value);
  return *this;
}

SettingsBuilder& SettingsBuilder::SetPointer(size_t offset, const void* value) {
  static_assert(sizeof value == 8, "the record holds 8-byte pointers");
  if (offset + sizeof value > record_.size()) throw std::out_of_range("settings field");
  std::memcpy(record_.data() + offset, &value, sizeof value);
  return *this;
}

SettingsBuilder& SettingsBuilder::SetPageSize(int32_t widthTwips, int32_t heightTwips) {
  SetU32(ZQ_SET_PAGE_WIDTH, static_cast<uint32_t>(widthTwips));
  return SetU32(ZQ_SET_PAGE_HEIGHT, static_cast<uint32_t>(heightTwips));
}

SettingsBuilder& SettingsBuilder::SetBackground(uint32_t colourOrSpecial) {
  return SetU32(ZQ_SET_BACKGROUND, colourOrSpecial);
}

SettingsBuilder& SettingsBuilder::SetFlags(uint32_t flags) { return SetU32(ZQ_SET_FLAGS, flags); }

SettingsBuilder& SettingsBuilder::AddFlags(uint32_t flags) { return SetFlags(this->flags() | flags); }

uint32_t SettingsBuilder::flags() const { return ReadU32(record_, ZQ_SET_FLAGS); }

SettingsBuilder& SettingsBuilder::SetTitle(std::u16string_view title, bool flag) {
  ByteWriter w;
  w.Utf16(title, true);
  SetOwnedBlock(ZQ_SET_TITLE_BLOCK, w.bytes());
  return flag ? AddFlags(ZQ_FLAG_TITLE) : *this;
}

SettingsBuilder& SettingsBuilder::SetInformation(const DocumentInformation& info, bool flag) {
  ByteWriter w;
  for (const std::u16string* text :
       {&info.created, &info.modified, &info.author, &info.subject, &info.creator, &info.keywords}) {
    w.Utf16(*text, true);
  }
  SetOwnedBlock(ZQ_SET_INFORMATION_BLOCK, w.bytes());
  return flag ? AddFlags(ZQ_FLAG_INFORMATION) : *this;
}

SettingsBuilder& SettingsBuilder::SetDocumentLocation(std::u16string_view location) {
  return SetString(ZQ_SET_DOCUMENT_LOCATION, std::u16string(location));
}

SettingsBuilder& SettingsBuilder::SetDeviceContext(HDC dc) {
  return SetPointer(ZQ_SET_DEVICE_CONTEXT, dc);
}

SettingsBuilder& SettingsBuilder::SetPermissions(uint32_t permissions) {
  return SetU32(ZQ_SET_PERMISSIONS, permissions);
}

SettingsBuilder& SettingsBuilder::SetOwnerPassword(std::u16string_view password) {
  return SetString(ZQ_SET_OWNER_PASSWORD, std::u16string(password));
}

SettingsBuilder& SettingsBuilder::SetUserPassword(std::u16string_view password) {
  return SetString(ZQ_SET_USER_PASSWORD, std::u16string(password));
}

SettingsBuilder& SettingsBuilder::SetMetafileCallback(ZQ_MetafileCallback callback, void* userValue) {
  static_assert(sizeof callback == 8, "the record holds an 8-byte function pointer");
  if (ZQ_SET_METAFILE_CALLBACK + sizeof callback > record_.size()) throw std::out_of_range("settings field");
  std::memcpy(record_.data() + ZQ_SET_METAFILE_CALLBACK, &callback, sizeof callback);
  return SetPointer(ZQ_SET_CALLBACK_VALUE, userValue);
}

SettingsBuilder& SettingsBuilder::SetSigningCertificate(const void* certificate) {
  return SetPointer(ZQ_SET_SIGNING_CERTIFICATE, certificate);
}

SettingsBuilder& SettingsBuilder::SetTimestampServer(std::u16string_view server) {
  return SetString(ZQ_SET_TIMESTAMP_SERVER, std::u16string(server));
}

SettingsBuilder& SettingsBuilder::SetJavaScript(const std::vector<std::u16string>& scripts) {
  // Each script ends with a zero unit; the empty script that closes the list
  // is the final zero (c_str() adds one more, which is never read).
  std::u16string list;
  for (const auto& script : scripts) {
    list += script;
    list += u'\0';
  }
  list += u'\0';
  return SetString(ZQ_SET_JAVASCRIPT, std::move(list));
}

SettingsBuilder& SettingsBuilder::SetAttachmentBlock(std::span<const uint8_t> block) {
  return SetOwnedBlock(ZQ_SET_ATTACHMENT_BLOCK, block);
}

SettingsBuilder& SettingsBuilder::SetAttachmentBlockHandle(HGLOBAL block) {
  return SetBorrowedBlock(ZQ_SET_ATTACHMENT_BLOCK, block);
}

SettingsBuilder& SettingsBuilder::SetSignatureEntries(const std::vector<SignatureEntry>& entries) {
  if (entries.size() > std::numeric_limits<uint16_t>::max()) throw std::length_error("too many signature entries");
  if (entries.empty()) return SetSignatureBlock(0, nullptr);
  SetOwnedBlock(ZQ_SET_SIGNATURE_BLOCK, BuildSignatureEntryBlock(entries));
  return SetU16(ZQ_SET_SIGNATURE_COUNT, static_cast<uint16_t>(entries.size()));
}

SettingsBuilder& SettingsBuilder::SetSignatureBlock(uint16_t count, HGLOBAL block) {
  SetBorrowedBlock(ZQ_SET_SIGNATURE_BLOCK, block);
  return SetU16(ZQ_SET_SIGNATURE_COUNT, count);
}

SettingsBuilder& SettingsBuilder::SetString(size_t offset, std::u16string text) {
  auto& kept = strings_[offset];
  kept = std::move(text);
  return SetPointer(offset, kept.c_str());
}

SettingsBuilder& SettingsBuilder::SetOwnedBlock(size_t offset, std::span<const uint8_t> bytes) {
  GlobalMemory block = GlobalMemory::Allocate(bytes);
  SetPointer(offset, block.get());
  blocks_[offset] = std::move(block);  // frees the block it replaces
  return *this;
}

SettingsBuilder& SettingsBuilder::SetBorrowedBlock(size_t offset, HGLOBAL block) {
  SetPointer(offset, block);
  blocks_.erase(offset);
  return *this;
}

}  // namespace zq::host
