/*
 * Checks the Win32 global memory calls through whole block lifetimes: allocate, lock to reach the
 * bytes, resize or convert, then free. A movable block's handle differs from its address and
 * survives resizing, while a fixed block's handle is its address and changes when it moves. Locks
 * are counted for movable blocks and decide whether a resize may move the data. Several calls
 * return the same value for success and failure, so the tests read the last error straight after
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/kernel.h"

namespace {

TEST(PlatformGlobalMemory, MovableBlockIsAnOpaqueHandleWithALockCount) {
  HGLOBAL block = GlobalAlloc(GHND, 100);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 100u);

  auto* first = static_cast<uint8_t*>(GlobalLock(block));
  ASSERT_NE(first, nullptr);
  EXPECT_NE(static_cast<void*>(first), block);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(first[i], 0) << i;
  // Locking again returns the same address and raises the count to two.
  EXPECT_EQ(GlobalLock(block), first);

  // Two locks: the first unlock leaves it locked, the second reports the
  // block unlocked without an error, a third is an error.
  EXPECT_TRUE(GlobalUnlock(block));
  // A nonzero value is planted so the next check proves that the final unlock resets the last
  // error itself. FALSE alone cannot tell "now unlocked" from a failure.
  SetLastError(12345);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);

  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(PlatformGlobalMemory, FixedBlockHandleIsItsAddress) {
  HGLOBAL block = GlobalAlloc(GPTR, 16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalLock(block), block);
  std::memset(block, 0xAB, 16);
  EXPECT_EQ(GlobalSize(block), 16u);
  // A fixed block has no lock to release, so FALSE here comes with ERROR_SUCCESS.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(PlatformGlobalMemory, ReallocationKeepsContentAndZeroesGrownBytesOnRequest) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), "abcdefgh", 8);
  GlobalUnlock(block);

  // Unlocked movable blocks may move; the handle stays.
  HGLOBAL grown = GlobalReAlloc(block, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_EQ(grown, block);
  EXPECT_EQ(GlobalSize(block), 100000u);
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  EXPECT_EQ(std::memcmp(bytes, "abcdefgh", 8), 0);
  for (size_t i = 8; i < 100000; ++i) ASSERT_EQ(bytes[i], 0) << i;

  // Shrinking, filling the tail, and growing again within the allocation
  // must zero the bytes exposed again.
  ASSERT_EQ(GlobalReAlloc(block, 4, 0), block);
  EXPECT_EQ(GlobalSize(block), 4u);
  std::memset(bytes + 4, 0xEE, 100);
  // Growing from 4 to 50 bytes must clear bytes 4 to 49, which now hold 0xEE from the fill.
  ASSERT_EQ(GlobalReAlloc(block, 50, GMEM_ZEROINIT), block);
  // This is the second lock on the block, hence one TRUE and then one FALSE from the unlocks
  // below.
  bytes = static_cast<uint8_t*>(GlobalLock(block));
  EXPECT_EQ(std::memcmp(bytes, "abcd", 4), 0);
  for (size_t i = 4; i < 50; ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_TRUE(GlobalUnlock(block));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(PlatformGlobalMemory, LockedBlockMovesOnlyWhenAllowed) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  std::memcpy(GlobalLock(block), "0123456789ABCDEF", 16);

  // Without GMEM_MOVEABLE a locked block can only grow in place. The failed call must leave the
  // block and its size as they were.
  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GlobalSize(block), 16u);

  ASSERT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE), block);
  // Locks again because the move may have made the earlier address stale. The block is then freed
  // with locks outstanding, which must still succeed.
  EXPECT_EQ(std::memcmp(GlobalLock(block), "0123456789ABCDEF", 16), 0);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(PlatformGlobalMemory, FixedBlockMovesToANewAddressOrBecomesMovable) {
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  ASSERT_NE(fixed, nullptr);
  std::memcpy(fixed, "fixedblk", 8);
  EXPECT_EQ(GlobalReAlloc(fixed, 1 << 20, 0), nullptr);

  // On a fixed block this flag only permits a move. The result is still fixed, as locking it
  // returns the handle itself, so callers must switch to the new handle.
  HGLOBAL moved = GlobalReAlloc(fixed, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalLock(moved), moved);
  EXPECT_EQ(std::memcmp(moved, "fixedblk", 8), 0);
  EXPECT_NE(moved, fixed);
  EXPECT_EQ(GlobalSize(fixed), 0u);

  // Modify changes the kind only: the address is no longer a handle.
  HGLOBAL movable = GlobalReAlloc(moved, 0, GMEM_MODIFY | GMEM_MOVEABLE);
  ASSERT_NE(movable, nullptr);
  EXPECT_NE(movable, moved);
  EXPECT_EQ(GlobalSize(moved), 0u);
  EXPECT_EQ(GlobalSize(movable), static_cast<SIZE_T>(1 << 20));
  EXPECT_EQ(GlobalLock(movable), moved);
  // A movable block stays as it is under modify.
  EXPECT_EQ(GlobalReAlloc(movable, 0, GMEM_MODIFY), movable);
  EXPECT_EQ(GlobalFree(movable), nullptr);
}

TEST(PlatformGlobalMemory, ForeignAndFreedHandlesAreRefused) {
  HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_EQ(GlobalFree(freed), nullptr);
  int local = 0;
  std::vector<uint8_t> heap(32);
  // Some of these values are not readable addresses, so a handle must be looked up and never read
  // through to test it.
  const HGLOBAL refused[] = {
      freed,
      &local,
      heap.data(),
      reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(1)),
      // Shaped like a movable handle, but never handed out.
      reinterpret_cast<HGLOBAL>((static_cast<uintptr_t>(1) << 60) | 1),
      reinterpret_cast<HGLOBAL>(~static_cast<uintptr_t>(0)),
  };
  for (HGLOBAL handle : refused) {
    SCOPED_TRACE(reinterpret_cast<uintptr_t>(handle));
    SetLastError(0);
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalReAlloc(handle, 8, GMEM_MOVEABLE), nullptr);
    // GlobalFree returns the handle on failure and null on success. Freeing null therefore counts
    // as success.
    EXPECT_EQ(GlobalFree(handle), handle);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

// Each thread works only on its own blocks, so what is shared is the bookkeeping behind the
// handles. The thread's number in the first byte must survive the resize; another thread's number
// there would mean blocks were mixed up.
TEST(PlatformGlobalMemory, ThreadsShareTheBlocks) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 500; ++i) {
        HGLOBAL block = GlobalAlloc(GHND, 64);
        auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
        ASSERT_NE(bytes, nullptr);
        bytes[0] = static_cast<uint8_t>(t);
        GlobalUnlock(block);
        ASSERT_EQ(GlobalReAlloc(block, 4096, GMEM_MOVEABLE), block);
        ASSERT_EQ(static_cast<uint8_t*>(GlobalLock(block))[0], t);
        GlobalUnlock(block);
        ASSERT_EQ(GlobalFree(block), nullptr);
      }
    });
  }
  for (auto& thread : threads) thread.join();
}

}  // namespace
