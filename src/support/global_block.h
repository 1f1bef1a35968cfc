// Owner or borrower of a movable global memory block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

class GlobalBlock {
 public:
  static constexpr uint32_t kBorrowed = 1;
  static constexpr uint32_t kFixed = 2;

  GlobalBlock() = default;
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  ~GlobalBlock() { Free(); }

  // Releases what is held, then allocates (a zero size leaves it empty).
  // Throws std::bad_alloc on failure.
  void Allocate(size_t bytes, uint32_t gmemFlags);
  // Takes a handle with the given flags (kBorrowed for host data). The held
  // handle again is a no-op; a null handle leaves the block empty.
  void Attach(HGLOBAL handle, uint32_t flags);
  // Locks once; a failed lock throws std::bad_alloc. Null for an empty block.
  uint8_t* Lock();
  // The locked address, the handle itself for a fixed block, else Lock().
  uint8_t* Data() { return locked_ ? locked_ : ((flags_ & kFixed) ? static_cast<uint8_t*>(handle_) : Lock()); }
  void Unlock();
  // Grows or shrinks, keeping the lock state. Throws std::bad_alloc.
  void Reallocate(size_t bytes, uint32_t gmemFlags);
  // Unlocks, frees unless borrowed, and clears.
  void Free();

  HGLOBAL handle() const { return handle_; }
  uint8_t* locked() const { return locked_; }
  uint32_t flags() const { return flags_; }
  void SetBorrowed() { flags_ |= kBorrowed; }

 private:
  HGLOBAL handle_ = nullptr;
  uint8_t* locked_ = nullptr;
  uint32_t flags_ = 0;
};

// GlobalSize of a handle, 0 for an invalid one; bounds host blocks.
size_t GetGlobalSize(HGLOBAL handle);
