// The three entry points as a host sees them, through the shared library.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "host/emf_builder.h"
#include "host/settings_builder.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "zq_pdf.h"

namespace {

using zq::host::EmfBuilder;
using zq::host::SettingsBuilder;

// Two pages of memory whose second one the test can make inaccessible.
class PagePair {
 public:
  PagePair() : size_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    base_ = static_cast<uint8_t*>(mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  }
  ~PagePair() { munmap(base_, 2 * size_); }
  uint8_t* first() const { return base_; }
  uint8_t* second() const { return base_ + size_; }
  size_t size() const { return size_; }
  void Protect(uint8_t* page, int protection) { ASSERT_EQ(mprotect(page, size_, protection), 0); }

 private:
  size_t size_;
  uint8_t* base_;
};

TEST(GetFilterInfo, FillsAtMost56Bytes) {
  uint8_t record[100];
  std::memset(record, 0xAA, sizeof record);
  const uint32_t size = 100;
  std::memcpy(record, &size, 4);
  ASSERT_EQ(GetFilterInfo(record), 0);
  const uint8_t expected[56] = {56, 0, 0, 0, 0x08, 0x07, 0, 0, 0x08, 0x07, 0, 0, 1, 0, 0, 0,
                                0x02, 0, 0, 0x01, 0x0A, 0, 0x90, 0x03, 0x58, 0x02};
  EXPECT_EQ(std::memcmp(record, expected, 56), 0);
  EXPECT_EQ(record[56], 0xAA);
}

TEST(GetFilterInfo, SmallAndInaccessibleRecords) {
  uint8_t record[16];
  std::memset(record, 0xAA, sizeof record);
  uint32_t size = 10;
  std::memcpy(record, &size, 4);
  ASSERT_EQ(GetFilterInfo(record), 0);
  std::memcpy(&size, record, 4);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(record[8], 0x08);
  EXPECT_EQ(record[10], 0xAA);

  size = 2;
  std::memcpy(record, &size, 4);
  EXPECT_EQ(GetFilterInfo(record), 88);
  std::memcpy(&size, record, 4);
  EXPECT_EQ(size, 2u);  // nothing written

  PagePair pages;
  size = 56;
  std::memcpy(pages.first(), &size, 4);
  pages.Protect(pages.first(), PROT_READ);
  EXPECT_NE(GetFilterInfo(pages.first()), 0);
  pages.Protect(pages.first(), PROT_NONE);
  EXPECT_NE(GetFilterInfo(pages.first()), 0);
  EXPECT_NE(GetFilterInfo(nullptr), 0);
}

TEST(ZQ_Import, IsNotSupported) {
  EXPECT_EQ(ZQ_Import(nullptr, nullptr, nullptr, nullptr, nullptr), ZQ_ERR_IMPORT_UNSUPPORTED);
  int anything = 0;
  EXPECT_EQ(ZQ_Import(&anything, &anything, &anything, &anything, &anything), ZQ_ERR_IMPORT_UNSUPPORTED);
}

class ExportCall : public ::testing::Test {
 protected:
  void TearDown() override {
    if (block_ != nullptr) GlobalFree(block_);
  }
  uint16_t ExportToMemory(HENHMETAFILE metafile, const void* settings = nullptr) {
    return ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, &block_, settings, &count_);
  }
  void* block_ = nullptr;
  uint32_t count_ = 0;
};

TEST_F(ExportCall, NoUsableMetafileIsStatus1) {
  EXPECT_EQ(ExportToMemory(nullptr), ZQ_ERR_NO_PAGES);
  // Values that are not metafile handles are refused without being touched.
  for (uintptr_t value : {uintptr_t{1}, uintptr_t{0x1234}, uintptr_t{0xDEADBEEF00}})
    EXPECT_EQ(ExportToMemory(reinterpret_cast<HENHMETAFILE>(value)), ZQ_ERR_NO_PAGES);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(ExportToMemory(reinterpret_cast<HENHMETAFILE>(screen)), ZQ_ERR_NO_PAGES);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(block_, nullptr);
}

TEST_F(ExportCall, MetafileWithoutPagesIsStatus1) {
  HENHMETAFILE metafile = EmfBuilder().SaveDc().RestoreDc().ToHandle();
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(ExportToMemory(metafile), ZQ_ERR_NO_PAGES);
  // The host's handle stays the host's.
  EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(metafile)), OBJ_ENHMETAFILE);
  DeleteEnhMetaFile(metafile);
}

TEST_F(ExportCall, CallbackWithoutMetafileIsStatus1) {
  SettingsBuilder settings;
  static int calls;
  calls = 0;
  settings.SetMetafileCallback(
      [](uint32_t page, void* value) -> void* {
        ++calls;
        EXPECT_EQ(page, 1u);
        EXPECT_EQ(value, reinterpret_cast<void*>(0x77));
        return nullptr;
      },
      reinterpret_cast<void*>(0x77));
  EXPECT_EQ(ExportToMemory(nullptr, settings.data()), ZQ_ERR_NO_PAGES);
  EXPECT_EQ(calls, 1);
}

TEST_F(ExportCall, CallbackMetafilesAreDeletedByTheExporter) {
  SettingsBuilder settings;
  static HENHMETAFILE delivered[3];
  static int calls;
  calls = 0;
  settings.SetMetafileCallback(
      [](uint32_t, void*) -> void* {
        if (calls >= 3) return nullptr;
        delivered[calls] = EmfBuilder().ToHandle();
        return delivered[calls++];
      },
      nullptr);
  EXPECT_EQ(ExportToMemory(nullptr, settings.data()), ZQ_ERR_NO_PAGES);
  ASSERT_EQ(calls, 3);
  for (HENHMETAFILE metafile : delivered) EXPECT_EQ(GetObjectType(reinterpret_cast<HGDIOBJ>(metafile)), 0u);
}

TEST_F(ExportCall, UnwritableBlockPointerIsStatus5) {
  HENHMETAFILE metafile = EmfBuilder().ToHandle();
  PagePair pages;
  pages.Protect(pages.first(), PROT_READ);
  uint32_t count = 0;
  EXPECT_EQ(ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, reinterpret_cast<void**>(pages.first()), nullptr, &count),
            ZQ_ERR_WRITE);
  EXPECT_EQ(ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, nullptr, nullptr, &count), ZQ_ERR_WRITE);
  DeleteEnhMetaFile(metafile);
}

TEST_F(ExportCall, UnreadableSettingsRecordRunsWithDefaults) {
  HENHMETAFILE metafile = EmfBuilder().ToHandle();
  PagePair pages;
  pages.Protect(pages.first(), PROT_NONE);
  // Without pages the export still ends with status 1, but it got there.
  EXPECT_EQ(ExportToMemory(metafile, pages.first()), ZQ_ERR_NO_PAGES);
  EXPECT_EQ(ExportToMemory(metafile, pages.second() - 100), ZQ_ERR_NO_PAGES);
  DeleteEnhMetaFile(metafile);
}

TEST_F(ExportCall, RequestsThatCannotBeServedFailInsteadOfBeingIgnored) {
  HENHMETAFILE metafile = EmfBuilder().ToHandle();
  {
    SettingsBuilder settings;
    // A password the code page cannot carry would protect the file with a
    // password nobody can type.
    settings.SetUserPassword(u"\u03B1\u03B2");
    EXPECT_EQ(ExportToMemory(metafile, settings.data()), ZQ_ERR_INTERNAL);
  }
  {
    SettingsBuilder settings;
    settings.SetSigningCertificate(reinterpret_cast<const void*>(0x1000));
    EXPECT_EQ(ExportToMemory(metafile, settings.data()), ZQ_ERR_SIGNING);
  }
  DeleteEnhMetaFile(metafile);
}

}  // namespace
