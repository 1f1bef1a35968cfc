// VirtualQuery over the process's own mapping table. The table is read
// afresh on every call (mappings change), streamed through a fixed buffer
// and left as soon as the region holding the address is complete.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kernel/errno_error.h"
#include "platform/kernel.h"

namespace {

struct Mapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  DWORD protect = 0;
};

DWORD ProtectionOf(bool read, bool write, bool execute) {
  if (execute) {
    if (write) return PAGE_EXECUTE_READWRITE;
    return read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
  }
  if (write) return PAGE_READWRITE;
  return read ? PAGE_READONLY : PAGE_NOACCESS;
}

// "start-end perms ..." with both addresses in hexadecimal.
bool ParseMapping(const char* line, size_t length, Mapping* mapping) {
  size_t at = 0;
  auto hex = [&](uintptr_t* value, char stop) {
    uintptr_t result = 0;
    size_t digits = 0;
    for (; at < length && line[at] != stop; ++at, ++digits) {
      const char c = line[at];
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        return false;
      }
      if (digits >= sizeof(uintptr_t) * 2) return false;
      result = (result << 4) | static_cast<uintptr_t>(digit);
    }
    if (at >= length || digits == 0) return false;
    ++at;  // the separator
    *value = result;
    return true;
  };
  if (!hex(&mapping->start, '-') || !hex(&mapping->end, ' ') || length - at < 3) return false;
  mapping->protect = ProtectionOf(line[at] == 'r', line[at + 1] == 'w', line[at + 2] == 'x');
  return mapping->start < mapping->end;
}

// Lines of /proc/self/maps, one at a time. Only the start of a line is of
// interest, so a line longer than the buffer is cut.
class MapsReader {
 public:
  MapsReader() : fd_(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
  ~MapsReader() {
    if (fd_ >= 0) close(fd_);
  }
  MapsReader(const MapsReader&) = delete;
  MapsReader& operator=(const MapsReader&) = delete;

  bool opened() const { return fd_ >= 0; }
  bool failed() const { return failed_; }

  bool Next(Mapping* mapping) {
    for (;;) {
      const char* line = buffer_ + begin_;
      const void* newline = std::memchr(line, '\n', end_ - begin_);
      if (newline != nullptr) {
        const size_t length = static_cast<size_t>(static_cast<const char*>(newline) - line);
        begin_ += length + 1;
        if (skipping_) {
          skipping_ = false;
          continue;
        }
        if (ParseMapping(line, length, mapping)) return true;
        continue;
      }
      if (begin_ == 0 && end_ == sizeof buffer_) {
        // No line end in a full buffer: take the head, drop the rest.
        const bool parsed = !skipping_ && ParseMapping(buffer_, end_, mapping);
        begin_ = end_ = 0;
        skipping_ = true;
        if (parsed) return true;
        continue;
      }
      std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
      const ssize_t n = read(fd_, buffer_ + end_, sizeof buffer_ - end_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed_ = true;
      if (n <= 0) {
        // A last line without its line end still counts.
        const bool parsed = end_ > 0 && !skipping_ && ParseMapping(buffer_, end_, mapping);
        begin_ = end_ = 0;
        return parsed;
      }
      end_ += static_cast<size_t>(n);
    }
  }

 private:
  int fd_;
  char buffer_[8192];
  size_t begin_ = 0;
  size_t end_ = 0;
  bool skipping_ = false;
  bool failed_ = false;
};

void Committed(uintptr_t address, const Mapping& region, MEMORY_BASIC_INFORMATION* info) {
  info->BaseAddress = reinterpret_cast<void*>(address);
  info->AllocationBase = reinterpret_cast<void*>(region.start);
  info->AllocationProtect = region.protect;
  info->RegionSize = region.end - address;
  info->State = MEM_COMMIT;
  info->Protect = region.protect;
  info->Type = MEM_PRIVATE;
}

void Free(uintptr_t address, uintptr_t end, MEMORY_BASIC_INFORMATION* info) {
  info->BaseAddress = reinterpret_cast<void*>(address);
  info->AllocationBase = nullptr;
  info->AllocationProtect = 0;
  info->RegionSize = end - address;
  info->State = MEM_FREE;
  info->Protect = PAGE_NOACCESS;
  info->Type = 0;
}

}  // namespace

extern "C" SIZE_T VirtualQuery(const void* address, MEMORY_BASIC_INFORMATION* info, SIZE_T length) {
  if (info == nullptr || length < sizeof *info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  static const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~(pageSize - 1);

  MapsReader maps;
  if (!maps.opened()) {
    SetLastError(zq::platform::ErrorFromErrno(errno, ERROR_ACCESS_DENIED));
    return 0;
  }
  // Adjacent mappings of equal protection form one region, so that a walk
  // over a range takes few steps.
  Mapping region;
  bool haveRegion = false;
  Mapping next;
  while (maps.Next(&next)) {
    // The table is read in pieces and may change in between: never step back.
    if (haveRegion && next.end <= region.end) continue;
    if (haveRegion && next.start < region.end) next.start = region.end;
    if (haveRegion && next.start == region.end && next.protect == region.protect) {
      region.end = next.end;
      continue;
    }
    if (haveRegion && page < region.end) {
      Committed(page, region, info);
      return sizeof *info;
    }
    if (page < next.start) {
      Free(page, next.start, info);
      return sizeof *info;
    }
    region = next;
    haveRegion = true;
  }
  if (maps.failed()) {
    SetLastError(ERROR_READ_FAULT);
    return 0;
  }
  if (haveRegion && page < region.end) {
    Committed(page, region, info);
    return sizeof *info;
  }
  // Above the last mapping: free up to the top of the address space (an
  // end of 0 wraps the size to 2^64 - page).
  Free(page, 0, info);
  return sizeof *info;
}
