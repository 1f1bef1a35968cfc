// Enhanced-metafile handles: the registry owns a copy of each metafile's
// bytes, checked to begin with a well-formed header. Values are never
// reused, so a deleted handle stays invalid.
#include "gdi/metafile_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/errno_error.h"
#include "kernel/handle_registry.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "platform/testing.h"

namespace {

using zq::platform::HandleKind;
using zq::platform::HandleRegistry;

// The header fields read here end with szlMillimeters at offset 80.
constexpr size_t kHeaderMinimum = 88;
constexpr size_t kSignatureOffset = 40;
constexpr size_t kBytesOffset = 48;

struct Metafile {
  std::vector<BYTE> bytes;
};

HandleRegistry<Metafile>& Metafiles() {
  static auto* metafiles = new HandleRegistry<Metafile>(HandleKind::Metafile);
  return *metafiles;
}

uint32_t ReadU32(const BYTE* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// The metafile's length (nBytes) when the bytes begin with a well-formed
// header that fits them, else 0.
size_t CheckedLength(const BYTE* bits, size_t size) {
  if (bits == nullptr || size < kHeaderMinimum) return 0;
  const uint32_t type = ReadU32(bits);
  const uint32_t recordSize = ReadU32(bits + 4);
  const uint32_t length = ReadU32(bits + kBytesOffset);
  if (type != EMR_HEADER || recordSize < kHeaderMinimum || recordSize > size || recordSize % 4 != 0 ||
      ReadU32(bits + kSignatureOffset) != ENHMETA_SIGNATURE || length < recordSize || length > size)
    return 0;
  return length;
}

HENHMETAFILE Refuse(DWORD code) {
  SetLastError(code);
  return nullptr;
}

// Files the bytes of a metafile that CheckedLength has accepted.
HENHMETAFILE Register(std::vector<BYTE>&& bytes) {
  auto& metafiles = Metafiles();
  try {
    Metafile metafile{std::move(bytes)};
    auto lock = metafiles.Acquire();
    return reinterpret_cast<HENHMETAFILE>(metafiles.Add(lock, std::move(metafile)));
  } catch (...) {
    return Refuse(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// Copies the first `length` bytes.
HENHMETAFILE Register(const BYTE* bits, size_t length) {
  try {
    return Register(std::vector<BYTE>(bits, bits + length));
  } catch (...) {
    return Refuse(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// The whole content of a regular file, or false with the last error set.
bool ReadWholeFile(const std::string& path, std::vector<BYTE>* content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(zq::platform::ErrorFromErrno(errno, ERROR_FILE_NOT_FOUND));
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat status {};
  // A metafile's size is a UINT; larger files cannot be one.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > static_cast<off_t>(UINT32_MAX)) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  content->resize(static_cast<size_t>(status.st_size));
  size_t done = 0;
  while (done < content->size()) {
    const ssize_t n = read(fd, content->data() + done, content->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(zq::platform::ErrorFromErrno(errno, ERROR_READ_FAULT));
      return false;
    }
    if (n == 0) break;  // the file shrank meanwhile
    done += static_cast<size_t>(n);
  }
  content->resize(done);
  return true;
}

}  // namespace

namespace zq::platform {

bool IsLiveMetafile(uintptr_t value) {
  auto& metafiles = Metafiles();
  auto lock = metafiles.Acquire();
  return metafiles.Find(lock, value) != nullptr;
}

}  // namespace zq::platform

extern "C" {

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* bits) {
  const size_t length = CheckedLength(bits, size);
  if (length == 0) return Refuse(ERROR_INVALID_DATA);
  if (ZqTestShouldFail("SetEnhMetaFileBits")) return Refuse(ERROR_NOT_ENOUGH_MEMORY);
  return Register(bits, length);
}

HENHMETAFILE GetEnhMetaFileW(const WCHAR* path) {
  if (path == nullptr) return Refuse(ERROR_INVALID_PARAMETER);
  if (ZqTestShouldFail("GetEnhMetaFileW")) return Refuse(ERROR_NOT_ENOUGH_MEMORY);
  try {
    const int needed = WideCharToMultiByte(CP_UTF8, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1) return Refuse(ERROR_FILE_NOT_FOUND);
    std::string utf8(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8.data(), needed, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(needed - 1));
    std::vector<BYTE> content;
    if (!ReadWholeFile(utf8, &content)) return nullptr;
    const size_t length = CheckedLength(content.data(), content.size());
    if (length == 0) return Refuse(ERROR_INVALID_DATA);
    // The bytes read are the handle's: a file is held once, not twice.
    content.resize(length);
    return Register(std::move(content));
  } catch (...) {
    return Refuse(ERROR_NOT_ENOUGH_MEMORY);
  }
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer) {
  auto& metafiles = Metafiles();
  auto lock = metafiles.Acquire();
  const Metafile* entry = metafiles.Find(lock, reinterpret_cast<uintptr_t>(metafile));
  if (entry == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (ZqTestShouldFail("GetEnhMetaFileBits")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const auto length = static_cast<UINT>(entry->bytes.size());
  if (buffer == nullptr) return length;
  const UINT copied = size < length ? size : length;
  std::memcpy(buffer, entry->bytes.data(), copied);
  return copied;
}

const BYTE* ZqEnhMetaFileView(HENHMETAFILE metafile, UINT* size) {
  if (size != nullptr) *size = 0;
  auto& metafiles = Metafiles();
  auto lock = metafiles.Acquire();
  // Entries stay where they are until erased, so the bytes outlive the lock.
  const Metafile* entry = metafiles.Find(lock, reinterpret_cast<uintptr_t>(metafile));
  if (entry == nullptr || size == nullptr) {
    SetLastError(entry == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (ZqTestShouldFail("ZqEnhMetaFileView")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  *size = static_cast<UINT>(entry->bytes.size());
  return entry->bytes.data();
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  auto& metafiles = Metafiles();
  auto lock = metafiles.Acquire();
  if (!metafiles.Erase(lock, reinterpret_cast<uintptr_t>(metafile))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
