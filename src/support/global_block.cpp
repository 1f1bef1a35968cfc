/*
 * Keeps one handle, its cached lock address and its flags in step. Allocate and Attach give up the
 * old handle before taking a new one, and Free unlocks first, so an object holds at most one lock
 * of its own.
 */
#include "support/global_block.h"

#include "platform/kernel.h"
#include "support/error.h"

void GlobalBlock::Allocate(size_t bytes, uint32_t gmemFlags) {
  Free();
  if (bytes == 0) return;
  HGLOBAL handle = GlobalAlloc(gmemFlags, bytes);
  if (handle == nullptr) ThrowBadAlloc();
  handle_ = handle;
  // Without GMEM_MOVEABLE the handle is the address itself.
  flags_ = (gmemFlags & GMEM_MOVEABLE) ? 0u : kFixed;
}

void GlobalBlock::Attach(HGLOBAL handle, uint32_t flags) {
  // Going on would free the very handle being attached; the flags passed in are ignored here.
  if (handle == handle_) return;
  Free();
  if (handle == nullptr) return;
  handle_ = handle;
  flags_ = flags;
}

uint8_t* GlobalBlock::Lock() {
  if (handle_ != nullptr && locked_ == nullptr) {
    void* address = GlobalLock(handle_);
    if (address == nullptr) ThrowBadAlloc();
    locked_ = static_cast<uint8_t*>(address);
  }
  return locked_;
}

void GlobalBlock::Unlock() {
  if (locked_ == nullptr) return;
  GlobalUnlock(handle_);
  locked_ = nullptr;
}

void GlobalBlock::Reallocate(size_t bytes, uint32_t gmemFlags) {
  if (handle_ == nullptr) {
    Allocate(bytes, gmemFlags);
    return;
  }
  const bool wasLocked = locked_ != nullptr;
  // A movable block may change its address, so the cached pointer is dropped and fetched again
  // afterwards.
  Unlock();
  // Once the block is movable its handle is no address, and Data() has to lock.
  if ((gmemFlags & (GMEM_MODIFY | GMEM_MOVEABLE)) == (GMEM_MODIFY | GMEM_MOVEABLE)) flags_ &= ~kFixed;
  HGLOBAL handle = GlobalReAlloc(handle_, bytes, gmemFlags);
  // On failure the old handle stays held, unlocked.
  if (handle == nullptr) ThrowBadAlloc();
  handle_ = handle;
  if (wasLocked) Lock();
}

void GlobalBlock::Free() {
  Unlock();
  if (handle_ != nullptr && (flags_ & kBorrowed) == 0) GlobalFree(handle_);
  handle_ = nullptr;
  flags_ = 0;
}

size_t GetGlobalSize(HGLOBAL handle) { return handle != nullptr ? GlobalSize(handle) : 0; }
