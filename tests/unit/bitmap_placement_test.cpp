// Bitmap records on a page, played in-process: where the image lands in
// the content, when a record draws nothing, equal images, mask pairs and
// the images of signature fields.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/unit/page_player.h"
#include "zq_pdf.h"

namespace {

using zq::host::Bytes;
using zq::host::ByteWriter;
using zq::host::Dib;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

// Each row has 6 bytes of pixels and 2 of padding. All records take the same bytes from here,
// which the tests of equal images depend on.
const Dib& Rgb2x2() {
  static const Dib dib = MakeDib(2, 2, 24, {}, Bytes{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
  return dib;
}
const Dib& Mask2x2() {
  static const Dib dib = MakeDib(2, 2, 1, std::vector<uint32_t>{0x000000, 0xFFFFFF}, Bytes{0x80, 0, 0, 0, 0x40, 0, 0, 0});
  return dib;
}

// One STRETCHDIBITS record with a field overwritten.
Bytes PatchedBitmap(const RECT& destination, uint32_t rasterOp, const Dib& dib, size_t offset, uint32_t value) {
  EmfBuilder emf;
  emf.StretchDiBits(destination, rasterOp, dib);
  const Bytes all = emf.FinishWithoutEof();
  // Dropping the file header leaves a single record, since nothing else was written and the end
  // record is left out. Offsets therefore count from the record's own type field: 32 is xSrc, and
  // 80 + 16 is biCompression in the bitmap header behind the 80 fixed bytes.
  Bytes record(all.begin() + zq::host::kEmfHeaderSize, all.end());
  std::memcpy(record.data() + offset, &value, sizeof value);
  return record;
}

std::string DrawnOn(const std::function<void(EmfBuilder&)>& draw) {
  EmfBuilder emf;
  // The expected numbers follow from 20 units to a point: the page is 200 points high, and y is
  // measured up from its bottom. A destination of 200, 400, 600, 1000 is 20 by 30 points at x 10,
  // and its last row, 999, gives 200 - 49.95 = 150.05.
  emf.PageStart(0, 0, 4000, 4000);
  draw(emf);
  PagePlayer player(emf);
  player.PlayAll();
  return player.Drawn();
}

TEST(BitmapPlacement, WhereTheImageLands) {
  const struct {
    const char* name;
    std::function<void(EmfBuilder&)> draw;
    std::string content;
  } cases[] = {
      {"identity mapping", [](EmfBuilder& e) { e.StretchDiBits({200, 400, 600, 1000}, rop::kSrcCopy, Rgb2x2()); },
       "q\n20 0 0 30 10 150.05 cm\n/I1 Do\nQ\n"},
      {"below the page bottom: from its own last row",
       [](EmfBuilder& e) { e.StretchDiBits({0, 3800, 400, 4200}, rop::kSrcCopy, Rgb2x2()); },
       "q\n20 0 0 20 0 -9.95 cm\n/I1 Do\nQ\n"},
      {"anisotropic mapping",
       [](EmfBuilder& e) {
         // Mode 8 is MM_ANISOTROPIC. Two window units to one viewport unit halve the 800 units to
         // 400, which is 20 points.
         e.SetMapMode(8).SetWindowExt(2, 2).SetViewportExt(1, 1);
         e.StretchDiBits({0, 0, 800, 800}, rop::kSrcCopy, Rgb2x2());
       },
       "q\n20 0 0 20 0 180 cm\n/I1 Do\nQ\n"},
      {"isotropic mapping draws nothing",
       [](EmfBuilder& e) { e.SetMapMode(7).StretchDiBits({0, 0, 800, 800}, rop::kSrcCopy, Rgb2x2()); }, ""},
      {"MM_TEXT with an origin draws nothing",
       [](EmfBuilder& e) { e.SetWindowOrg(10, 0).StretchDiBits({0, 0, 800, 800}, rop::kSrcCopy, Rgb2x2()); }, ""},
      {"outside the clip", [](EmfBuilder& e) { e.StretchDiBits({5000, 0, 5400, 400}, rop::kSrcCopy, Rgb2x2()); }, ""},
      {"xSrc 1 draws nothing",
       [](EmfBuilder& e) { e.RawBytes(PatchedBitmap({0, 0, 400, 400}, rop::kSrcCopy, Rgb2x2(), 32, 1), 1); }, ""},
      {"RLE compression draws nothing",
       [](EmfBuilder& e) { e.RawBytes(PatchedBitmap({0, 0, 400, 400}, rop::kSrcCopy, Rgb2x2(), 80 + 16, 1), 1); },
       ""},
      {"StretchBlt SRCCOPY", [](EmfBuilder& e) { e.StretchBlt({0, 0, 399, 399}, {0, 0, 400, 400}, rop::kSrcCopy, &Rgb2x2()); },
       "q\n20 0 0 20 0 180.05 cm\n/I1 Do\nQ\n"},
      {"SRCAND followed by another record: skipped, the record played",
       [](EmfBuilder& e) {
         // The mask waits for a partner that never comes, so only the black rectangle is drawn: 20
         // units are 1 point, placed at 200 - 1 = 199.
         e.StretchDiBits({0, 0, 400, 400}, rop::kSrcAnd, Mask2x2()).BitBlt({0, 0, 20, 20}, rop::kBlackness);
       },
       "0 0 0 scn\n0 199 1 1 re\nf\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DrawnOn(c.draw), c.content);
  }
}

TEST(BitmapPlacement, EqualImagesAndHints) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcCopy, Rgb2x2());
  emf.StretchDiBits({400, 0, 800, 400}, rop::kSrcCopy, Rgb2x2());  // the same image
  emf.ImageHint(1, 50).StretchDiBits({0, 400, 400, 800}, rop::kSrcCopy, Rgb2x2());  // another hint
  // A hint followed by a skipped bitmap is used up by it.
  emf.ImageHint(1, 70).RawBytes(PatchedBitmap({0, 0, 400, 400}, rop::kSrcCopy, Rgb2x2(), 32, 1), 1);
  // No hint precedes this one, so it matches the first entry. Had the 70 survived the skipped
  // bitmap, a third entry would appear and the count below would fail.
  emf.StretchDiBits({800, 0, 1200, 400}, rop::kSrcCopy, Rgb2x2());
  PagePlayer player(emf);
  player.PlayAll();
  const auto& images = player.e().images_;
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].useJpeg, 0);
  EXPECT_EQ(images[1].useJpeg, 1);
  EXPECT_EQ(images[1].jpegQuality, 50u);
  EXPECT_EQ(player.e().CurrentPage()->drawnImages, (std::set<int32_t>{0, 1}));
  // The engine's hint is off again at the end, so it cannot leak into a later image.
  EXPECT_EQ(player.engine().useJpeg, 0);
}

TEST(BitmapPlacement, MaskPairs) {
  const struct {
    const char* name;
    bool pdfA;
    RECT maskDestination;
    bool masked;
  } cases[] = {{"a pair", false, {0, 0, 400, 400}, true},
               {"under PDF/A the image alone", true, {0, 0, 400, 400}, false},
               {"other bounds: the image alone", false, {0, 0, 440, 400}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.PageStart(0, 0, 4000, 4000);
    // The hint comes before the mask, yet the colour image gets it when the pair is not joined:
    // useJpeg is then 1. When the pair is joined, the mask overrides the hint.
    emf.ImageHint(1, 80);
    // The mask has to come first, directly followed by the image. A destination 440 wide against
    // 400 is enough to keep the two apart.
    emf.StretchDiBits(c.maskDestination, rop::kSrcAnd, Mask2x2());
    emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcPaint, Rgb2x2());
    zq::host::SettingsBuilder settings;
    if (c.pdfA) settings.SetFlags(ZQ_FLAG_PDFA);
    PagePlayer player(emf, &settings);
    player.PlayAll();
    const auto& images = player.e().images_;
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].bitsPerPixel, 24u);
    EXPECT_EQ(images[0].maskRecord != nullptr, c.masked);
    EXPECT_EQ(images[0].maskBitsPerPixel, c.masked ? 1u : 0u);
    EXPECT_EQ(images[0].useJpeg, c.masked ? 0 : 1);  // a masked image is never JPEG
    // Only a joined pair marks the page as using transparency, which PDF/A-1 does not allow; that
    // is why the mask is left out there.
    EXPECT_EQ(player.e().CurrentPage()->usesTransparency, c.masked ? 1 : 0);
  }
}

TEST(BitmapPlacement, LookAheadStopsAtAShortRecord) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcAnd, Mask2x2());
  // Eight bytes hold just the type and the size. The look-ahead from the mask must check the size
  // before it reads the destination or raster operation, which lie beyond the record's end.
  emf.RawBytes(ByteWriter().U32(81).U32(8).Take(), 1);  // a STRETCHDIBITS too short to be one
  PagePlayer player(emf);
  EXPECT_THROW(player.PlayAll(), vk::exception);  // the interpreter refuses the short record itself
  // The mask was not stored as an image of its own before the exception.
  EXPECT_TRUE(player.e().images_.empty());
}

// Three equal bitmaps make two entries: the first in the region creates entry 0, the second gets
// entry 1 despite being equal, and the one drawn after the region reuses entry 0. Normal sharing
// thus does not apply to a repeated image inside a region.
TEST(BitmapPlacement, SignatureFieldsGetTheImageOfTheirRegion) {
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  emf.SignatureStart({0, 0, 1000, 1000}, u"Signature1", u"");
  emf.PageEnd();
  // The region runs on across the page break: its image is on page 2.
  emf.PageStart(0, 0, 4000, 4000);
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcCopy, Rgb2x2());
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcCopy, Rgb2x2());  // the last one wins, as an entry of its own
  emf.SignatureEnd();
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcCopy, Rgb2x2());  // drawn: shares the first entry
  emf.PageEnd();
  PagePlayer player(emf);
  player.PlayAll();
  PdfExporter& e = player.e();
  ASSERT_EQ(e.images_.size(), 2u);
  ASSERT_EQ(e.signatureFields_.size(), 1u);
  const SignatureFieldRecord& field = e.signatureFields_[0];
  // Pages count from 0 here: the region began on page 0, but the field is recorded on the page
  // where its image was found.
  EXPECT_EQ(field.page, 1u);
  EXPECT_EQ(field.imageGiven, 1);
  // The field stores an object number, not an index into the images. Ruling out 0 first keeps the
  // next comparison from passing with two unassigned numbers.
  EXPECT_NE(e.images_[1].objectNumber, 0u);
  EXPECT_EQ(field.image, static_cast<int32_t>(e.images_[1].objectNumber));
  EXPECT_NE(e.images_[0].objectNumber, 0u);
  // Images of the region are kept apart from those the page content draws, so entry 1 is missing
  // here and appears only among the field images; entry 0 is in both sets.
  EXPECT_EQ(e.pages_[1].drawnImages, (std::set<int32_t>{0}));
  EXPECT_EQ(e.pages_[1].fieldImages, (std::set<int32_t>{0, 1}));
}

}  // namespace
