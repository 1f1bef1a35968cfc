// The system directory: where the layer's own library lives, since it is
// what stands in for the system's libraries.
#include <dlfcn.h>

#include <climits>
#include <mutex>
#include <string>

#include "kernel/libraries.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace zq::platform {

// Worked out once and kept, failures included: an empty string means the directory could not be
// found, and later calls do not try again.
const std::u16string& SystemDirectory() {
  static std::once_flag once;
  static auto* directory = new std::u16string;
  std::call_once(once, [] {
    Dl_info info{};
    // The address of a function in this library makes dladdr name the file that contains it.
    if (dladdr(reinterpret_cast<const void*>(&GetSystemDirectoryW), &info) == 0 || info.dli_fname == nullptr) return;
    std::string path(info.dli_fname);
    const size_t slash = path.rfind('/');
    // A path such as /opt/lib/a.so gives /opt/lib; one without a slash, or directly under the
    // root, leaves the result empty.
    if (slash == std::string::npos || slash == 0) return;
    path.resize(slash);
    if (path.size() > INT_MAX / 2) return;
    const int units = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (units <= 0) return;
    directory->resize(static_cast<size_t>(units));
    if (MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), directory->data(), units) != units)
      directory->clear();
  });
  return *directory;
}

}  // namespace zq::platform

// The result excludes the terminator on success but includes it when room is short: for a
// directory of 7 units, size 7 returns 8 and size 8 returns 7.
extern "C" UINT GetSystemDirectoryW(WCHAR* buffer, UINT size) {
  const std::u16string& directory = zq::platform::SystemDirectory();
  if (directory.empty() || ZqTestShouldFail("GetSystemDirectoryW")) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  const auto length = static_cast<UINT>(directory.size());
  // Too little room: the size needed, terminator included.
  if (buffer == nullptr || size <= length) return length + 1;
  directory.copy(buffer, length);
  buffer[length] = 0;
  return length;
}
