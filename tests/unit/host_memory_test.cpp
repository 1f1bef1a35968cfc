#include "support/host_memory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

// A private mapping of `pages` read-write pages; protections are set per
// test. The mapping is released on scope exit.
class Pages {
 public:
  explicit Pages(size_t pages) : page_(static_cast<size_t>(sysconf(_SC_PAGESIZE))), length_(pages * page_) {
    void* p = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
  }
  ~Pages() {
    if (base_ != nullptr) munmap(base_, length_);
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  // Gives the last page back; it is then not this object's to unmap.
  bool UnmapLast() {
    length_ -= page_;
    return munmap(base_ + length_, page_) == 0;
  }
  bool Protect(size_t page, int protection) {
    return mprotect(base_ + page * page_, page_, protection) == 0;
  }
  uint8_t* at(size_t offset) const { return base_ + offset; }
  size_t page() const { return page_; }
  bool ok() const { return base_ != nullptr; }

 private:
  size_t page_;
  size_t length_;
  uint8_t* base_ = nullptr;
};

TEST(RangeChecks, ZeroLengthAndNull) {
  EXPECT_TRUE(IsReadableRange(nullptr, 0));
  EXPECT_TRUE(IsWritableRange(nullptr, 0));
  EXPECT_TRUE(IsWritableRange(reinterpret_cast<void*>(uintptr_t{16}), 0));
  EXPECT_FALSE(IsReadableRange(nullptr, 1));
  EXPECT_FALSE(IsWritableRange(nullptr, 1));
  // A range that would wrap past the top of the address space.
  EXPECT_FALSE(IsReadableRange(reinterpret_cast<void*>(UINTPTR_MAX - 10), 100));
}

TEST(RangeChecks, StackAndHeapAreReadableAndWritable) {
  uint8_t local[64] = {};
  EXPECT_TRUE(IsReadableRange(local, sizeof local));
  EXPECT_TRUE(IsWritableRange(local, sizeof local));
  auto heap = MakeZeroedArray(100000);
  EXPECT_TRUE(IsWritableRange(heap.get(), 100000));
}

TEST(RangeChecks, AcrossAPageBoundary) {
  struct Case {
    const char* name;
    int second;  // protection of the second page
    bool readableAcross;
    bool writableAcross;
  };
  const Case cases[] = {
      {"none", PROT_NONE, false, false},
      {"read_only", PROT_READ, true, false},
      {"read_write", PROT_READ | PROT_WRITE, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pages pages(2);
    ASSERT_TRUE(pages.ok());
    ASSERT_TRUE(pages.Protect(1, c.second));
    const size_t page = pages.page();
    // The whole first page, and its last byte, are fine in every case.
    EXPECT_TRUE(IsReadableRange(pages.at(0), page));
    EXPECT_TRUE(IsWritableRange(pages.at(0), page));
    EXPECT_TRUE(IsWritableRange(pages.at(page - 1), 1));
    // One byte more reaches the second page.
    EXPECT_EQ(IsReadableRange(pages.at(0), page + 1), c.readableAcross);
    EXPECT_EQ(IsWritableRange(pages.at(0), page + 1), c.writableAcross);
    EXPECT_EQ(IsReadableRange(pages.at(page - 2), 4), c.readableAcross);
    EXPECT_EQ(IsWritableRange(pages.at(page - 2), 4), c.writableAcross);
    // Inside the second page alone.
    EXPECT_EQ(IsReadableRange(pages.at(page + 8), 8), c.readableAcross);
    EXPECT_EQ(IsWritableRange(pages.at(page + 8), 8), c.writableAcross);
  }
}

TEST(RangeChecks, CommittedIntoUnmappedIsNotReadable) {
  Pages pages(2);
  ASSERT_TRUE(pages.ok());
  const size_t page = pages.page();
  ASSERT_TRUE(pages.UnmapLast());
  EXPECT_TRUE(IsReadableRange(pages.at(0), page));
  EXPECT_FALSE(IsReadableRange(pages.at(0), page + 1));
  EXPECT_FALSE(IsWritableRange(pages.at(page - 1), 2));
}

// Places `units` (with or without a terminator) so that they end exactly at
// the end of the first page; the second page is made unreadable.
const char16_t* PlaceAtPageEnd(Pages& pages, const std::u16string& units, size_t misalign = 0) {
  const size_t bytes = units.size() * 2;
  uint8_t* start = pages.at(pages.page() - bytes - misalign);
  std::memcpy(start, units.data(), bytes);
  return reinterpret_cast<const char16_t*>(start);
}

TEST(SafeWcslen, StringsThatEndAtAnUnreadablePage) {
  Pages pages(2);
  ASSERT_TRUE(pages.ok());
  ASSERT_TRUE(pages.Protect(1, PROT_NONE));

  // The terminator is the last unit of the readable page.
  const char16_t* terminated = PlaceAtPageEnd(pages, std::u16string(u"Hello\0", 6));
  EXPECT_EQ(SafeWcslen(terminated), 5);
  EXPECT_EQ(SafeWcsnlen(terminated, 100), 5);
  EXPECT_EQ(SafeWcsnlen(terminated, 6), 5);
  EXPECT_EQ(SafeWcsnlen(terminated, 3), 3);

  // No terminator before the page ends: the next page is never read.
  const char16_t* open = PlaceAtPageEnd(pages, u"Hello");
  EXPECT_EQ(SafeWcslen(open), -1);
  EXPECT_EQ(SafeWcsnlen(open, 100), -1);
  EXPECT_EQ(SafeWcsnlen(open, 5), 5);  // the maximum is reached first

  // The whole readable page without a zero unit.
  std::memset(pages.at(0), 'A', pages.page());
  EXPECT_EQ(SafeWcslen(reinterpret_cast<const char16_t*>(pages.at(0))), -1);
}

TEST(SafeWcslen, UnalignedStrings) {
  Pages pages(2);
  ASSERT_TRUE(pages.ok());
  ASSERT_TRUE(pages.Protect(1, PROT_NONE));
  // An odd address: the terminator's second byte would be the first byte of
  // the unreadable page, so it cannot be read.
  uint8_t* last = pages.at(pages.page() - 1);
  std::memset(pages.at(pages.page() - 9), 'B', 8);
  *last = 0;
  const char16_t* straddling = reinterpret_cast<const char16_t*>(pages.at(pages.page() - 9));
  EXPECT_EQ(SafeWcslen(straddling), -1);
  EXPECT_EQ(SafeWcsnlen(straddling, 4), 4);

  // The same string one byte earlier ends inside the page.
  const char16_t* inside = PlaceAtPageEnd(pages, std::u16string(u"abc\0", 4), 1);
  EXPECT_EQ(SafeWcslen(inside), 3);
}

TEST(SafeWcslen, StringsAcrossReadablePages) {
  Pages pages(4);
  ASSERT_TRUE(pages.ok());
  ASSERT_TRUE(pages.Protect(3, PROT_NONE));
  const size_t page = pages.page();
  char16_t* text = reinterpret_cast<char16_t*>(pages.at(100));
  const size_t length = (3 * page - 100) / 2 - 1;  // ends at the last unit of page 2
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
  text[length] = 0;
  EXPECT_EQ(SafeWcslen(text), static_cast<int64_t>(length));
  EXPECT_EQ(SafeWcsnlen(text, length + 1), static_cast<int64_t>(length));
  EXPECT_EQ(SafeWcsnlen(text, 2000), 2000);
  text[length] = u'z';
  EXPECT_EQ(SafeWcslen(text), -1);
  // Odd start, crossing pages that are all readable.
  uint8_t* odd = pages.at(page - 3);
  const char16_t pattern[] = u"xyzw";
  std::memcpy(odd, pattern, sizeof pattern);
  EXPECT_EQ(SafeWcslen(reinterpret_cast<const char16_t*>(odd)), 4);
}

TEST(SafeWcslen, NullAndZeroMaximum) {
  EXPECT_EQ(SafeWcslen(nullptr), -1);
  EXPECT_EQ(SafeWcsnlen(nullptr, 5), -1);
  EXPECT_EQ(SafeWcsnlen(nullptr, 0), 0);
  EXPECT_EQ(SafeWcslen(u""), 0);
  EXPECT_EQ(SafeWcsnlen(u"abc", 0), 0);
  EXPECT_EQ(SafeWcsnlen(u"abc", 2), 2);
}

TEST(SecureZero, ZeroesExactlyTheRange) {
  uint8_t bytes[16];
  std::memset(bytes, 0x5A, sizeof bytes);
  SecureZero(bytes + 2, 10);
  for (size_t i = 0; i < sizeof bytes; ++i) EXPECT_EQ(bytes[i], (i >= 2 && i < 12) ? 0 : 0x5A) << i;
  SecureZero(nullptr, 4);
  SecureZero(bytes, 0);
}

TEST(MakeZeroedArray, AllZero) {
  for (size_t n : {size_t{1}, size_t{7}, size_t{4096}, size_t{70000}}) {
    auto array = MakeZeroedArray(n);
    ASSERT_NE(array.get(), nullptr);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(array[i], 0) << n << " at " << i;
  }
}

}  // namespace
