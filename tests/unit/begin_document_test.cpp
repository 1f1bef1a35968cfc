/*
 * Starts exports through a fixture with settings that differ from test to test, then compares the
 * first bytes written and the values the exporter holds afterwards. Settings travel as a raw byte
 * record from the builder into the exporter, so one test places that record against an unreadable
 * page to check how much of it must be readable. The last test creates exporters without the
 * fixture, because it needs inputs that make the start throw.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "exporter_fixture.h"
#include "host/settings_builder.h"
#include "platform/gdi.h"
#include "support/digest.h"
#include "support/error.h"

namespace {

using zq::host::SettingsBuilder;

TEST(BeginDocument, HeaderAndFirstObjects) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  const std::string expected =
      "%PDF-1.7\r%\xE2\xE3\xCF\xD3\r"
      "1 0 obj\n<<\n/Type/ExtGState\n/SA false\n/SM 0.02\n/TR2 /Default\n>>\nendobj\n"
      "2 0 obj\n[/DeviceRGB]\nendobj\n";
  EXPECT_EQ(fixture.Since(0), expected);
  EXPECT_EQ(e.offsets()[1], 15u);
}

TEST(BeginDocument, PdfAStateLeavesOutTransferFunction) {
  SettingsBuilder settings;
  settings.SetFlags(ZQ_FLAG_PDFA);
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  EXPECT_EQ(e.pdfa_part(), 1u);
  EXPECT_EQ(e.flags() & ExporterFlags::kPdfAMask, ExporterFlags::kPdfA1);
  EXPECT_EQ(fixture.Since(0).find("/TR2"), std::string::npos);
}

TEST(BeginDocument, IdentifierIsAVersion4UuidOfTheCreationTime) {
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin();
  const std::string& hex = e.document_id_hex();
  ASSERT_EQ(hex.size(), 32u);
  // Digit 12 is the high half of byte 6. Digit 16, checked next, is the high half of byte 8, whose
  // top bits 10 leave only 8, 9, A or B.
  EXPECT_EQ(hex[12], '4');                          // version nibble
  EXPECT_NE(std::string("89AB").find(hex[16]), std::string::npos);  // variant bits
  EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);

  // The same clock gives the same identifier.
  ExporterFixture again;
  EXPECT_EQ(again.Begin().document_id_hex(), hex);
}

TEST(BeginDocument, ProducerWithoutVersionResource) {
  ExporterFixture fixture;
  EXPECT_EQ(fixture.Begin().producer(), "zq_pdf");
}

struct SettingsCase {
  const char* name;
  int32_t width, height;
  uint32_t background;
  int32_t expectedWidth, expectedHeight;
  uint32_t expectedBackground;
};

class SettingsValues : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsValues, PageSizeAndBackground) {
  const SettingsCase& c = GetParam();
  SettingsBuilder settings;
  settings.SetPageSize(c.width, c.height);
  settings.SetBackground(c.background);
  ExporterFixture fixture;
  PdfExporter& e = fixture.Begin(settings.data());
  EXPECT_EQ(e.page_width(), c.expectedWidth);
  EXPECT_EQ(e.page_height(), c.expectedHeight);
  EXPECT_EQ(e.background(), c.expectedBackground);
}

// Width and height fall back separately: 0 by 15840 gives 11906 by 15840. The background's high
// byte picks the case: 0x80, 0x50 and 0xFF end as 0x80000000, 0x40 becomes white, and 0x12 is
// dropped so that the low 24 bits remain.
const SettingsCase kSettingsCases[] = {
    {"ZeroKeepsA4", 0, 0, 0x80000000u, 11906, 16837, 0x80000000u},
    {"Letter", 12240, 15840, 0x50000000u, 12240, 15840, 0x80000000u},
    {"NoneByHighByte", 0, 15840, 0xFF000000u, 11906, 15840, 0x80000000u},
    {"BlueIsLow24Bits", 12240, 0, 0x00FF0000u, 12240, 16837, 0x00FF0000u},
    {"HighBitsDropped", 1, 1, 0x12345678u, 1, 1, 0x00345678u},
    {"WindowColour", 1, 1, 0x40000000u, 1, 1, 0x00FFFFFFu},
};

// GoogleTest builds test names from these strings, so a new row needs a unique name of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, SettingsValues, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(BeginDocument, SettingsRecordEndingOnUnreadablePageIsIgnored) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  auto* pages = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(pages, MAP_FAILED);
  SettingsBuilder settings;
  // A size other than the default shows whether the record was used: 12240 if it was, 11906 if it
  // was ignored.
  settings.SetPageSize(12240, 15840);
  // The record's 514th byte is the first byte of the unreadable page.
  uint8_t* record = pages + page - 513;
  std::memcpy(record, settings.data(), 513);
  // Protection comes after the copy and stays on the second page for both halves of the test, so a
  // read past the boundary faults.
  ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
  {
    ExporterFixture fixture;
    PdfExporter& e = fixture.Begin(record);
    EXPECT_FALSE(e.settings().has_value());
    EXPECT_EQ(e.page_width(), 11906);
  }
  // One byte further in, the whole record is readable and used.
  record = pages + page - 514;
  ASSERT_EQ(mprotect(pages, page, PROT_READ | PROT_WRITE), 0);
  std::memcpy(record, settings.data(), 514);
  {
    ExporterFixture fixture;
    EXPECT_EQ(fixture.Begin(record).page_width(), 12240);
  }
  munmap(pages, 2 * page);
}

TEST(BeginDocument, MetafileAndOutputChecks) {
  // A handle that is not a metafile.
  {
    HGLOBAL block = nullptr;
    // A device context is a non-null handle of the wrong kind, so this case differs from the null
    // handle below.
    auto e = PdfExporter::Create(reinterpret_cast<HENHMETAFILE>(GetDC(nullptr)), INVALID_HANDLE_VALUE, &block,
                                 nullptr, nullptr);
    try {
      e->BeginDocument();
      ADD_FAILURE() << "no error";
    } catch (const vk::exception& failure) {
      EXPECT_EQ(failure.code(), kErrorNoPages);
    }
  }
  // No handle and no callback.
  {
    HGLOBAL block = nullptr;
    auto e = PdfExporter::Create(nullptr, INVALID_HANDLE_VALUE, &block, nullptr, nullptr);
    try {
      e->BeginDocument();
      ADD_FAILURE() << "no error";
    } catch (const vk::exception& failure) {
      EXPECT_EQ(failure.code(), kErrorNoPages);
    }
  }
}

}  // namespace
