// Files: a HANDLE is the file descriptor's value.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <ctime>

#include "kernel/errno_error.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

using zq::platform::ErrorFromErrno;

bool DescriptorOf(HANDLE file, int* fd) {
  const intptr_t value = reinterpret_cast<intptr_t>(file);
  if (value < 0 || value > INT_MAX) return false;
  *fd = static_cast<int>(value);
  return true;
}

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Waits until a non-blocking descriptor can take (or give) more bytes.
bool AwaitReady(int fd, short events) {
  pollfd waiting{fd, events, 0};
  for (;;) {
    if (poll(&waiting, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// the process where the caller expects a failed write. The signal is held
// back for this thread during the write, and one the write raised is taken
// back before the mask is restored.
class SigpipeHold {
 public:
  SigpipeHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    alreadyPending_ = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    active_ = pthread_sigmask(SIG_BLOCK, &pipe_, &previous_) == 0;
  }
  ~SigpipeHold() {
    if (active_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  SigpipeHold(const SigpipeHold&) = delete;
  SigpipeHold& operator=(const SigpipeHold&) = delete;

  void TakeBackRaised() {
    if (!active_ || alreadyPending_) return;
    const timespec noWait{};
    while (sigtimedwait(&pipe_, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }

 private:
  sigset_t pipe_;
  sigset_t previous_;
  bool alreadyPending_ = false;
  bool active_ = false;
};

}  // namespace

extern "C" {

BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written, void* overlapped) {
  if (written != nullptr) *written = 0;
  int fd = -1;
  if (!DescriptorOf(file, &fd) || fcntl(fd, F_GETFD) < 0) return Fail(ERROR_INVALID_HANDLE);
  if (overlapped != nullptr || (bytes == nullptr && count > 0)) return Fail(ERROR_INVALID_PARAMETER);
  if (ZqTestShouldFail("WriteFile")) return Fail(ERROR_WRITE_FAULT);

  const auto* cursor = static_cast<const BYTE*>(bytes);
  DWORD done = 0;
  SigpipeHold hold;
  // Short writes and interruptions continue until every byte is out.
  while (done < count) {
    const ssize_t n = write(fd, cursor + done, count - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      continue;
    }
    const int error = n < 0 ? errno : 0;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && AwaitReady(fd, POLLOUT)) continue;
    if (error == EPIPE) hold.TakeBackRaised();
    if (written != nullptr) *written = done;
    return Fail(error == 0 ? ERROR_WRITE_FAULT : ErrorFromErrno(error, ERROR_WRITE_FAULT));
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

BOOL ReadFile(HANDLE file, void* bytes, DWORD count, DWORD* read, void* overlapped) {
  if (read != nullptr) *read = 0;
  int fd = -1;
  struct stat status {};
  if (!DescriptorOf(file, &fd) || fstat(fd, &status) != 0) return Fail(ERROR_INVALID_HANDLE);
  if (overlapped != nullptr || (bytes == nullptr && count > 0)) return Fail(ERROR_INVALID_PARAMETER);

  // A file gives all that was asked up to its end; a pipe or a terminal
  // gives what it has.
  const bool untilEnd = S_ISREG(status.st_mode);
  auto* cursor = static_cast<BYTE*>(bytes);
  DWORD done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, cursor + done, count - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      if (untilEnd) continue;
      break;
    }
    if (n == 0) break;
    const int error = errno;
    if (error == EINTR) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && AwaitReady(fd, POLLIN)) continue;
    if (read != nullptr) *read = done;
    return Fail(ErrorFromErrno(error, ERROR_READ_FAULT));
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE file) {
  int fd = -1;
  struct stat status {};
  if (!DescriptorOf(file, &fd) || fstat(fd, &status) != 0) return Fail(ERROR_INVALID_HANDLE);
  if (ZqTestShouldFail("SetEndOfFile")) return Fail(ERROR_ACCESS_DENIED);
  // Pipes, terminals and devices have no end to move: there is nothing to
  // cut, and a failing device fails at the write instead.
  if (!S_ISREG(status.st_mode)) return TRUE;
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return Fail(ErrorFromErrno(errno, ERROR_INVALID_PARAMETER));
  for (;;) {
    if (ftruncate(fd, position) == 0) return TRUE;
    if (errno != EINTR) return Fail(ErrorFromErrno(errno, ERROR_WRITE_FAULT));
  }
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  int fd = -1;
  struct stat status {};
  if (!DescriptorOf(file, &fd) || fstat(fd, &status) != 0) return Fail(ERROR_INVALID_HANDLE);
  if (size == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  size->QuadPart = static_cast<LONGLONG>(status.st_size);
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  int fd = -1;
  if (!DescriptorOf(file, &fd)) return Fail(ERROR_INVALID_HANDLE);
  int whence = SEEK_SET;
  switch (method) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  const off_t position = lseek(fd, static_cast<off_t>(distance.QuadPart), whence);
  if (position < 0) return Fail(ErrorFromErrno(errno, ERROR_INVALID_PARAMETER));
  if (newPosition != nullptr) newPosition->QuadPart = static_cast<LONGLONG>(position);
  return TRUE;
}

}  // extern "C"
