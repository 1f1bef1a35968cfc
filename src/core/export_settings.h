// Read-only view of the host's packed settings record. Fields are read with
// memcpy at their byte offsets; the record is used only once its first
// kMinSize bytes were found readable.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/types.h"
#include "zq_pdf.h"

class ExportSettings {
 public:
  static constexpr size_t kMinSize = ZQ_SETTINGS_MIN_SIZE;

  explicit ExportSettings(const uint8_t* record) : record_(record) {}

  const uint8_t* data() const { return record_; }

  template <typename T>
  T Read(size_t offset) const {
    T value;
    std::memcpy(&value, record_ + offset, sizeof(T));
    return value;
  }
  template <typename T>
  T ReadPointer(size_t offset) const {
    return reinterpret_cast<T>(Read<uintptr_t>(offset));
  }

  const char16_t* DocumentLocation() const { return ReadPointer<const char16_t*>(ZQ_SET_DOCUMENT_LOCATION); }
  int32_t PageWidth() const { return Read<int32_t>(ZQ_SET_PAGE_WIDTH); }
  int32_t PageHeight() const { return Read<int32_t>(ZQ_SET_PAGE_HEIGHT); }
  HGLOBAL TitleBlock() const { return ReadPointer<HGLOBAL>(ZQ_SET_TITLE_BLOCK); }
  uint32_t Background() const { return Read<uint32_t>(ZQ_SET_BACKGROUND); }
  uint32_t Flags() const { return Read<uint32_t>(ZQ_SET_FLAGS); }
  HDC DeviceContext() const { return ReadPointer<HDC>(ZQ_SET_DEVICE_CONTEXT); }
  uint32_t Permissions() const { return Read<uint32_t>(ZQ_SET_PERMISSIONS); }
  const char16_t* OwnerPassword() const { return ReadPointer<const char16_t*>(ZQ_SET_OWNER_PASSWORD); }
  const char16_t* UserPassword() const { return ReadPointer<const char16_t*>(ZQ_SET_USER_PASSWORD); }
  ZQ_MetafileCallback MetafileCallback() const { return ReadPointer<ZQ_MetafileCallback>(ZQ_SET_METAFILE_CALLBACK); }
  void* CallbackValue() const { return ReadPointer<void*>(ZQ_SET_CALLBACK_VALUE); }
  const void* SigningCertificate() const { return ReadPointer<const void*>(ZQ_SET_SIGNING_CERTIFICATE); }
  const char16_t* TimestampServer() const { return ReadPointer<const char16_t*>(ZQ_SET_TIMESTAMP_SERVER); }
  const char16_t* JavaScriptList() const { return ReadPointer<const char16_t*>(ZQ_SET_JAVASCRIPT); }
  HGLOBAL InformationBlock() const { return ReadPointer<HGLOBAL>(ZQ_SET_INFORMATION_BLOCK); }
  HGLOBAL AttachmentBlock() const { return ReadPointer<HGLOBAL>(ZQ_SET_ATTACHMENT_BLOCK); }
  uint16_t SignatureCount() const { return Read<uint16_t>(ZQ_SET_SIGNATURE_COUNT); }
  HGLOBAL SignatureBlock() const { return ReadPointer<HGLOBAL>(ZQ_SET_SIGNATURE_BLOCK); }

 private:
  const uint8_t* record_;
};
