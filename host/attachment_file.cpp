/*
 * Opens a file, checks that it can be embedded and keeps what an attachment entry needs. The
 * constructor either ends with an open descriptor, a name and perhaps a time, or throws with the
 * descriptor closed. Entries made from the object only borrow that descriptor, so it must outlive
 * their use.
 */
#include "host/attachment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "host/file_reason.h"
#include "host/utf16.h"

namespace zq::host {

AttachmentFile::AttachmentFile(const std::string& path) {
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(path + ": " + FileReason(errno));
  struct stat status {};
  // The destructor does not run when a constructor throws, so each failing check after the open
  // closes the descriptor itself.
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd_);
    throw std::runtime_error(path + ": " + (S_ISDIR(status.st_mode) ? FileReason(EISDIR) : "not a regular file"));
  }
  if (status.st_size == 0) {
    ::close(fd_);
    throw std::runtime_error(path + ": an empty file cannot be attached");
  }
  const auto name = Utf8ToUtf16(std::filesystem::path(path).filename().string());
  if (!name || name->empty()) {
    ::close(fd_);
    throw std::runtime_error(path + ": the file name is not valid UTF-8");
  }
  name_ = *name;
  // FILETIME counts 100 ns units from 1601, 11644473600 s before 1970.
  if (status.st_mtim.tv_sec > 0) {
    modified_ = (static_cast<uint64_t>(status.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                static_cast<uint64_t>(status.st_mtim.tv_nsec) / 100;
  }
}

AttachmentFile::~AttachmentFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so that its destructor does not close the descriptor now held here.
AttachmentFile::AttachmentFile(AttachmentFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)), modified_(other.modified_) {}

AttachmentEntry AttachmentFile::Entry() const {
  AttachmentEntry entry;
  entry.name = name_;
  // The handle is the descriptor's number itself, not a duplicate.
  entry.file = reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd_));
  entry.modified = modified_;
  return entry;
}

}  // namespace zq::host
