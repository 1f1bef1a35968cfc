#include "support/heap.h"

#include <gtest/gtest.h>

#include "platform/testing.h"

namespace {

// The test binary runs attached; each test leaves a heap recorded.
TEST(PrivateHeap, RecordedWhileAttached) {
  EXPECT_TRUE(IsPrivateHeapRecorded());
  EXPECT_TRUE(CreatePrivateHeap(1));  // already recorded: nothing new
  EXPECT_TRUE(IsPrivateHeapRecorded());
}

TEST(PrivateHeap, DestroyClearsAndCreateRecordsAgain) {
  DestroyPrivateHeap();
  EXPECT_FALSE(IsPrivateHeapRecorded());
  DestroyPrivateHeap();  // nothing recorded: nothing to do
  EXPECT_FALSE(IsPrivateHeapRecorded());
  EXPECT_TRUE(CreatePrivateHeap(1));
  EXPECT_TRUE(IsPrivateHeapRecorded());
}

TEST(PrivateHeap, FailedCreationFallsBackToTheProcessHeap) {
  DestroyPrivateHeap();
  ZqTestFailCall("HeapCreate", 0);
  EXPECT_TRUE(CreatePrivateHeap(1));
  ZqTestClearFaults();
  EXPECT_TRUE(IsPrivateHeapRecorded());
  // The process heap is not the filter's to destroy; it is only forgotten.
  DestroyPrivateHeap();
  EXPECT_FALSE(IsPrivateHeapRecorded());
  EXPECT_TRUE(CreatePrivateHeap(1));
}

}  // namespace
