// A file to embed, opened for the filter to read from its descriptor: the
// attachment entry names it by its base name and carries its modification
// time. The descriptor stays open as long as the object lives.
#pragma once

#include <string>

#include "host/attachment_block.h"

namespace zq::host {

class AttachmentFile {
 public:
  // Throws std::runtime_error when the file cannot be opened or is empty
  // (the block has no way to say "no bytes").
  explicit AttachmentFile(const std::string& path);
  ~AttachmentFile();
  AttachmentFile(AttachmentFile&& other) noexcept;
  AttachmentFile& operator=(AttachmentFile&&) = delete;
  AttachmentFile(const AttachmentFile&) = delete;
  AttachmentFile& operator=(const AttachmentFile&) = delete;

  // Name, file handle and modification time; the caller adds the rest.
  AttachmentEntry Entry() const;

 private:
  int fd_ = -1;
  std::u16string name_;
  uint64_t modified_ = 0;
};

}  // namespace zq::host
