#include "host/cli/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "host/cli/options.h"
#include "host/cli/signal_cleanup.h"
#include "host/file_reason.h"

namespace zq::cli {
namespace {

CliError Failure(const std::string& name, const std::string& what) {
  return CliError(name + ": " + what, kExitFailed);
}

void WriteAll(int fd, std::span<const uint8_t> bytes, const std::string& name) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Failure(name, zq::host::FileReason(errno));
    done += static_cast<size_t>(n);
  }
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputTarget::OutputTarget(const std::string& path) : shown_(path == "-" ? "standard output" : "-o " + path) {
  if (path == "-") {
    directFd_ = STDOUT_FILENO;
    return;
  }
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path target = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) target = path;
  const fs::file_status status = fs::status(target, error);
  if (fs::is_directory(status)) throw Failure(shown_, zq::host::FileReason(EISDIR));
  mode_t mode = NewFileMode();
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      directFd_ = ::open(target.c_str(), O_WRONLY);
      if (directFd_ < 0) throw Failure(shown_, zq::host::FileReason(errno));
      ownsDirect_ = true;
      return;
    }
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
    if (::access(target.c_str(), W_OK) != 0) throw Failure(shown_, zq::host::FileReason(errno));
  }
  target_ = target.string();
  std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  fd_ = MakeTemporaryFile(pattern);
  if (fd_ < 0) throw Failure(shown_, std::string("cannot write in its folder: ") + zq::host::FileReason(errno));
  temporary_ = pattern;
  ::fchmod(fd_, mode);
}

OutputTarget::~OutputTarget() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
  if (!temporary_.empty()) KeepOnSignal();
  if (ownsDirect_) ::close(directFd_);
}

void OutputTarget::Write(std::span<const uint8_t> pdf) {
  if (fd_ >= 0) {
    WriteAll(fd_, pdf, shown_);
  } else {
    pending_ = pdf;  // written on commit, so that a failure writes nothing
  }
}

void OutputTarget::Commit() {
  if (directFd_ >= 0) {
    WriteAll(directFd_, pending_, shown_);
    committed_ = true;
    return;
  }
  if (::fsync(fd_) != 0) throw Failure(shown_, zq::host::FileReason(errno));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw Failure(shown_, zq::host::FileReason(errno));
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw Failure(shown_, zq::host::FileReason(errno));
  committed_ = true;
  KeepOnSignal();
}

}  // namespace zq::cli
