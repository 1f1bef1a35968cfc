/*
 * Gives the contents of a path as one span, whichever way they were obtained. The constructor maps
 * a non-empty regular file, or reads other sources to their end into a vector. The descriptor is
 * needed only during construction, since a mapping survives its closing. The span is valid only
 * while the object lives.
 */
#include "host/cli/input_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/cli/options.h"
#include "host/cli/status_text.h"
#include "host/file_reason.h"

namespace zq::cli {
namespace {

CliError Failure(const std::string& path, const std::string& what) { return CliError(path + ": " + what, kExitFailed); }

// Closes the descriptor on each way out of the constructor, the throwing ones included.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

}  // namespace

InputFile::InputFile(const std::string& path, const std::string& shown) {
  const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) throw Failure(shown, zq::host::FileReason(errno));
  struct stat status {};
  if (::fstat(file.fd, &status) != 0) throw Failure(shown, zq::host::FileReason(errno));
  if (S_ISDIR(status.st_mode)) throw Failure(shown, zq::host::FileReason(EISDIR));
  const auto tooLarge = [&] { return Failure(shown, "too large (4 GiB at most)"); };
  if (S_ISREG(status.st_mode)) {
    // The largest size accepted is 4294967295 bytes, so a length always fits in 32 bits.
    if (static_cast<uint64_t>(status.st_size) > UINT32_MAX) throw tooLarge();
    mappedSize_ = static_cast<size_t>(status.st_size);
    // mmap refuses a length of 0; with no mapping, bytes() falls back to the empty vector.
    if (mappedSize_ == 0) return;
    mapping_ = ::mmap(nullptr, mappedSize_, PROT_READ, MAP_PRIVATE, file.fd, 0);
    if (mapping_ == MAP_FAILED) {
      mapping_ = nullptr;
      const int error = errno;
      throw Failure(shown, error == ENOMEM ? OutOfMemoryText() : zq::host::FileReason(error));
    }
    ::madvise(mapping_, mappedSize_, MADV_SEQUENTIAL);
    return;
  }
  uint8_t chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd, chunk, sizeof chunk);
    // A signal that interrupts the read is no failure, so the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(shown, zq::host::FileReason(errno));
    if (n == 0) break;
    // The total is checked before the chunk is added, as such a source does not tell its size
    // beforehand.
    if (read_.size() + static_cast<size_t>(n) > UINT32_MAX) throw tooLarge();
    read_.insert(read_.end(), chunk, chunk + n);
  }
}

InputFile::~InputFile() {
  if (mapping_ != nullptr) ::munmap(mapping_, mappedSize_);
}

std::span<const uint8_t> InputFile::bytes() const {
  if (mapping_ != nullptr) return {static_cast<const uint8_t*>(mapping_), mappedSize_};
  return read_;
}

}  // namespace zq::cli
