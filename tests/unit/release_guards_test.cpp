#include "support/release_guards.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi.h"
#include "platform/metafile.h"

namespace {

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }

// The smallest well-formed metafile: a header record and the end record.
HENHMETAFILE MakeMetafile() {
  std::vector<uint8_t> bytes(88 + 20, 0);
  Put32(bytes, 0, EMR_HEADER);
  Put32(bytes, 4, 88);
  Put32(bytes, 16, 100);                // bounds right
  Put32(bytes, 20, 100);                // bounds bottom
  Put32(bytes, 32, 2540);               // frame right
  Put32(bytes, 36, 2540);               // frame bottom
  Put32(bytes, 40, ENHMETA_SIGNATURE);
  Put32(bytes, 44, 0x10000);            // version
  Put32(bytes, 48, 108);                // bytes
  Put32(bytes, 52, 2);                  // records
  bytes[56] = 1;                        // handles
  Put32(bytes, 72, 1000);               // device size in pixels
  Put32(bytes, 76, 1000);
  Put32(bytes, 80, 254);                // device size in millimetres
  Put32(bytes, 84, 254);
  Put32(bytes, 88, EMR_EOF);
  Put32(bytes, 92, 20);
  Put32(bytes, 100, 16);                // palette offset
  Put32(bytes, 104, 20);                // size last
  return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
}

TEST(ReleaseGuards, NullHandlesAreNoOps) {
  EXPECT_EQ(DeleteDcSafe(nullptr), 0);
  EXPECT_EQ(DeleteEnhMetaFileSafe(nullptr), 0);
  EnhMetaFileGuard empty;
  EXPECT_EQ(empty.Release(), 0);
}

TEST(ReleaseGuards, AnswerTheSystemCallsResult) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_NE(DeleteDcSafe(dc), 0);
  EXPECT_EQ(DeleteDcSafe(dc), 0);  // the handle is gone: the call refuses it

  HENHMETAFILE metafile = MakeMetafile();
  ASSERT_NE(metafile, nullptr);
  EXPECT_NE(DeleteEnhMetaFileSafe(metafile), 0);
  EXPECT_EQ(DeleteEnhMetaFileSafe(metafile), 0);
}

TEST(EnhMetaFileGuard, DeletesExactlyOnce) {
  HENHMETAFILE metafile = MakeMetafile();
  ASSERT_NE(metafile, nullptr);
  {
    EnhMetaFileGuard guard(metafile);
    EXPECT_EQ(guard.get(), metafile);
    EXPECT_NE(guard.Release(), 0);
    EXPECT_EQ(guard.get(), nullptr);
    EXPECT_EQ(guard.Release(), 0);
  }
  HENHMETAFILE kept = MakeMetafile();
  ASSERT_NE(kept, nullptr);
  {
    EnhMetaFileGuard guard(kept);
    EXPECT_EQ(guard.Forget(), kept);  // given up: not deleted
  }
  EXPECT_NE(DeleteEnhMetaFile(kept), 0);
}

TEST(EnhMetaFileGuard, DestructionAndResetDeleteTheHeldMetafile) {
  HENHMETAFILE first = MakeMetafile();
  HENHMETAFILE second = MakeMetafile();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  {
    EnhMetaFileGuard guard(first);
    guard.Reset(second);
    EXPECT_EQ(DeleteEnhMetaFile(first), 0);  // already deleted by the reset
    EXPECT_EQ(guard.get(), second);
  }
  EXPECT_EQ(DeleteEnhMetaFile(second), 0);  // deleted by the destructor
}

}  // namespace
