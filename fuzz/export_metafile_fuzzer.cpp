// A whole export over fuzzed metafile records: the input becomes the records
// between a well-formed header and the end-of-file record, exported to memory
// with a fixed settings record and the test fonts.
#include <cstdint>
#include <span>

#include "fixture_fonts.h"
#include "host/emf_builder.h"
#include "host/settings_builder.h"
#include "platform/kernel.h"
#include "platform/metafile.h"
#include "zq_pdf.h"

namespace {

constexpr size_t kMaxInput = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  zq::fuzz::UseFixtureFonts();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  const zq::host::Bytes bits =
      zq::host::EmfBuilder().RawBytes(std::span<const uint8_t>(data, size), 1).Finish();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
  if (metafile == nullptr) return 0;
  zq::host::SettingsBuilder settings;
  settings.SetPageSize(12240, 15840);
  void* block = nullptr;
  uint32_t count = 0;
  ZQ_Export(metafile, ZQ_OUTPUT_TO_MEMORY, &block, settings.data(), &count);
  if (block != nullptr) GlobalFree(block);
  DeleteEnhMetaFile(metafile);
  return 0;
}
