// Global memory blocks. A fixed block's handle is its address; a movable
// block is named by an opaque value and reached through GlobalLock, which
// counts its locks. Every call first finds the handle in the registry, so a
// value the layer did not hand out (or has freed) is refused, never touched.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "kernel/handle_registry.h"
#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

using zq::platform::HandleKind;
using zq::platform::HandleRegistry;

struct Block {
  BYTE* data = nullptr;
  SIZE_T size = 0;      // what the caller asked for; GlobalSize answers it
  SIZE_T capacity = 0;  // what is allocated; shrinking keeps it
  bool movable = false;
  UINT locks = 0;
};

HandleRegistry<Block>& Blocks() {
  static auto* blocks = new HandleRegistry<Block>(HandleKind::GlobalMemory);
  return *blocks;
}

// No block is larger than the address space can index.
constexpr SIZE_T kMaximumBytes = static_cast<SIZE_T>(PTRDIFF_MAX) / 2;

BYTE* AllocateBytes(SIZE_T bytes, bool zero) {
  const SIZE_T allocated = bytes == 0 ? 1 : bytes;
  void* data = zero ? std::calloc(allocated, 1) : std::malloc(allocated);
  return static_cast<BYTE*>(data);
}

uintptr_t Key(HGLOBAL handle) { return reinterpret_cast<uintptr_t>(handle); }

template <class T>
T Fail(DWORD code, T answer) {
  SetLastError(code);
  return answer;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (bytes > kMaximumBytes || ZqTestShouldFail("GlobalAlloc")) return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  BYTE* data = AllocateBytes(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (data == nullptr) return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  const bool movable = (flags & GMEM_MOVEABLE) != 0;
  auto& blocks = Blocks();
  try {
    auto lock = blocks.Acquire();
    const Block block{data, bytes, bytes == 0 ? 1 : bytes, movable, 0};
    if (movable) return reinterpret_cast<HGLOBAL>(blocks.Add(lock, block));
    blocks.Insert(lock, Key(data), block);
    return data;
  } catch (...) {
    std::free(data);
    return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
}

HGLOBAL GlobalReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
  auto& blocks = Blocks();
  auto lock = blocks.Acquire();
  Block* block = blocks.Find(lock, Key(handle));
  if (block == nullptr) return Fail<HGLOBAL>(ERROR_INVALID_HANDLE, nullptr);
  if (ZqTestShouldFail("GlobalReAlloc")) return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);

  try {
    if ((flags & GMEM_MODIFY) != 0) {
      // Only the kind changes; a fixed block made movable gets an opaque
      // handle and its address stops being one.
      if (block->movable || (flags & GMEM_MOVEABLE) == 0) return handle;
      Block moved = *block;
      moved.movable = true;
      const uintptr_t value = blocks.Add(lock, moved);
      blocks.Erase(lock, Key(handle));
      return reinterpret_cast<HGLOBAL>(value);
    }

    if (bytes > kMaximumBytes) return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    const bool zero = (flags & GMEM_ZEROINIT) != 0;
    if (bytes <= block->capacity) {
      if (zero && bytes > block->size) std::memset(block->data + block->size, 0, bytes - block->size);
      block->size = bytes;
      return handle;
    }

    // Growing needs a new place. A fixed block, or a locked movable one,
    // may only move when the caller allows it.
    const bool mayMove = (flags & GMEM_MOVEABLE) != 0 || (block->movable && block->locks == 0);
    if (!mayMove) return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    BYTE* data = AllocateBytes(bytes, false);
    if (data == nullptr) return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    std::memcpy(data, block->data, block->size);
    if (zero) std::memset(data + block->size, 0, bytes - block->size);

    if (block->movable) {
      std::free(block->data);
      block->data = data;
      block->size = block->capacity = bytes;
      return handle;
    }
    Block moved = *block;
    moved.data = data;
    moved.size = moved.capacity = bytes;
    try {
      blocks.Insert(lock, Key(data), moved);
    } catch (...) {
      std::free(data);
      throw;
    }
    std::free(block->data);
    blocks.Erase(lock, Key(handle));
    return data;
  } catch (...) {
    return Fail<HGLOBAL>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  }
}

void* GlobalLock(HGLOBAL handle) {
  auto& blocks = Blocks();
  auto lock = blocks.Acquire();
  Block* block = blocks.Find(lock, Key(handle));
  if (block == nullptr) return Fail<void*>(ERROR_INVALID_HANDLE, nullptr);
  if (ZqTestShouldFail("GlobalLock")) return Fail<void*>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
  if (block->movable && block->locks < UINT32_MAX) ++block->locks;
  return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle) {
  auto& blocks = Blocks();
  auto lock = blocks.Acquire();
  Block* block = blocks.Find(lock, Key(handle));
  if (block == nullptr) return Fail<BOOL>(ERROR_INVALID_HANDLE, FALSE);
  // FALSE with no error means "now unlocked"; a fixed block counts no locks.
  if (!block->movable) return Fail<BOOL>(ERROR_SUCCESS, FALSE);
  if (block->locks == 0) return Fail<BOOL>(ERROR_NOT_LOCKED, FALSE);
  --block->locks;
  if (block->locks == 0) return Fail<BOOL>(ERROR_SUCCESS, FALSE);
  return TRUE;
}

SIZE_T GlobalSize(HGLOBAL handle) {
  auto& blocks = Blocks();
  auto lock = blocks.Acquire();
  const Block* block = blocks.Find(lock, Key(handle));
  if (block == nullptr) return Fail<SIZE_T>(ERROR_INVALID_HANDLE, 0);
  return block->size;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  if (handle == nullptr) return nullptr;
  auto& blocks = Blocks();
  auto lock = blocks.Acquire();
  Block* block = blocks.Find(lock, Key(handle));
  if (block == nullptr) return Fail<HGLOBAL>(ERROR_INVALID_HANDLE, handle);
  std::free(block->data);
  blocks.Erase(lock, Key(handle));
  return nullptr;
}

}  // extern "C"
