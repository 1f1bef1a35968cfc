#include "fonts/font_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <map>
#include <utility>

#include "fonts/font_face.h"

namespace zq::platform {

namespace {

// Faces kept open after their last logical font is gone, so that fonts
// created again and again (one per page or per measurement) reuse them.
constexpr size_t kRecentFaces = 16;
// GetFontData answers sizes as DWORDs, with 0xFFFFFFFF for an error.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFEull;

struct FaceCache {
  std::map<std::string, std::weak_ptr<const FontFile>> files;
  std::map<std::pair<std::string, uint32_t>, std::weak_ptr<FontFace>> faces;
  std::deque<std::shared_ptr<FontFace>> recent;
};

FaceCache& Cache() {
  static auto* cache = new FaceCache;
  return *cache;
}

// The whole file, or null when it cannot be read or is too large.
std::shared_ptr<const FontFile> ReadFontFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto file = std::make_shared<FontFile>();
  file->path = path;
  struct stat info {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
            static_cast<uint64_t>(info.st_size) <= kMaxFileSize;
  if (ok) {
    try {
      file->bytes.resize(static_cast<size_t>(info.st_size));
    } catch (...) {
      ok = false;
    }
  }
  size_t done = 0;
  while (ok && done < file->bytes.size()) {
    const ssize_t n = read(fd, file->bytes.data() + done, file->bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  close(fd);
  return ok ? file : nullptr;
}

}  // namespace

std::recursive_mutex& FontLock() {
  static auto* lock = new std::recursive_mutex;
  return *lock;
}

FT_Library FreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library created = nullptr;
    return FT_Init_FreeType(&created) == 0 ? created : nullptr;
  }();
  return library;
}

std::shared_ptr<FontFace> OpenFace(const std::string& path, uint32_t index) {
  FaceCache& cache = Cache();
  const auto key = std::make_pair(path, index);
  auto found = cache.faces.find(key);
  std::shared_ptr<FontFace> face = found == cache.faces.end() ? nullptr : found->second.lock();
  if (face == nullptr) {
    std::shared_ptr<const FontFile> file;
    if (auto known = cache.files.find(path); known != cache.files.end()) file = known->second.lock();
    if (file == nullptr) file = ReadFontFile(path);
    if (file == nullptr) return nullptr;
    cache.files[path] = file;
    face = FontFace::Open(file, index);
    if (face == nullptr) return nullptr;
    cache.faces[key] = face;
  }
  // Most recent last; a face already kept moves to the end.
  for (auto it = cache.recent.begin(); it != cache.recent.end(); ++it) {
    if (*it == face) {
      cache.recent.erase(it);
      break;
    }
  }
  cache.recent.push_back(face);
  if (cache.recent.size() > kRecentFaces) cache.recent.pop_front();
  // Forget the entries whose objects are gone.
  std::erase_if(cache.faces, [](const auto& entry) { return entry.second.expired(); });
  std::erase_if(cache.files, [](const auto& entry) { return entry.second.expired(); });
  return face;
}

}  // namespace zq::platform
