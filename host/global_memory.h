// Owner of a global memory block of the platform: the host hands such blocks
// to the filter through the settings record and receives the PDF in one.
#pragma once

#include <span>

#include "host/byte_writer.h"
#include "platform/kernel.h"

namespace zq::host {

class GlobalMemory {
 public:
  GlobalMemory() = default;
  // A new movable block holding a copy of the bytes; throws
  // std::runtime_error when the platform refuses.
  static GlobalMemory Allocate(std::span<const uint8_t> bytes, UINT flags = GMEM_MOVEABLE);
  // Takes over a block that someone else allocated (e.g. the filter's PDF).
  static GlobalMemory Adopt(HGLOBAL handle);

  ~GlobalMemory();
  GlobalMemory(GlobalMemory&& other) noexcept;
  GlobalMemory& operator=(GlobalMemory&& other) noexcept;
  GlobalMemory(const GlobalMemory&) = delete;
  GlobalMemory& operator=(const GlobalMemory&) = delete;

  HGLOBAL get() const { return handle_; }
  HGLOBAL release();
  explicit operator bool() const { return handle_ != nullptr; }

  // A copy of the block's first `count` bytes (all of them by default);
  // throws std::runtime_error when it cannot be locked or is smaller.
  Bytes Read() const;
  Bytes Read(size_t count) const;

 private:
  explicit GlobalMemory(HGLOBAL handle) : handle_(handle) {}
  void Free();

  HGLOBAL handle_ = nullptr;
};

}  // namespace zq::host
