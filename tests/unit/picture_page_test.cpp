// A metafile from another program becomes one picture page: the host
// comments around its records, the page of its frame's size, the world
// transform from its device pixels to twips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "host/emf_builder.h"
#include "host/emf_picture_records.h"
#include "host/metafile_scan.h"
#include "host/picture_page.h"
#include "platform/gdi.h"
#include "platform/metafile.h"

namespace {

using zq::host::Bytes;
using zq::host::EmfBuilder;
using zq::host::ReadU32;

// 2 x 1 inches at (10 mm, 20 mm) on a device of 1000 x 2000 pixels over
// 250 x 500 mm: a pixel is 250 micrometres.
EmfBuilder Drawing() {
  EmfBuilder emf;
  emf.SetFrame({1000, 2000, 1000 + 5080, 2000 + 2540}).SetDevice({1000, 2000}, {250, 500});
  emf.CreateBrush(3, 0, 0x0000FF).SelectObject(3).BitBlt({40, 80, 240, 180}, zq::host::rop::kPatCopy);
  return emf;
}

// Record types, with a host comment written as 1000 + its kind.
std::vector<uint32_t> RecordSequence(const Bytes& bits) {
  std::vector<uint32_t> types;
  for (size_t at = 0; at < bits.size(); at += ReadU32(bits, at + 4)) {
    const uint32_t type = ReadU32(bits, at);
    const bool hostComment = type == emr::kGdiComment && ReadU32(bits, at + 12) == ZQ_COMMENT_TAG;
    types.push_back(hostComment ? 1000 + ReadU32(bits, at + 16) : type);
  }
  return types;
}

float FloatAt(const Bytes& bits, size_t at) {
  const uint32_t raw = ReadU32(bits, at);
  float value;
  std::memcpy(&value, &raw, sizeof value);
  return value;
}

TEST(PicturePage, ForeignRecordsGoBetweenPageAndPictureComments) {
  const Bytes foreign = Drawing().Finish();
  const auto scan = zq::host::ScanMetafile(foreign);
  EXPECT_FALSE(scan.hostComments);
  EXPECT_EQ(scan.recordCount, 3u);
  const Bytes page = zq::host::WrapAsPicturePage(foreign, scan);

  constexpr uint32_t kSetWorldTransform = 35;
  EXPECT_EQ(RecordSequence(page),
            (std::vector<uint32_t>{emr::kHeader, 1000 + ZQ_COMMENT_PAGE_START, 1000 + ZQ_COMMENT_PICTURE_START,
                                   kSetWorldTransform, 39 /* brush */, 37 /* select */, emr::kBitBlt,
                                   1000 + ZQ_COMMENT_PICTURE_END, 1000 + ZQ_COMMENT_PAGE_END, emr::kEof}));
  // The foreign records are copied byte for byte.
  const size_t recordsAt = zq::host::kEmfHeaderSize;
  const size_t copiedAt = std::search(page.begin(), page.end(), foreign.begin() + recordsAt,
                                      foreign.end() - zq::host::kEmfEofSize) - page.begin();
  EXPECT_LT(copiedAt, page.size());

  // Page and picture: 2 x 1 inches in twips, at the origin.
  const auto wrapped = zq::host::ScanMetafile(page);
  EXPECT_EQ(wrapped.pageStarts, 1u);
  EXPECT_EQ(wrapped.handles, scan.handles);
  EXPECT_EQ(wrapped.frame.right, scan.frame.right);
  const size_t pageComment = recordsAt + 12;  // the comment data of the first record
  const size_t pictureComment = pageComment + ReadU32(page, recordsAt + 4);
  for (size_t data : {pageComment, pictureComment}) {
    EXPECT_EQ(zq::host::ReadI32(page, data + 8), 0);
    EXPECT_EQ(zq::host::ReadI32(page, data + 12), 0);
    EXPECT_EQ(zq::host::ReadI32(page, data + 16), 2880);
    EXPECT_EQ(zq::host::ReadI32(page, data + 20), 1440);
  }
  EXPECT_EQ(ReadU32(page, pictureComment - 4), 32u);  // cbData of the picture start

  // The transform: 250 micrometres a pixel in twips, the frame's corner to 0.
  const size_t transform = pictureComment - 12 + ReadU32(page, pictureComment - 8) + 8;
  EXPECT_FLOAT_EQ(FloatAt(page, transform), 250 * 1440.0f / 25400);
  EXPECT_FLOAT_EQ(FloatAt(page, transform + 12), 250 * 1440.0f / 25400);
  EXPECT_FLOAT_EQ(FloatAt(page, transform + 4), 0);
  EXPECT_FLOAT_EQ(FloatAt(page, transform + 16), -1000 * 1440.0f / 2540);
  EXPECT_FLOAT_EQ(FloatAt(page, transform + 20), -2000 * 1440.0f / 2540);

  HENHMETAFILE handle = SetEnhMetaFileBits(static_cast<UINT>(page.size()), page.data());
  EXPECT_NE(handle, nullptr);
  DeleteEnhMetaFile(handle);
}

// The picture keeps one world transform: each of the file's transform
// records is restated so that the placement P (the host's first record)
// stays under the file's own transform W, which becomes W × P.
TEST(PicturePage, TheFilesWorldTransformsKeepThePlacement) {
  EmfBuilder emf = Drawing();
  const zq::host::Xform m{2, 0, 0, 2, 10, 20};
  zq::host::SetWorldTransformRecord(emf, m);
  zq::host::ModifyWorldTransformRecord(emf, {}, MWT_IDENTITY);
  zq::host::ModifyWorldTransformRecord(emf, m, MWT_RIGHTMULTIPLY);
  zq::host::ModifyWorldTransformRecord(emf, m, MWT_LEFTMULTIPLY);
  zq::host::ModifyWorldTransformRecord(emf, m, MWT_SET);
  zq::host::ModifyWorldTransformRecord(emf, m, 9);
  const Bytes foreign = emf.Finish();
  const Bytes page = zq::host::WrapAsPicturePage(foreign, zq::host::ScanMetafile(foreign));

  struct Seen {
    uint32_t type, mode;
    float m11, m22, dx, dy;
  };
  std::vector<Seen> seen;
  for (size_t at = zq::host::kEmfHeaderSize; at < page.size(); at += ReadU32(page, at + 4)) {
    const uint32_t type = ReadU32(page, at);
    if (type != emr::kSetWorldTransform && type != emr::kModifyWorldTransform) continue;
    seen.push_back({type, type == emr::kModifyWorldTransform ? ReadU32(page, at + 32) : 0, FloatAt(page, at + 8),
                    FloatAt(page, at + 20), FloatAt(page, at + 24), FloatAt(page, at + 28)});
  }
  // P: 250 micrometres a pixel, the frame's corner (10 mm, 20 mm) to 0.
  const float s = 250 * 1440.0f / 25400, px = -1000 * 1440.0f / 2540, py = -2000 * 1440.0f / 2540;
  const Seen expected[] = {
      {emr::kSetWorldTransform, 0, s, s, px, py},                          // the placement
      {emr::kSetWorldTransform, 0, 2 * s, 2 * s, 10 * s + px, 20 * s + py},  // M × P
      {emr::kModifyWorldTransform, MWT_SET, s, s, px, py},                 // identity: P
      {emr::kModifyWorldTransform, MWT_RIGHTMULTIPLY, 2, 2, 10 * s - px, 20 * s - py},  // P⁻¹ × M × P
      {emr::kModifyWorldTransform, MWT_LEFTMULTIPLY, 2, 2, 10, 20},        // as it was
      {emr::kModifyWorldTransform, MWT_SET, 2 * s, 2 * s, 10 * s + px, 20 * s + py},
      {emr::kModifyWorldTransform, 9, 2, 2, 10, 20},                       // an unknown mode, as it was
  };
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].type, expected[i].type);
    EXPECT_EQ(seen[i].mode, expected[i].mode);
    EXPECT_NEAR(seen[i].m11, expected[i].m11, 1e-4);
    EXPECT_NEAR(seen[i].m22, expected[i].m22, 1e-4);
    EXPECT_NEAR(seen[i].dx, expected[i].dx, 1e-2);
    EXPECT_NEAR(seen[i].dy, expected[i].dy, 1e-2);
  }
}

TEST(PicturePage, FramesThatMakeNoPageAreRefused) {
  const std::pair<const char*, RECT> cases[] = {
      {"empty", {100, 100, 100, 900}},
      {"upside down", {0, 900, 900, 0}},
      {"beyond 200 inches", {0, 0, 508001, 1000}},
  };
  for (const auto& [name, frame] : cases) {
    EmfBuilder emf = Drawing();
    emf.SetFrame(frame);
    const Bytes bits = emf.Finish();
    EXPECT_THROW(zq::host::WrapAsPicturePage(bits, zq::host::ScanMetafile(bits)), std::runtime_error) << name;
  }
  EmfBuilder noDevice = Drawing();
  noDevice.SetDevice({0, 0}, {0, 0});
  const Bytes bits = noDevice.Finish();
  EXPECT_THROW(zq::host::WrapAsPicturePage(bits, zq::host::ScanMetafile(bits)), std::runtime_error);
}

TEST(MetafileScan, FindsPagesAndSignatureFieldsAndRefusesCutRecords) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 0, 0).SignatureStart({0, 0, 10, 10}, u"approval", u"").SignatureEnd().PageEnd();
  emf.PageStart(0, 0, 0, 0).PageEnd();
  const auto scan = zq::host::ScanMetafile(emf.Finish());
  EXPECT_TRUE(scan.hostComments);
  EXPECT_EQ(scan.pageStarts, 2u);
  EXPECT_EQ(scan.signatureFields, std::vector<std::u16string>{u"approval"});

  Bytes cut = Drawing().FinishWithoutEof();
  cut.resize(cut.size() - 4);
  EXPECT_THROW(zq::host::ScanMetafile(cut), std::runtime_error);
  Bytes notEmf = Drawing().Finish();
  notEmf[40] = 'X';
  EXPECT_THROW(zq::host::ScanMetafile(notEmf), std::runtime_error);
}

}  // namespace
