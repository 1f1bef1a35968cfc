#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"

namespace {

HANDLE AsHandle(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)); }

class TempFile {
 public:
  TempFile() {
    std::string pattern = testing::TempDir() + "zq_platform_files_XXXXXX";
    fd_ = mkstemp(pattern.data());
    path_ = pattern;
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  std::string path_;
};

LONGLONG SizeOf(HANDLE file) {
  LARGE_INTEGER size{};
  EXPECT_TRUE(GetFileSizeEx(file, &size));
  return size.QuadPart;
}

TEST(PlatformFiles, SetEndOfFileCutsAtTheCurrentPosition) {
  TempFile temp;
  ASSERT_GE(temp.fd(), 0);
  HANDLE file = AsHandle(temp.fd());
  const std::vector<uint8_t> bytes(100, 'x');
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, bytes.data(), 100, &written, nullptr));
  EXPECT_EQ(written, 100u);

  LARGE_INTEGER distance{};
  distance.QuadPart = 40;
  LARGE_INTEGER position{};
  ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_BEGIN));
  EXPECT_EQ(position.QuadPart, 40);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(SizeOf(file), 40);

  ASSERT_TRUE(WriteFile(file, "tail!", 5, &written, nullptr));
  EXPECT_EQ(SizeOf(file), 45);

  distance.QuadPart = 0;
  ASSERT_TRUE(SetFilePointerEx(file, distance, nullptr, FILE_BEGIN));
  std::vector<uint8_t> back(64);
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(file, back.data(), 64, &read, nullptr));
  ASSERT_EQ(read, 45u);
  EXPECT_EQ(std::string(back.begin() + 40, back.begin() + 45), "tail!");
}

TEST(PlatformFiles, WriteToAFullDeviceFailsAtTheWrite) {
  const int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // A device has no end to cut, so the preparation succeeds...
  EXPECT_TRUE(SetEndOfFile(AsHandle(fd)));
  // ...and the write reports the full disk.
  DWORD written = 77;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(AsHandle(fd), "abc", 3, &written, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_HANDLE_DISK_FULL);
  EXPECT_EQ(written, 0u);
  close(fd);
}

TEST(PlatformFiles, WriteDeliversEverythingThroughANonBlockingPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  EXPECT_TRUE(SetEndOfFile(AsHandle(ends[1])));

  std::vector<uint8_t> bytes(1 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> received;
  std::thread reader([&] {
    uint8_t chunk[4096];
    for (;;) {
      const ssize_t n = read(ends[0], chunk, sizeof chunk);
      if (n <= 0) break;
      received.insert(received.end(), chunk, chunk + n);
    }
  });
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(AsHandle(ends[1]), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  EXPECT_EQ(written, bytes.size());
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received, bytes);
}

TEST(PlatformFiles, WriteToAPipeWithoutReaderFailsWithoutTheSignal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  SetLastError(0);
  EXPECT_FALSE(WriteFile(AsHandle(ends[1]), "x", 1, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  // The process is still here, and no signal is left pending.
  sigset_t pending;
  ASSERT_EQ(sigpending(&pending), 0);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  close(ends[1]);
}

TEST(PlatformFiles, InvalidHandlesAreRefused) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  close(ends[1]);
  const HANDLE refused[] = {INVALID_HANDLE_VALUE, AsHandle(ends[1]),
                            reinterpret_cast<HANDLE>(static_cast<intptr_t>(INT64_C(1) << 40))};
  for (HANDLE handle : refused) {
    SCOPED_TRACE(reinterpret_cast<intptr_t>(handle));
    DWORD count = 9;
    SetLastError(0);
    EXPECT_FALSE(WriteFile(handle, "x", 1, &count, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(WriteFile(handle, "x", 0, &count, nullptr));
    EXPECT_FALSE(SetEndOfFile(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    LARGE_INTEGER size{};
    EXPECT_FALSE(GetFileSizeEx(handle, &size));
  }
}

}  // namespace
