/*
 * Creates uniquely named files in the test output folder, fills them and reads files back. Both
 * writers go through CreateUnique, which makes the folder and an open, empty file. They then own
 * its descriptor through FileDescriptor, so a throw does not leak it.
 */
#include "tests/support/output_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zq::test {
namespace {

// Reads errno, so call it straight after the failing call.
std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Closes the descriptor on every path.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Leaves -1 behind, which makes the destructor skip its close.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Only letters, digits, '-' and '_' from a caller's stem: test names can
// hold '/' (parameterised tests), which must not become folders.
std::string SafeStem(std::string_view stem) {
  // For example, "Pages/Two.1" becomes "Pages_Two_1".
  std::string out;
  for (char c : stem) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
    out += keep ? c : '_';
  }
  return out.empty() ? "output" : out;
}

std::pair<std::string, int> CreateUnique(std::string_view stem, std::string_view extension) {
  const std::string dir = ZQ_TEST_OUTPUT_DIR;
  // A folder that is already there is fine; its parent must exist, since mkdir makes one level
  // only.
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error(SystemError(dir));
  std::string pattern = dir + "/" + SafeStem(stem) + "-XXXXXX" + std::string(extension);
  // mkstemps replaces the six X in place, so it needs a writable, NUL-terminated buffer; the
  // length of the extension (4 for ".pdf") tells it where they end.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemps(name.data(), static_cast<int>(extension.size()));
  if (fd < 0) throw std::runtime_error(SystemError(pattern));
  return {std::string(name.data()), fd};
}

}  // namespace

std::string UniqueOutputPath(std::string_view stem, std::string_view extension) {
  auto [path, fd] = CreateUnique(stem, extension);
  // Only the descriptor is closed; the empty file stays and keeps the name taken.
  FileDescriptor closer(fd);
  return path;
}

std::string WriteOutputFile(std::string_view stem, std::string_view bytes,
                            std::string_view extension) {
  auto [path, rawFd] = CreateUnique(stem, extension);
  FileDescriptor fd(rawFd);
  size_t done = 0;
  while (done < bytes.size()) {
    // write may accept only part of the bytes, so the loop goes on from what is done and repeats
    // an interrupted call.
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error(SystemError(path));
    done += static_cast<size_t>(n);
  }
  // Closed by hand because close can report a late write error; release comes first so that the
  // destructor does not close it again.
  if (::close(fd.release()) != 0) throw std::runtime_error(SystemError(path));
  return path;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace zq::test
