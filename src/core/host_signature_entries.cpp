// The settings record's signature entries: which certificate signs which
// field later, and with which time-stamp server.
#include <cstring>
#include <new>
#include <set>

#include "core/pdf_exporter.h"
#include "support/global_block.h"

namespace {

uint32_t ReadU32(const uint8_t* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::u16string ReadUtf16(const uint8_t* bytes, size_t byteLength) {
  std::u16string text(byteLength / 2, u'\0');
  std::memcpy(text.data(), bytes, text.size() * 2);
  return text;
}

}  // namespace

void PdfExporter::BuildHostSignatureEntries() {
  const uint16_t count = settings_->SignatureCount();
  hostSignatureCount_ = count;
  if (count == 0) return;
  GlobalBlock block;
  block.Attach(settings_->SignatureBlock(), GlobalBlock::kBorrowed);
  const uint64_t size = GetGlobalSize(block.handle());
  const uint8_t* bytes = nullptr;
  try {
    bytes = block.Lock();
  } catch (const std::bad_alloc&) {
    return;  // a block that cannot be locked gives no entries
  }
  if (bytes == nullptr) return;

  std::set<std::u16string> names;
  uint64_t position = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Each entry must lie wholly inside the block; the walk stops at the
    // first one that does not.
    if (position + ZQ_SIGENTRY_HEAD > size) break;
    const uint8_t* entry = bytes + position;
    const uint64_t nameBytes = ReadU32(entry + ZQ_SIGENTRY_NAME_BYTES);
    const uint64_t serverBytes = ReadU32(entry + ZQ_SIGENTRY_SERVER_BYTES);
    if ((nameBytes | serverBytes) & 1) break;
    const uint64_t length = ZQ_SIGENTRY_HEAD + nameBytes + serverBytes;
    if (position + length > size) break;
    uint64_t certificate;
    std::memcpy(&certificate, entry + ZQ_SIGENTRY_CERTIFICATE, sizeof certificate);
    std::u16string name = ReadUtf16(entry + ZQ_SIGENTRY_HEAD, nameBytes);
    if (certificate != 0 && nameBytes != 0 && names.insert(name).second) {
      HostSignatureEntry accepted;
      accepted.certificate = reinterpret_cast<const void*>(certificate);
      accepted.fieldName = std::move(name);
      accepted.serverText = ReadUtf16(entry + ZQ_SIGENTRY_HEAD + nameBytes, serverBytes);
      hostSignatures_.push_back(std::move(accepted));
    }
    position += length;
  }
}
