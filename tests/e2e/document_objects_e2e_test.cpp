// The attachment block as a host hands it to ZQ_Export.
#include <gtest/gtest.h>

#include "host/attachment_block.h"
#include "host/emf_builder.h"
#include "host/settings_builder.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "zq_pdf.h"

namespace {

using zq::host::AttachmentEntry;
using zq::host::EmfBuilder;
using zq::host::SettingsBuilder;

uint16_t ExportWithAttachments(const zq::host::Bytes& block, HGLOBAL* pdf) {
  SettingsBuilder settings;
  settings.SetAttachmentBlock(block);
  HENHMETAFILE metafile = EmfBuilder().SaveDc().RestoreDc().ToHandle();
  uint32_t count = 0;
  const uint16_t status = ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, pdf, settings.data(), &count);
  DeleteEnhMetaFile(metafile);
  return status;
}

TEST(AttachmentBlockExport, MalformedBlockIsStatus2BeforeAnyOutput) {
  AttachmentEntry entry;
  entry.name = u"a.txt";
  entry.data = {'x'};
  entry.inlineLength = 0xFFFFFFF0u;  // past the block
  HGLOBAL pdf = nullptr;
  EXPECT_EQ(ExportWithAttachments(zq::host::BuildAttachmentBlock({entry}), &pdf), ZQ_ERR_ATTACHMENTS);
  EXPECT_EQ(pdf, nullptr);
}

TEST(AttachmentBlockExport, WellFormedBlockIsReadAndTheExportGoesOn) {
  AttachmentEntry entry;
  entry.name = u"a.txt";
  entry.data = {'x'};
  HGLOBAL pdf = nullptr;
  // The metafile has no page: the export gets as far as the page stage.
  EXPECT_EQ(ExportWithAttachments(zq::host::BuildAttachmentBlock({entry}), &pdf), ZQ_ERR_NO_PAGES);
  if (pdf != nullptr) GlobalFree(pdf);
}

}  // namespace
