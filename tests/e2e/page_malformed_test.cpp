// Metafiles that lie about their records: every one gives its status, with
// nothing read outside the bits (the tests run under the sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

#include "tests/e2e/page_export.h"

namespace {

using page_test::ExpectSound;
using zq::host::Bytes;
using zq::host::ByteWriter;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace emr = zq::host::emr;
namespace rop = zq::host::rop;

// The bytes of the records `write` makes, with one field overwritten.
Bytes PatchedRecord(const std::function<void(EmfBuilder&)>& write, size_t offset, uint32_t value) {
  EmfBuilder emf;
  write(emf);
  const Bytes all = emf.FinishWithoutEof();
  Bytes record(all.begin() + zq::host::kEmfHeaderSize, all.end());
  std::memcpy(record.data() + offset, &value, sizeof value);
  return record;
}

const zq::host::Dib& Pixel8() {
  static const zq::host::Dib dib = MakeDib(1, 1, 8, std::vector<uint32_t>{0x000000, 0xFFFFFF}, Bytes{5, 0, 0, 0});
  return dib;
}

void AlphaBlend8(EmfBuilder& e) { e.AlphaBlend({0, 0, 200, 200}, 128, 0, Pixel8()); }
void AlphaBlend24(EmfBuilder& e) { e.AlphaBlend({0, 0, 200, 200}, 128, 0, MakeDib(1, 1, 24)); }
void StretchDiBits24(EmfBuilder& e) { e.StretchDiBits({0, 0, 200, 200}, rop::kSrcCopy, MakeDib(1, 1, 24)); }
void StretchBltCopy(EmfBuilder& e) {
  const auto dib = MakeDib(1, 1, 24);
  e.StretchBlt({0, 0, 200, 200}, {0, 0, 200, 200}, rop::kSrcCopy, &dib);
}

TEST(PageMalformed, EachFaultGivesItsStatus) {
  const int32_t max = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    std::function<void(EmfBuilder&)> draw;
    uint16_t status;
  } cases[] = {
      // Record sizes.
      {"SizeZero", [](EmfBuilder& e) { e.RawBytes(ByteWriter().U32(emr::kSetTextColor).U32(0).U32(0).Take(), 1); },
       ZQ_ERR_INTERNAL},
      {"SizeFour", [](EmfBuilder& e) { e.RawBytes(ByteWriter().U32(emr::kSaveDc).U32(4).Take(), 1); },
       ZQ_ERR_INTERNAL},
      {"SizeNotAMultipleOfFour",
       [](EmfBuilder& e) { e.RawBytes(ByteWriter().U32(emr::kSetTextColor).U32(14).U32(0).U32(0).Take(), 1); },
       ZQ_ERR_INTERNAL},
      {"SizePastTheEnd",
       [](EmfBuilder& e) { e.RawBytes(ByteWriter().U32(emr::kSetTextColor).U32(1000).U32(0).Take(), 1); },
       ZQ_ERR_INTERNAL},
      {"ShorterThanItsType", [](EmfBuilder& e) { e.Record(emr::kSetTextColor); }, ZQ_ERR_INTERNAL},
      {"BitBltCut", [](EmfBuilder& e) { e.Record(emr::kBitBlt, Bytes(60, 0)); }, ZQ_ERR_INTERNAL},
      {"ExclusionCut", [](EmfBuilder& e) { e.Record(emr::kExcludeClipRect, Bytes(8, 0)); }, ZQ_ERR_INTERNAL},
      {"TextCut", [](EmfBuilder& e) { e.Record(emr::kExtTextOutW, Bytes(40, 0)); }, ZQ_ERR_INTERNAL},
      // Counts and offsets inside records.
      {"CommentDataPastTheRecord",
       [](EmfBuilder& e) {
         e.Record(emr::kGdiComment, ByteWriter().U32(100).U32(ZQ_COMMENT_TAG).U32(ZQ_COMMENT_PAGE_END).Take());
       },
       ZQ_ERR_INTERNAL},
      {"PatternBitsPastTheRecord",
       [](EmfBuilder& e) {
         e.RawBytes(PatchedRecord([](EmfBuilder& p) { p.CreateDibPatternBrush(1, MakeDib(8, 8, 1)); }, 28, 0x10000),
                    1);
         e.SelectObject(1);
       },
       ZQ_ERR_INTERNAL},
      {"PatternHeaderPastTheRecord",
       [](EmfBuilder& e) {
         e.RawBytes(PatchedRecord([](EmfBuilder& p) { p.CreateDibPatternBrush(1, MakeDib(8, 8, 1)); }, 16, 5000), 1);
         e.SelectObject(1);
       },
       ZQ_ERR_INTERNAL},
      {"AlphaBlendHeaderPastTheRecord", [](EmfBuilder& e) { e.RawBytes(PatchedRecord(AlphaBlend24, 84, 0x10000), 1); },
       ZQ_ERR_INTERNAL},
      {"AlphaBlendBitsPastTheRecord", [](EmfBuilder& e) { e.RawBytes(PatchedRecord(AlphaBlend24, 96, 0x10000), 1); },
       ZQ_ERR_INTERNAL},
      {"AlphaBlendColourBeyondItsTable", AlphaBlend8, ZQ_ERR_INTERNAL},
      // A bitmap that lies about its parts is skipped; the page converts.
      {"BitmapBitsPastTheRecord", [](EmfBuilder& e) { e.RawBytes(PatchedRecord(StretchDiBits24, 60, 0x10000), 1); },
       ZQ_OK},
      {"StretchBltBitsPastTheRecord",
       [](EmfBuilder& e) { e.RawBytes(PatchedRecord(StretchBltCopy, 92, 0xFFFFFFF0u), 1); }, ZQ_OK},
      {"SignatureTextsPastTheComment",
       [](EmfBuilder& e) {
         e.Comment(ZQ_COMMENT_SIGNATURE_START, ByteWriter().Zeros(20).U32(0x7FFFFFF0).U32(0x7FFFFFF0).Take());
       },
       ZQ_ERR_INTERNAL},
      // The object table.
      {"ObjectIndexZero", [](EmfBuilder& e) { e.CreateBrush(0, 0, 0); }, ZQ_ERR_INTERNAL},
      {"ObjectIndexAtTheHandleCount", [](EmfBuilder& e) { e.SetHandleCount(3).CreateBrush(3, 0, 0); },
       ZQ_ERR_INTERNAL},
      {"ObjectIndexAbsurd", [](EmfBuilder& e) { e.SetHandleCount(3).CreatePen(0xFFFFFFF0u, 0, 0, 0); },
       ZQ_ERR_INTERNAL},
      {"SelectAboveTheHighest", [](EmfBuilder& e) { e.CreateBrush(1, 0, 0).SelectObject(2); }, ZQ_ERR_INTERNAL},
      // Pages.
      {"PageWiderThan32Bits", [max](EmfBuilder& e) { e.PageStart(-max - 1, 0, max, 100); }, ZQ_ERR_INTERNAL},
      // Degenerate but well formed: drawn as far as it can be.
      {"PatternWithoutPixels",
       [](EmfBuilder& e) {
         e.CreateBrush(1, 0, 0xFF).SelectObject(1).CreateDibPatternBrush(2, MakeDib(0, 0, 1)).SelectObject(2);
         e.BitBlt({0, 0, 200, 200}, rop::kDestAndPattern);
       },
       ZQ_OK},
      {"ZeroWindowExtent",
       [](EmfBuilder& e) { e.SetMapMode(8).SetWindowExt(0, 0).BitBlt({0, 0, 200, 200}, rop::kBlackness); }, ZQ_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.PageStart(0, 0, 2000, 2000);
    c.draw(emf);
    emf.PageEnd();
    const auto exported = page_test::Export(emf);
    EXPECT_EQ(exported.status, c.status);
    if (exported.status == ZQ_OK) ExpectSound(exported.pdf);
  }
}

TEST(PageMalformed, StrayBytesAfterTheLastRecord) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 2000, 2000).PageEnd().Eof().RawBytes(Bytes{1, 2, 3, 4});
  const Bytes bits = emf.Finish();
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
  ASSERT_NE(metafile, nullptr);
  EXPECT_EQ(page_test::ExportHandle(metafile, nullptr).status, ZQ_ERR_INTERNAL);
  DeleteEnhMetaFile(metafile);
}

}  // namespace
