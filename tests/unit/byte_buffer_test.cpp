#include "support/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "support/heap.h"

// The array of a buffer is freed right after it is let go, so whether it was
// wiped can only be seen at the moment of its release. This binary's array
// delete looks at one watched array before freeing it. (Replacing the array
// forms of the global allocation functions is allowed by the language; they
// stay paired, new[] with delete[], over malloc and free.)
namespace {

struct ReleaseWatch {
  const uint8_t* array = nullptr;
  size_t length = 0;
  bool released = false;
  bool wiped = false;
  std::vector<uint8_t> seen;
};
ReleaseWatch* gWatch = nullptr;

void Observe(void* p) noexcept {
  if (gWatch == nullptr || p == nullptr || p != gWatch->array) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(p);
  gWatch->released = true;
  gWatch->wiped = true;
  for (size_t i = 0; i < gWatch->length; ++i) gWatch->wiped = gWatch->wiped && bytes[i] == 0;
  gWatch->array = nullptr;  // the address may be handed out again
}

}  // namespace

void* operator new[](std::size_t n) {
  void* p = std::malloc(n != 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n != 0 ? n : 1); }
void operator delete[](void* p) noexcept {
  Observe(p);
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Observe(p);
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Observe(p);
  std::free(p);
}

namespace {

// Watches the array a buffer holds now, for the duration of a scope.
class WatchArray {
 public:
  explicit WatchArray(const ByteBuffer& buffer) {
    watch_.array = buffer.data();
    watch_.length = static_cast<size_t>(buffer.capacity());
    gWatch = &watch_;
  }
  ~WatchArray() { gWatch = nullptr; }
  bool released() const { return watch_.released; }
  bool wiped() const { return watch_.wiped; }

 private:
  ReleaseWatch watch_;
};

// A buffer of `size` bytes 1..size within `capacity`, flagged as asked.
void Fill(ByteBuffer& buffer, uint64_t size, uint64_t capacity, uint32_t flags) {
  buffer.Reserve(capacity, ByteBuffer::kFill);
  buffer.Reserve(size, ByteBuffer::kFill);
  for (uint64_t i = 0; i < size; ++i) buffer.data()[i] = static_cast<uint8_t>(i + 1);
  buffer.set_flags(flags);
}

bool AllZero(const uint8_t* p, uint64_t from, uint64_t to) {
  for (uint64_t i = from; i < to; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

bool Counts(const uint8_t* p, uint64_t n) {
  for (uint64_t i = 0; i < n; ++i) {
    if (p[i] != static_cast<uint8_t>(i + 1)) return false;
  }
  return true;
}

TEST(ByteBuffer, StartsEmpty) {
  ByteBuffer buffer;
  EXPECT_EQ(buffer.data(), nullptr);
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.capacity(), 0u);
  EXPECT_EQ(buffer.growth(), 0u);
  EXPECT_EQ(buffer.flags(), 0u);
  EXPECT_TRUE(buffer.IsSoleOwner());
  EXPECT_EQ(buffer.Reserve(0), nullptr);
}

TEST(ByteBuffer, GrowthPastCapacity) {
  struct Case {
    const char* name;
    uint32_t options;
    uint64_t growth;
    bool keeps;        // the old bytes survive
    bool zeroesSlack;  // the bytes from the kept size to the capacity are zero
  };
  const Case cases[] = {
      {"fill", ByteBuffer::kFill, 0, true, true},
      {"fill_with_growth", ByteBuffer::kFill, 16, true, true},
      {"keep", 0, 0, true, false},
      {"discard_fill", ByteBuffer::kDiscard | ByteBuffer::kFill, 4, false, true},
      {"zero", ByteBuffer::kZero, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer buffer;
    Fill(buffer, 10, 10, 0);
    buffer.set_growth(c.growth);
    uint32_t options = c.options;
    uint8_t* p = buffer.Reserve(25, options);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, buffer.data());
    EXPECT_EQ(buffer.size(), 25u);
    EXPECT_EQ(buffer.capacity(), 25u + c.growth);
    EXPECT_EQ(options, c.options);
    if (c.keeps) {
      EXPECT_TRUE(Counts(p, 10));
    }
    if (c.zeroesSlack) {
      EXPECT_TRUE(AllZero(p, c.keeps ? 10 : 0, buffer.capacity()));
    }
  }
}

TEST(ByteBuffer, WithinCapacityNothingMoves) {
  ByteBuffer buffer;
  Fill(buffer, 4, 32, 0);
  const uint8_t* before = buffer.data();
  EXPECT_EQ(buffer.Reserve(20, ByteBuffer::kFill), before);
  EXPECT_EQ(buffer.size(), 20u);
  EXPECT_EQ(buffer.capacity(), 32u);
  // Used with Fill throughout, the exposed bytes are the zeroed slack.
  EXPECT_TRUE(Counts(buffer.data(), 4));
  EXPECT_TRUE(AllZero(buffer.data(), 4, 20));
  EXPECT_EQ(buffer.Reserve(32, 0u), before);
  EXPECT_EQ(buffer.capacity(), 32u);
}

TEST(ByteBuffer, ShrinkInPlace) {
  struct Case {
    const char* name;
    uint32_t options;
    uint32_t optionsAfter;
    bool zeroesCut;   // bytes n..old size become zero
    bool zeroesKept;  // bytes 0..n become zero
  };
  const Case cases[] = {
      {"keep", 0, 0, false, false},
      {"fill", ByteBuffer::kFill, ByteBuffer::kFill, true, false},
      {"zero", ByteBuffer::kZero, ByteBuffer::kZero, true, true},
      // Fill with Discard becomes Fill, Zero and Discard.
      {"fill_discard", ByteBuffer::kFill | ByteBuffer::kDiscard,
       ByteBuffer::kFill | ByteBuffer::kZero | ByteBuffer::kDiscard, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer buffer;
    Fill(buffer, 40, 64, 0);
    const uint8_t* before = buffer.data();
    uint32_t options = c.options;
    EXPECT_EQ(buffer.Reserve(10, options), before);
    EXPECT_EQ(options, c.optionsAfter);
    EXPECT_EQ(buffer.size(), 10u);
    EXPECT_EQ(buffer.capacity(), 64u);
    EXPECT_EQ(AllZero(buffer.data(), 0, 10), c.zeroesKept);
    if (!c.zeroesKept) {
      EXPECT_TRUE(Counts(buffer.data(), 10));
    }
    if (c.zeroesCut) {
      EXPECT_TRUE(AllZero(buffer.data(), 10, 40));
    }
    if (!c.zeroesCut) {
      EXPECT_EQ(buffer.data()[10], 11);
    }
  }
}

TEST(ByteBuffer, ShrinkReallocatesExactly) {
  struct Case {
    const char* name;
    uint32_t options;
    bool keeps;
    bool zeroes;
  };
  const Case cases[] = {
      {"shrink", ByteBuffer::kShrink, true, false},
      {"shrink_fill", ByteBuffer::kShrink | ByteBuffer::kFill, true, false},
      {"shrink_discard_fill", ByteBuffer::kShrink | ByteBuffer::kDiscard | ByteBuffer::kFill, false, true},
      {"fill_zero_shrink", ByteBuffer::kFill | ByteBuffer::kZero | ByteBuffer::kShrink, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer buffer;
    Fill(buffer, 40, 64, 0);
    buffer.set_growth(100);  // an exact reallocation adds no growth
    uint32_t options = c.options;
    uint8_t* p = buffer.Reserve(10, options);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(buffer.size(), 10u);
    EXPECT_EQ(buffer.capacity(), 10u);
    EXPECT_EQ(buffer.growth(), 100u);
    if (c.keeps) {
      EXPECT_TRUE(Counts(p, 10));
    }
    if (c.zeroes) {
      EXPECT_TRUE(AllZero(p, 0, 10));
    }
  }
}

TEST(ByteBuffer, ZeroCoversTheWholeContentAlsoWithinCapacity) {
  ByteBuffer buffer;
  buffer.Reserve(32, 0u);
  std::memset(buffer.data(), 0xAB, 32);
  buffer.Reserve(4, 0u);  // the cut bytes stay 0xAB
  const uint8_t* before = buffer.data();
  EXPECT_EQ(buffer.Reserve(24, ByteBuffer::kZero), before);
  EXPECT_TRUE(AllZero(buffer.data(), 0, 24));
  EXPECT_EQ(buffer.data()[24], 0xAB);
}

TEST(ByteBuffer, CopiesShareUntilReserved) {
  ByteBuffer a;
  Fill(a, 8, 16, ByteBuffer::kWipeOnRelease);
  a.set_growth(5);
  ByteBuffer b(a);
  EXPECT_EQ(b.data(), a.data());
  EXPECT_EQ(b.size(), 8u);
  EXPECT_EQ(b.capacity(), 16u);
  EXPECT_EQ(b.growth(), 5u);
  EXPECT_EQ(b.flags(), ByteBuffer::kWipeOnRelease);
  EXPECT_FALSE(a.IsSoleOwner());
  EXPECT_FALSE(b.IsSoleOwner());

  ByteBuffer c;
  c = a;
  EXPECT_EQ(c.data(), a.data());
  c = c;  // self-assignment keeps everything
  EXPECT_EQ(c.data(), a.data());
  c.Clear();
  b.Clear();
  EXPECT_TRUE(a.IsSoleOwner());
  EXPECT_TRUE(Counts(a.data(), 8));
}

TEST(ByteBuffer, ReserveWithinCapacityWhileSharedCopiesOnWrite) {
  ByteBuffer a;
  Fill(a, 12, 32, 0);
  a.set_growth(50);
  ByteBuffer b(a);
  uint8_t* p = b.Reserve(8, ByteBuffer::kFill);
  EXPECT_NE(p, a.data());
  // A private array of exactly the request, without the growth step.
  EXPECT_EQ(b.capacity(), 8u);
  EXPECT_EQ(b.size(), 8u);
  EXPECT_TRUE(Counts(p, 8));
  EXPECT_TRUE(a.IsSoleOwner());
  EXPECT_TRUE(b.IsSoleOwner());
  EXPECT_TRUE(Counts(a.data(), 12));
  p[0] = 99;
  EXPECT_EQ(a.data()[0], 1);

  // Growing a shared buffer keeps min(size, n) bytes and zeroes the rest.
  ByteBuffer c(a);
  uint8_t* q = c.Reserve(20, ByteBuffer::kFill);
  EXPECT_NE(q, a.data());
  EXPECT_EQ(c.capacity(), 20u);
  EXPECT_TRUE(Counts(q, 12));
  EXPECT_TRUE(AllZero(q, 12, 20));
}

TEST(ByteBuffer, ReserveZeroWhileSharedEmptiesOnlyThisBuffer) {
  ByteBuffer a;
  Fill(a, 12, 12, ByteBuffer::kWipeOnRelease);
  ByteBuffer b(a);
  {
    WatchArray watch(a);
    EXPECT_EQ(b.Reserve(0), nullptr);
    EXPECT_FALSE(watch.released());
  }
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_TRUE(a.IsSoleOwner());
  EXPECT_EQ(a.size(), 12u);
  EXPECT_TRUE(Counts(a.data(), 12));  // nothing was wiped
}

TEST(ByteBuffer, ClearWipesOnlyASoleFlaggedOwner) {
  {
    ByteBuffer a;
    Fill(a, 12, 16, ByteBuffer::kWipeOnRelease);
    WatchArray watch(a);
    EXPECT_EQ(a.Clear(), 0);
    EXPECT_TRUE(watch.released());
    EXPECT_TRUE(watch.wiped());
    EXPECT_EQ(a.data(), nullptr);
    EXPECT_EQ(a.flags(), 0u);
  }
  {
    ByteBuffer a;
    Fill(a, 12, 16, ByteBuffer::kWipeOnRelease);
    a.set_growth(7);
    ByteBuffer b(a);
    EXPECT_EQ(a.Clear(), 0);
    EXPECT_EQ(a.flags(), 0u);  // once cleared, the flag is off
    EXPECT_EQ(a.growth(), 7u);  // the growth step stays
    EXPECT_TRUE(Counts(b.data(), 12));  // shared: not wiped
    EXPECT_TRUE(b.IsSoleOwner());
  }
  {
    ByteBuffer a;
    Fill(a, 12, 16, 0);
    WatchArray watch(a);
    a.Clear();
    EXPECT_TRUE(watch.released());
    EXPECT_FALSE(watch.wiped());  // not flagged: freed as it is
  }
}

// Every way a flagged sole owner lets go of its array wipes the array first.
TEST(ByteBuffer, FlaggedArrayIsWipedWheneverItIsLetGo) {
  struct Case {
    const char* name;
    void (*action)(ByteBuffer&);
  };
  const Case cases[] = {
      {"growth_keeping", [](ByteBuffer& b) { b.Reserve(100, ByteBuffer::kFill); }},
      {"growth_keep_only", [](ByteBuffer& b) { b.Reserve(100, 0u); }},
      {"growth_discard", [](ByteBuffer& b) { b.Reserve(100, ByteBuffer::kDiscard); }},
      {"growth_zero", [](ByteBuffer& b) { b.Reserve(100, ByteBuffer::kZero); }},
      {"shrink_exact", [](ByteBuffer& b) { b.Reserve(5, ByteBuffer::kShrink); }},
      {"shrink_exact_discard", [](ByteBuffer& b) { b.Reserve(5, ByteBuffer::kShrink | ByteBuffer::kDiscard); }},
      {"reserve_zero", [](ByteBuffer& b) { b.Reserve(0); }},
      {"clear", [](ByteBuffer& b) { b.Clear(); }},
      {"copy_assign", [](ByteBuffer& b) { b = ByteBuffer(); }},
      {"assign", [](ByteBuffer& b) {
         ByteBuffer other;
         other.Reserve(3, ByteBuffer::kFill);
         b.Assign(other);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer buffer;
    Fill(buffer, 20, 32, ByteBuffer::kWipeOnRelease);
    WatchArray watch(buffer);
    c.action(buffer);
    EXPECT_TRUE(watch.released());
    EXPECT_TRUE(watch.wiped());
  }
  // Destruction, too.
  auto* buffer = new ByteBuffer;
  Fill(*buffer, 20, 32, ByteBuffer::kWipeOnRelease);
  WatchArray watch(*buffer);
  delete buffer;
  EXPECT_TRUE(watch.released());
  EXPECT_TRUE(watch.wiped());
}

TEST(ByteBuffer, UnflaggedArrayIsNotWipedOnGrowth) {
  ByteBuffer buffer;
  Fill(buffer, 20, 32, 0);
  WatchArray watch(buffer);
  buffer.Reserve(100, ByteBuffer::kFill);
  EXPECT_TRUE(watch.released());
  EXPECT_FALSE(watch.wiped());
}

TEST(ByteBuffer, SharedFlaggedArrayIsNotWipedOnGrowth) {
  ByteBuffer a;
  Fill(a, 20, 32, ByteBuffer::kWipeOnRelease);
  ByteBuffer b(a);
  WatchArray watch(a);
  a.Reserve(100, ByteBuffer::kFill);
  // b still uses the old array: it is neither freed nor wiped.
  EXPECT_FALSE(watch.released());
  EXPECT_TRUE(Counts(b.data(), 20));
  EXPECT_TRUE(Counts(a.data(), 20));
}

TEST(ByteBuffer, ReserveKeepsTheWipeFlag) {
  // The buffer stays marked for secrets while it is reused.
  ByteBuffer buffer;
  Fill(buffer, 20, 32, ByteBuffer::kWipeOnRelease);
  buffer.Reserve(100, ByteBuffer::kDiscard);
  EXPECT_EQ(buffer.flags(), ByteBuffer::kWipeOnRelease);
  buffer.Reserve(0);
  EXPECT_EQ(buffer.flags(), ByteBuffer::kWipeOnRelease);
  buffer.Reserve(8, ByteBuffer::kFill);
  WatchArray watch(buffer);
  buffer.Clear();
  EXPECT_TRUE(watch.wiped());
}

TEST(ByteBuffer, AssignSharesTheStorageAndItsView) {
  ByteBuffer a;
  Fill(a, 6, 8, 0);
  ByteBuffer b;
  b.set_growth(9);
  b.set_flags(ByteBuffer::kWipeOnRelease);
  b.Assign(a);
  EXPECT_EQ(b.data(), a.data());
  EXPECT_EQ(b.size(), 6u);
  EXPECT_EQ(b.capacity(), 8u);
  EXPECT_EQ(b.growth(), 9u);
  EXPECT_EQ(b.flags(), ByteBuffer::kWipeOnRelease);
  EXPECT_FALSE(a.IsSoleOwner());
}

TEST(ByteBuffer, AbsurdRequestsThrowAndKeepTheBuffer) {
  ByteBuffer buffer;
  Fill(buffer, 4, 4, 0);
  EXPECT_THROW(buffer.Reserve(UINT64_MAX), std::bad_alloc);
  buffer.set_growth(UINT64_MAX - 2);
  EXPECT_THROW(buffer.Reserve(8), std::bad_alloc);
  EXPECT_EQ(buffer.size(), 4u);
  EXPECT_TRUE(Counts(buffer.data(), 4));
}

TEST(ByteBuffer, ClearWhileDetachedKeepsTheStorage) {
  ByteBuffer a;
  Fill(a, 8, 8, 0);
  ByteBuffer b(a);
  DestroyPrivateHeap();
  a.Clear();
  const bool stillShared = !b.IsSoleOwner();
  CreatePrivateHeap(1);
  EXPECT_TRUE(stillShared);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.size(), 0u);
  a.Reserve(2, ByteBuffer::kFill);  // a reserve lets go of the old share
  EXPECT_TRUE(b.IsSoleOwner());
}

}  // namespace
