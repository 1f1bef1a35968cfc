#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/kernel.h"

namespace {

const uintptr_t kPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));

MEMORY_BASIC_INFORMATION Query(const void* address) {
  MEMORY_BASIC_INFORMATION info{};
  EXPECT_EQ(VirtualQuery(address, &info, sizeof info), sizeof info);
  return info;
}

uintptr_t End(const MEMORY_BASIC_INFORMATION& info) {
  return reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
}

// Three fresh pages; the test changes them as it needs.
class Pages : public testing::Test {
 protected:
  void SetUp() override {
    void* mapped = mmap(nullptr, 3 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    base_ = static_cast<uint8_t*>(mapped);
  }
  void TearDown() override { munmap(base_, 3 * kPage); }
  uint8_t* page(int i) const { return base_ + i * kPage; }

  uint8_t* base_ = nullptr;
};

TEST_F(Pages, ProtectionsAreReportedPerRegion) {
  struct Case {
    int protection;
    DWORD expected;
  };
  const Case cases[] = {
      {PROT_NONE, PAGE_NOACCESS},
      {PROT_READ, PAGE_READONLY},
      {PROT_READ | PROT_WRITE, PAGE_READWRITE},
      {PROT_READ | PROT_EXEC, PAGE_EXECUTE_READ},
      {PROT_EXEC, PAGE_EXECUTE},
  };
  // Unmapped on both sides, so the region is exactly the middle page.
  ASSERT_EQ(munmap(page(0), kPage), 0);
  ASSERT_EQ(munmap(page(2), kPage), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protection);
    ASSERT_EQ(mprotect(page(1), kPage, c.protection), 0);
    const MEMORY_BASIC_INFORMATION info = Query(page(1) + 123);
    EXPECT_EQ(info.BaseAddress, page(1));
    EXPECT_EQ(info.State, MEM_COMMIT);
    EXPECT_EQ(info.Protect, c.expected);
    EXPECT_EQ(End(info), reinterpret_cast<uintptr_t>(page(2)));
  }
}

TEST_F(Pages, ARangeIntoANoAccessPageIsTwoRegions) {
  ASSERT_EQ(mprotect(page(1), kPage, PROT_NONE), 0);
  const MEMORY_BASIC_INFORMATION first = Query(page(0) + kPage - 8);
  EXPECT_EQ(first.State, MEM_COMMIT);
  EXPECT_EQ(first.Protect, PAGE_READWRITE);
  EXPECT_EQ(first.BaseAddress, page(0));
  EXPECT_EQ(End(first), reinterpret_cast<uintptr_t>(page(1)));

  const MEMORY_BASIC_INFORMATION second = Query(page(1));
  EXPECT_EQ(second.BaseAddress, page(1));
  EXPECT_EQ(second.State, MEM_COMMIT);
  EXPECT_EQ(second.Protect, PAGE_NOACCESS);
  EXPECT_EQ(End(second), reinterpret_cast<uintptr_t>(page(2)));
}

TEST_F(Pages, AdjacentMappingsOfEqualProtectionAreOneRegion) {
  // A file mapping between anonymous ones: the kernel keeps them apart.
  const int file = memfd_create("zq_platform_pages", MFD_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_EQ(ftruncate(file, static_cast<off_t>(kPage)), 0);
  ASSERT_EQ(mmap(page(1), kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, file, 0), page(1));
  close(file);
  ASSERT_EQ(mprotect(page(2), kPage, PROT_READ), 0);
  const MEMORY_BASIC_INFORMATION info = Query(page(0));
  EXPECT_EQ(info.Protect, PAGE_READWRITE);
  EXPECT_EQ(End(info), reinterpret_cast<uintptr_t>(page(2)));
}

TEST_F(Pages, AnUnmappedGapIsFreeUpToTheNextMapping) {
  ASSERT_EQ(mprotect(page(0), kPage, PROT_READ), 0);
  ASSERT_EQ(mprotect(page(2), kPage, PROT_READ), 0);
  ASSERT_EQ(munmap(page(1), kPage), 0);
  const MEMORY_BASIC_INFORMATION gap = Query(page(1) + 1);
  EXPECT_EQ(gap.BaseAddress, page(1));
  EXPECT_EQ(gap.State, MEM_FREE);
  EXPECT_EQ(gap.Protect, PAGE_NOACCESS);
  EXPECT_EQ(gap.RegionSize, kPage);
  EXPECT_EQ(End(Query(page(0))), reinterpret_cast<uintptr_t>(page(1)));
}

TEST(PlatformMemoryQuery, KnownAddressesOfTheProcess) {
  static const char kConstant[] = "read only";
  int local = 0;
  EXPECT_EQ(Query(&local).Protect, PAGE_READWRITE);
  EXPECT_EQ(Query(kConstant).Protect, PAGE_READONLY);
  EXPECT_EQ(Query(reinterpret_cast<const void*>(&VirtualQuery)).Protect, PAGE_EXECUTE_READ);
  const MEMORY_BASIC_INFORMATION null = Query(nullptr);
  EXPECT_EQ(null.State, MEM_FREE);
  EXPECT_EQ(null.BaseAddress, nullptr);
  EXPECT_GT(null.RegionSize, 0u);
}

TEST(PlatformMemoryQuery, ATooSmallRecordIsRefused) {
  MEMORY_BASIC_INFORMATION info{};
  int local = 0;
  EXPECT_EQ(VirtualQuery(&local, &info, sizeof info - 1), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(VirtualQuery(&local, nullptr, sizeof info), 0u);
}

}  // namespace
