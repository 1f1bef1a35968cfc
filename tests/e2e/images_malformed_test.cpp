// Bitmap records that lie about their bitmaps: each is skipped without a
// byte read outside the record (the tests run under the sanitizers), and
// the rest of the page still converts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "tests/e2e/page_export.h"

namespace {

using page_test::Export;
using page_test::ExpectSound;
using zq::host::Bytes;
using zq::host::Dib;
using zq::host::EmfBuilder;
using zq::host::MakeDib;
namespace rop = zq::host::rop;

// STRETCHDIBITS fields, and the header that follows the fixed part at 80.
constexpr size_t kOffBmi = 48;
constexpr size_t kCbBmi = 52;
constexpr size_t kOffBits = 56;
constexpr size_t kCbBits = 60;
constexpr size_t kBiSize = 80;
constexpr size_t kBiWidth = 84;
constexpr size_t kBiHeight = 88;
constexpr size_t kBiPlanesAndBitCount = 92;
constexpr size_t kBiCompression = 96;
constexpr size_t kBiClrUsed = 112;

struct Patch {
  size_t offset;
  uint32_t value;
};

Bytes Record(const std::function<void(EmfBuilder&)>& write, std::initializer_list<Patch> patches) {
  EmfBuilder emf;
  write(emf);
  const Bytes all = emf.FinishWithoutEof();
  Bytes record(all.begin() + zq::host::kEmfHeaderSize, all.end());
  for (const Patch& p : patches) std::memcpy(record.data() + p.offset, &p.value, sizeof p.value);
  return record;
}

const Dib& Rgb2x2() {
  static const Dib dib = MakeDib(2, 2, 24);
  return dib;
}
const Dib& Palette8() {
  static const Dib dib = MakeDib(2, 2, 8, std::vector<uint32_t>{0x0000FF, 0x00FF00});
  return dib;
}
const Dib& Rgb16() {
  static const Dib dib = MakeDib(2, 2, 16);
  return dib;
}
const Dib& Mask() {
  static const Dib dib = MakeDib(2, 2, 1, std::vector<uint32_t>{0, 0xFFFFFF});
  return dib;
}

std::function<void(EmfBuilder&)> Bitmap(const Dib& dib, uint32_t rasterOp = rop::kSrcCopy) {
  return [&dib, rasterOp](EmfBuilder& e) { e.StretchDiBits({0, 0, 400, 400}, rasterOp, dib); };
}

TEST(ImagesMalformed, BadBitmapsAreSkipped) {
  const struct {
    const char* name;
    Bytes records;
    size_t images;  // what pdfimages lists afterwards
  } cases[] = {
      {"header offset past the record", Record(Bitmap(Rgb2x2()), {{kOffBmi, 0x10000}}), 0},
      {"header size past the record", Record(Bitmap(Rgb2x2()), {{kCbBmi, 0x10000}}), 0},
      {"header offset and size overflow 32 bits", Record(Bitmap(Rgb2x2()), {{kOffBmi, 0xFFFFFFF0u}}), 0},
      {"bits offset past the record", Record(Bitmap(Rgb2x2()), {{kOffBits, 0x10000}}), 0},
      {"bits size past the record", Record(Bitmap(Rgb2x2()), {{kCbBits, 0x10000}}), 0},
      {"header block below 40 bytes", Record(Bitmap(Rgb2x2()), {{kCbBmi, 36}}), 0},
      {"biSize below 40", Record(Bitmap(Rgb2x2()), {{kBiSize, 12}}), 0},
      {"biSize beyond the header block", Record(Bitmap(Rgb2x2()), {{kBiSize, 400}}), 0},
      {"colour table beyond the header block", Record(Bitmap(Palette8()), {{kBiClrUsed, 0}}), 0},
      {"biClrUsed above the entries given", Record(Bitmap(Palette8()), {{kBiClrUsed, 200}}), 0},
      {"bit-field masks beyond the header block", Record(Bitmap(Rgb16()), {{kBiCompression, 3}}), 0},
      {"RLE8", Record(Bitmap(Palette8()), {{kBiCompression, 1}}), 0},
      {"width 0", Record(Bitmap(Rgb2x2()), {{kBiWidth, 0}}), 0},
      {"negative width", Record(Bitmap(Rgb2x2()), {{kBiWidth, 0xFFFFFFFEu}}), 0},
      {"width beyond the bits", Record(Bitmap(Rgb2x2()), {{kBiWidth, 0x7FFFFFFF}}), 0},
      {"height 0", Record(Bitmap(Rgb2x2()), {{kBiHeight, 0}}), 0},
      {"height beyond the bits", Record(Bitmap(Rgb2x2()), {{kBiHeight, 0x7FFFFFFF}}), 0},
      {"the most negative height", Record(Bitmap(Rgb2x2()), {{kBiHeight, 0x80000000u}}), 0},
      {"rows times stride past 32 bits", Record(Bitmap(Rgb2x2()), {{kBiWidth, 0x40000000}, {kBiHeight, 0x40}}), 0},
      {"2 bits a pixel", Record(Bitmap(Rgb2x2()), {{kBiPlanesAndBitCount, 1 | 2u << 16}}), 0},
      {"StretchBlt header past the record",
       Record([](EmfBuilder& e) { e.StretchBlt({0, 0, 399, 399}, {0, 0, 400, 400}, rop::kSrcCopy, &Rgb2x2()); },
              {{84, 0x10000}}),
       0},
      {"mask pair whose image lies: both skipped",
       Record([](EmfBuilder& e) { Bitmap(Mask(), rop::kSrcAnd)(e); }, {}), 0},
      {"mask pair whose mask lies: the image alone",
       Record([](EmfBuilder& e) { Bitmap(Mask(), rop::kSrcAnd)(e); }, {{kCbBits, 0x10000}}), 1},
  };
  // The image partner of the two mask-pair cases.
  const Bytes badPartner = Record(Bitmap(Rgb2x2(), rop::kSrcPaint), {{kOffBits, 0x10000}});
  const Bytes goodPartner = Record(Bitmap(Rgb2x2(), rop::kSrcPaint), {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EmfBuilder emf;
    emf.PageStart(0, 0, 4000, 4000);
    emf.RawBytes(c.records, 1);
    const std::string name = c.name;
    if (name.rfind("mask pair whose image", 0) == 0) emf.RawBytes(badPartner, 1);
    if (name.rfind("mask pair whose mask", 0) == 0) emf.RawBytes(goodPartner, 1);
    emf.BitBlt({1000, 1000, 1400, 1400}, rop::kBlackness);
    emf.PageEnd();
    zq::host::SettingsBuilder settings = page_test::PlainSettings();
    const auto exported = Export(emf, &settings);
    ASSERT_EQ(exported.status, ZQ_OK);
    const std::string path = ExpectSound(exported.pdf, "images-malformed");
    const auto run = zq::test::RunTool({"pdfimages", "-list", path});
    size_t lines = 0;
    for (char ch : run.out) lines += ch == '\n';
    EXPECT_EQ(lines - 2, c.images);  // two heading lines
    EXPECT_EQ(exported.pdf.find("/SMask"), std::string::npos);
    // The fill after the bitmap is on the page.
    const page_test::Raster r = page_test::Render(path, 1);
    EXPECT_EQ(r.At(60, 60), 0x000000u);
    EXPECT_EQ(r.At(80, 80), 0xFFFFFFu);
  }
}

TEST(ImagesMalformed, MoreThanTheCapOfPixelsIsSkipped) {
  // 8193 × 8193 pixels of 1 bit: sound, but past the cap on pixels.
  const Dib huge = MakeDib(8193, 8193, 1, std::vector<uint32_t>{0, 0xFFFFFF});
  EmfBuilder emf;
  emf.PageStart(0, 0, 4000, 4000);
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcCopy, huge);
  emf.StretchDiBits({0, 0, 400, 400}, rop::kSrcCopy, MakeDib(2, 2, 24));
  emf.PageEnd();
  zq::host::SettingsBuilder settings = page_test::PlainSettings();
  const auto exported = Export(emf, &settings);
  ASSERT_EQ(exported.status, ZQ_OK);
  const std::string path = ExpectSound(exported.pdf, "images-cap");
  const auto run = zq::test::RunTool({"pdfimages", "-list", path});
  EXPECT_NE(run.out.find(" image       2     2 "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("8193"), std::string::npos);
}

}  // namespace
