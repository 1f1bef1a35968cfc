// The settings record and the host blocks it points to, fuzzed over a fixed
// one-page metafile. The input is the record's bytes followed by the blocks,
// each a 16-bit length and its bytes; pointer fields are set to those blocks
// (or null), so that every pointer the filter follows is one the host made.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "host/emf_builder.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "zq_pdf.h"

namespace {

constexpr size_t kMaxInput = 64 * 1024;
constexpr size_t kRecordSize = ZQ_SETTINGS_MIN_SIZE;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  std::span<const uint8_t> Take(size_t n) {
    n = n < size_ - used_ ? n : size_ - used_;
    std::span<const uint8_t> piece(data_ + used_, n);
    used_ += n;
    return piece;
  }
  std::span<const uint8_t> TakeBlock() {
    const std::span<const uint8_t> length = Take(2);
    if (length.size() < 2) return {};
    return Take(static_cast<size_t>(length[0] | (length[1] << 8)));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t used_ = 0;
};

class HostBlock {
 public:
  explicit HostBlock(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    handle_ = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (handle_ == nullptr) return;
    std::memcpy(GlobalLock(handle_), bytes.data(), bytes.size());
    GlobalUnlock(handle_);
  }
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;
  ~HostBlock() {
    if (handle_ != nullptr) GlobalFree(handle_);
  }
  HGLOBAL handle() const { return handle_; }

 private:
  HGLOBAL handle_ = nullptr;
};

// A UTF-16 text from the bytes, with the terminators the host would add.
std::vector<char16_t> Text(std::span<const uint8_t> bytes, size_t terminators) {
  std::vector<char16_t> text(bytes.size() / 2 + terminators, u'\0');
  if (bytes.size() >= 2) std::memcpy(text.data(), bytes.data(), bytes.size() / 2 * 2);
  return text;
}

void SetPointer(uint8_t* record, size_t offset, const void* value) {
  const uintptr_t bits = reinterpret_cast<uintptr_t>(value);
  std::memcpy(record + offset, &bits, sizeof bits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  Input input(data, size);
  std::vector<uint8_t> record(kRecordSize, 0);
  const std::span<const uint8_t> head = input.Take(kRecordSize);
  if (!head.empty()) std::memcpy(record.data(), head.data(), head.size());

  const HostBlock title(input.TakeBlock());
  const HostBlock information(input.TakeBlock());
  const HostBlock signatures(input.TakeBlock());
  const HostBlock attachments(input.TakeBlock());
  const std::vector<char16_t> location = Text(input.TakeBlock(), 1);
  const std::vector<char16_t> scripts = Text(input.TakeBlock(), 2);

  uint8_t* r = record.data();
  SetPointer(r, ZQ_SET_DOCUMENT_LOCATION, location.size() > 1 ? location.data() : nullptr);
  SetPointer(r, ZQ_SET_TITLE_BLOCK, title.handle());
  SetPointer(r, ZQ_SET_DEVICE_CONTEXT, nullptr);
  SetPointer(r, ZQ_SET_OWNER_PASSWORD, nullptr);
  SetPointer(r, ZQ_SET_USER_PASSWORD, nullptr);
  SetPointer(r, ZQ_SET_METAFILE_CALLBACK, nullptr);
  SetPointer(r, ZQ_SET_SIGNING_CERTIFICATE, nullptr);
  SetPointer(r, ZQ_SET_TIMESTAMP_SERVER, nullptr);
  SetPointer(r, ZQ_SET_JAVASCRIPT, scripts.size() > 2 ? scripts.data() : nullptr);
  SetPointer(r, ZQ_SET_INFORMATION_BLOCK, information.handle());
  SetPointer(r, ZQ_SET_ATTACHMENT_BLOCK, attachments.handle());
  SetPointer(r, ZQ_SET_SIGNATURE_BLOCK, signatures.handle());

  static const zq::host::Bytes kOnePage = zq::host::EmfBuilder().PageStart(0, 0, 0, 0).PageEnd().Finish();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(kOnePage.size()), kOnePage.data());
  void* block = nullptr;
  uint32_t count = 0;
  ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, &block, record.data(), &count);
  if (block != nullptr) GlobalFree(block);
  DeleteEnhMetaFile(metafile);
  return 0;
}
