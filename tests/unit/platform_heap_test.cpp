#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

TEST(PlatformHeap, HeapsAreCheckedHandles) {
  HANDLE heap = HeapCreate(0, 1, 0);
  ASSERT_NE(heap, nullptr);
  HANDLE other = HeapCreate(0, 1, 0);
  EXPECT_NE(other, heap);
  EXPECT_TRUE(HeapDestroy(heap));
  EXPECT_FALSE(HeapDestroy(heap));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_TRUE(HeapDestroy(other));

  int local = 0;
  EXPECT_FALSE(HeapDestroy(&local));
  EXPECT_FALSE(HeapDestroy(nullptr));
  EXPECT_EQ(HeapCreate(0, 100, 10), nullptr);
}

TEST(PlatformHeap, TheProcessHeapIsFixedAndCannotBeDestroyed) {
  HANDLE process = GetProcessHeap();
  ASSERT_NE(process, nullptr);
  EXPECT_EQ(GetProcessHeap(), process);
  EXPECT_FALSE(HeapDestroy(process));
  EXPECT_EQ(GetProcessHeap(), process);
}

}  // namespace
