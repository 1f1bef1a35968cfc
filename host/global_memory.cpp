#include "host/global_memory.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace zq::host {

GlobalMemory GlobalMemory::Allocate(std::span<const uint8_t> bytes, UINT flags) {
  GlobalMemory block(GlobalAlloc(flags, bytes.size()));
  if (!block) {
    throw std::runtime_error("GlobalAlloc of " + std::to_string(bytes.size()) +
                             " bytes failed, error " + std::to_string(GetLastError()));
  }
  if (!bytes.empty()) {
    void* p = GlobalLock(block.get());
    if (!p) throw std::runtime_error("GlobalLock of a new block failed");
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(block.get());
  }
  return block;
}

GlobalMemory GlobalMemory::Adopt(HGLOBAL handle) { return GlobalMemory(handle); }

GlobalMemory::~GlobalMemory() { Free(); }

GlobalMemory::GlobalMemory(GlobalMemory&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

GlobalMemory& GlobalMemory::operator=(GlobalMemory&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

HGLOBAL GlobalMemory::release() { return std::exchange(handle_, nullptr); }

void GlobalMemory::Free() {
  if (handle_) GlobalFree(handle_);
  handle_ = nullptr;
}

Bytes GlobalMemory::Read() const { return Read(GlobalSize(handle_)); }

Bytes GlobalMemory::Read(size_t count) const {
  if (count == 0) return {};
  if (GlobalSize(handle_) < count) throw std::runtime_error("the global block is too small");
  const void* p = GlobalLock(handle_);
  if (!p) throw std::runtime_error("GlobalLock failed");
  const auto* first = static_cast<const uint8_t*>(p);
  Bytes bytes(first, first + count);
  GlobalUnlock(handle_);
  return bytes;
}

}  // namespace zq::host
