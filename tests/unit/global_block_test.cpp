#include "support/global_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

class GlobalBlockTest : public testing::Test {
 protected:
  void TearDown() override { ZqTestClearFaults(); }
};

TEST_F(GlobalBlockTest, AllocateMoveableAndFixed) {
  GlobalBlock moveable;
  moveable.Allocate(100, GHND);
  ASSERT_NE(moveable.handle(), nullptr);
  EXPECT_EQ(moveable.flags(), 0u);
  EXPECT_EQ(moveable.locked(), nullptr);
  EXPECT_GE(GetGlobalSize(moveable.handle()), 100u);
  uint8_t* p = moveable.Data();  // a moveable block is locked for its address
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(moveable.locked(), p);
  EXPECT_EQ(moveable.Lock(), p);  // locks once
  for (int i = 0; i < 100; ++i) EXPECT_EQ(p[i], 0);  // zero-initialised
  moveable.Unlock();
  EXPECT_EQ(moveable.locked(), nullptr);

  GlobalBlock fixed;
  fixed.Allocate(16, GPTR);
  ASSERT_NE(fixed.handle(), nullptr);
  EXPECT_EQ(fixed.flags(), GlobalBlock::kFixed);
  // The handle of a fixed block is its address: no lock is taken.
  EXPECT_EQ(fixed.Data(), static_cast<uint8_t*>(fixed.handle()));
  EXPECT_EQ(fixed.locked(), nullptr);
}

TEST_F(GlobalBlockTest, ZeroSizeAndReallocationOfAnEmptyBlock) {
  GlobalBlock block;
  block.Allocate(0, GHND);
  EXPECT_EQ(block.handle(), nullptr);
  EXPECT_EQ(block.Lock(), nullptr);
  block.Reallocate(64, GHND);  // an empty block is allocated
  ASSERT_NE(block.handle(), nullptr);
  EXPECT_GE(GetGlobalSize(block.handle()), 64u);
  block.Allocate(0, GHND);  // releases what is held and stays empty
  EXPECT_EQ(block.handle(), nullptr);
}

TEST_F(GlobalBlockTest, ReallocateKeepsLockStateAndContent) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    GlobalBlock block;
    block.Allocate(8, GHND);
    std::memcpy(block.Lock(), "abcdefgh", 8);
    if (!locked) block.Unlock();
    block.Reallocate(100000, GMEM_MOVEABLE | GMEM_ZEROINIT);
    EXPECT_EQ(block.locked() != nullptr, locked);
    EXPECT_GE(GetGlobalSize(block.handle()), 100000u);
    const uint8_t* p = block.Data();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 8), "abcdefgh");
    EXPECT_EQ(p[99999], 0);
  }
}

TEST_F(GlobalBlockTest, BorrowedBlockIsNeverFreed) {
  HGLOBAL host = GlobalAlloc(GHND, 32);
  ASSERT_NE(host, nullptr);
  {
    GlobalBlock block;
    block.Attach(host, GlobalBlock::kBorrowed);
    EXPECT_EQ(block.handle(), host);
    EXPECT_EQ(block.flags(), GlobalBlock::kBorrowed);
    ASSERT_NE(block.Lock(), nullptr);
    block.Free();
    EXPECT_EQ(block.handle(), nullptr);
    EXPECT_EQ(block.locked(), nullptr);
    EXPECT_EQ(block.flags(), 0u);
    EXPECT_GE(GlobalSize(host), 32u);  // still the host's block
    block.Attach(host, GlobalBlock::kBorrowed);
  }  // nor on destruction
  EXPECT_GE(GlobalSize(host), 32u);
  EXPECT_EQ(GlobalFree(host), nullptr);
}

TEST_F(GlobalBlockTest, AttachTheHeldHandleIsANoOp) {
  GlobalBlock block;
  block.Allocate(16, GHND);
  const HGLOBAL held = block.handle();
  block.Attach(held, GlobalBlock::kBorrowed);
  EXPECT_EQ(block.handle(), held);
  EXPECT_EQ(block.flags(), 0u);  // not re-flagged
  EXPECT_GE(GlobalSize(held), 16u);  // not freed
}

TEST_F(GlobalBlockTest, AttachAnotherHandleReleasesTheOwnedOne) {
  GlobalBlock block;
  block.Allocate(16, GHND);
  const HGLOBAL owned = block.handle();
  HGLOBAL host = GlobalAlloc(GHND, 8);
  ASSERT_NE(host, nullptr);
  block.Attach(host, GlobalBlock::kBorrowed);
  EXPECT_EQ(GlobalSize(owned), 0u);
  EXPECT_EQ(block.handle(), host);
  block.Attach(nullptr, 0);
  EXPECT_EQ(block.handle(), nullptr);
  EXPECT_GE(GlobalSize(host), 8u);
  GlobalFree(host);
}

TEST_F(GlobalBlockTest, HandOverAfterSettingBorrowed) {
  // The memory output: the block is handed to the host, then only unlocked.
  HGLOBAL handedOver = nullptr;
  {
    GlobalBlock block;
    block.Allocate(10, GHND);
    block.Lock();
    handedOver = block.handle();
    block.SetBorrowed();
    block.Free();
  }
  EXPECT_GE(GlobalSize(handedOver), 10u);
  void* p = GlobalLock(handedOver);
  EXPECT_NE(p, nullptr);
  GlobalUnlock(handedOver);
  GlobalFree(handedOver);
}

TEST_F(GlobalBlockTest, FailuresThrowTheOutOfMemoryException) {
  GlobalBlock block;
  ZqTestFailCall("GlobalAlloc", 0);
  try {
    block.Allocate(16, GHND);
    FAIL() << "no exception";
  } catch (const std::bad_alloc& e) {
    EXPECT_STREQ(e.what(), "bad allocation");
  }
  EXPECT_EQ(block.handle(), nullptr);

  block.Allocate(16, GHND);
  const HGLOBAL held = block.handle();
  block.Lock();
  ZqTestFailCall("GlobalReAlloc", 0);
  EXPECT_THROW(block.Reallocate(1000, GMEM_MOVEABLE), std::bad_alloc);
  // The old handle stays held, unlocked.
  EXPECT_EQ(block.handle(), held);
  EXPECT_EQ(block.locked(), nullptr);

  ZqTestFailCall("GlobalLock", 0);
  EXPECT_THROW(block.Lock(), std::bad_alloc);
  EXPECT_EQ(block.locked(), nullptr);
  EXPECT_NE(block.Lock(), nullptr);
}

TEST_F(GlobalBlockTest, SizeOfInvalidHandles) {
  EXPECT_EQ(GetGlobalSize(nullptr), 0u);
  int notABlock = 0;
  EXPECT_EQ(GetGlobalSize(&notABlock), 0u);
}

}  // namespace
