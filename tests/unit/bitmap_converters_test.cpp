// The bitmap converters, byte for byte: every depth, both row orders, bit
// fields, palettes to gray, and what each refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/emf_builder.h"
#include "page/bitmap_converters.h"

namespace {

using zq::host::Bytes;
using zq::host::Dib;
using zq::host::MakeDib;
using Converter = bool (*)(ByteBuffer&, const DibSource&, uint32_t);

// The result only points into the Dib, which must outlive it; a temporary Dib is fine only within
// the same full expression.
DibSource SourceOf(const Dib& dib) {
  return DibSource{dib.header.data(), static_cast<uint32_t>(dib.header.size()), dib.bits.data(), dib.bits.size()};
}

// BI_BITFIELDS with the three masks after the 40-byte header.
Dib WithBitFields(Dib dib, uint32_t red, uint32_t green, uint32_t blue) {
  const uint32_t bitFields = 3;
  // Offset 16 is biCompression in a BITMAPINFOHEADER, and 3 is BI_BITFIELDS.
  std::memcpy(dib.header.data() + 16, &bitFields, 4);
  for (uint32_t mask : {red, green, blue}) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&mask);
    // The masks go at the end of the header block. They directly follow the 40 bytes only when the
    // Dib has no colour table, as in the 16-bit and 32-bit cases; the 8-bit refusal case has its
    // table in between.
    dib.header.insert(dib.header.end(), bytes, bytes + 4);
  }
  return dib;
}

// Works on a copy, so the caller's Dib keeps its value. The offset counts from the start of the
// header, and four bytes must exist there. The refusals below use 0 for biSize, 4 for biWidth, 16
// for biCompression and 32 for biClrUsed.
Dib WithField(Dib dib, size_t offset, uint32_t value) {
  std::memcpy(dib.header.data() + offset, &value, 4);
  return dib;
}

// Pixels as 0xRRGGBB, written red, green, blue.
Bytes Rgb(std::initializer_list<uint32_t> pixels) {
  Bytes bytes;
  bytes.reserve(3 * pixels.size());
  for (uint32_t p : pixels) {
    bytes.push_back(uint8_t(p >> 16));
    bytes.push_back(uint8_t(p >> 8));
    bytes.push_back(uint8_t(p));
  }
  return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Output(const ByteBuffer& buffer) { return Bytes(buffer.data(), buffer.data() + buffer.size()); }

// COLORREFs (0xBBGGRR) of the colour tables below.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

// 16-bit and 32-bit rows as little-endian words.
Bytes Words16(std::initializer_list<uint16_t> words) {
  Bytes bytes;
  // Low byte first. The padding that follows rounds the total, not each row, so this suits one-row
  // images: three words make 6 bytes and are padded to 8.
  for (uint16_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8)});
  while (bytes.size() % 4) bytes.push_back(0);
  return bytes;
}
// No padding is needed here, since a row of 32-bit pixels is always a multiple of four bytes.
Bytes Words32(std::initializer_list<uint32_t> words) {
  Bytes bytes;
  for (uint32_t w : words) bytes.insert(bytes.end(), {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)});
  return bytes;
}

struct Case {
  const char* name;
  Dib dib;
  Converter convert;
  uint32_t options;
  Bytes expected;
};

// Each case fixes one source, one converter and one set of options, and compares the complete
// output, so a wrong row length or stray padding fails as surely as a wrong colour.
TEST(BitmapConverters, ExactOutput) {
  const std::vector<uint32_t> redGreen{kRed, kGreen};
  // 3 × 2, 1 bit: stored bottom row 1 0 1, top row 0 1 0.
  const Dib oneBit = MakeDib(3, 2, 1, redGreen, Bytes{0xA0, 0, 0, 0, 0x40, 0, 0, 0});
  // The negative height marks the first stored row as the top one. The rows are those of the
  // bottom-up image in swapped order, so both describe the same picture.
  const Dib oneBitTopDown = MakeDib(3, -2, 1, redGreen, Bytes{0x40, 0, 0, 0, 0xA0, 0, 0, 0});
  const std::vector<uint32_t> blackWhite{kBlack, kWhite};
  const Dib mask = MakeDib(4, 1, 1, blackWhite, Bytes{0x50, 0, 0, 0});  // 0 1 0 1
  // 4 bits, two entries in the table: index 5 lies beyond it.
  const Dib fourBit = MakeDib(3, 1, 4, std::vector<uint32_t>{kRed, kBlue}, Bytes{0x15, 0x00, 0, 0});
  // The bottom row holds indexes 2 and 1, the top row 0 and 7, each padded to four bytes. The
  // table has three entries, so 7 lies beyond it; with the top row first the output is red, black,
  // blue, green.
  const Dib eightBit = MakeDib(2, 2, 8, std::vector<uint32_t>{kRed, kGreen, kBlue},
                               Bytes{2, 1, 0, 0, 0, 7, 0, 0});
  // 0x4210 holds 16 in each five-bit field, and 16 × 255 / 31 rounds to 132, which is 0x84. A
  // plain shift by three would give 0x80 and turn full white into 0xF8.
  const Dib sixteen = MakeDib(3, 1, 16, {}, Words16({0x7FFF, 0x4210, 0x7C00}));
  // These words tell whether the masks are honoured: read as 5-5-5, 0xF800 would have a red of 30
  // instead of a full field, and 0x07E0 would gain a red of 1.
  const Dib sixteen565 = WithBitFields(MakeDib(2, 1, 16, {}, Words16({0xF800, 0x07E0})), 0xF800, 0x07E0, 0x001F);
  // In memory a pixel is blue, green, red and a spare byte, so 10 20 30 99 becomes 0x302010.
  // Inverted, each byte is subtracted from 0xFF, giving 0xCFDFEF.
  const Dib thirtyTwo = MakeDib(2, 1, 32, {}, Bytes{0x10, 0x20, 0x30, 0x99, 0xFF, 0x00, 0x80, 0x00});
  // Nine pixels need a second source byte: the first and the ninth are set, one at the top of each
  // byte. The stored row is 4 bytes long, the tight output row 27.
  const Dib one9 = MakeDib(9, 1, 1, blackWhite, Bytes{0x80, 0x80, 0, 0});

  // Without options the 3-pixel rows take 9 bytes of colour and 3 of padding, and the stored
  // bottom row 1 0 1 comes out first as green, red, green. Inversion applies to table colours
  // only, so an index beyond the table is black either way. The 4-bit gray case reads the blue
  // byte of each entry: indexes 1, 5 and 0 give 0xFF, 0 and 0.
  const Case cases[] = {
      {"1 bit, image options: top row first, red green blue", oneBit, ConvertDib1To24, convert::kImage,
       Concat({Rgb({0xFF0000, 0x00FF00, 0xFF0000}), Rgb({0x00FF00, 0xFF0000, 0x00FF00})})},
      {"1 bit, no options: source order, blue green red, rows padded", oneBit, ConvertDib1To24, 0,
       Bytes{0, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
      {"1 bit top-down keeps its order", oneBitTopDown, ConvertDib1To24, convert::kImage,
       Concat({Rgb({0xFF0000, 0x00FF00, 0xFF0000}), Rgb({0x00FF00, 0xFF0000, 0x00FF00})})},
      {"1 bit top-down without the top-down option", oneBitTopDown, ConvertDib1To24, convert::kTightRows | convert::kRgbOrder,
       Concat({Rgb({0xFF0000, 0x00FF00, 0xFF0000}), Rgb({0x00FF00, 0xFF0000, 0x00FF00})})},
      {"1 bit, 9 wide: 27-byte rows", one9, ConvertDib1To24, convert::kImage,
       Concat({Rgb({0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF})})},
      {"1 bit inverted", oneBit, ConvertDib1To24, convert::kImage | convert::kInvert,
       Concat({Rgb({0x00FFFF, 0xFF00FF, 0x00FFFF}), Rgb({0xFF00FF, 0x00FFFF, 0xFF00FF})})},
      {"1 bit to 8: indexes", mask, ConvertDib1To8, convert::kImage, Bytes{0, 1, 0, 1}},
      {"1 bit mask drawn with SRCPAINT", mask, ConvertDib1To8, convert::kSoftMask, Bytes{0, 255, 0, 255}},
      {"1 bit mask drawn with SRCAND", mask, ConvertDib1To8, convert::kSoftMask | convert::kInvert,
       Bytes{255, 0, 255, 0}},
      {"1 bit to 8, padded rows", mask, ConvertDib1To8, convert::kSoftMask & ~convert::kTightRows,
       Bytes{0, 255, 0, 255}},
      {"4 bits: an index beyond the table is black", fourBit, ConvertDib4To24, convert::kImage,
       Rgb({0x0000FF, 0x000000, 0xFF0000})},
      {"4 bits inverted: beyond the table stays black", fourBit, ConvertDib4To24, convert::kImage | convert::kInvert,
       Rgb({0xFFFF00, 0x000000, 0x00FFFF})},
      {"4 bits to 8: gray from the table's first byte", fourBit, ConvertDib4To8, convert::kSoftMask, Bytes{0xFF, 0, 0}},
      {"8 bits: an index beyond biClrUsed is black", eightBit, ConvertDib8To24, convert::kImage,
       Concat({Rgb({0xFF0000, 0x000000}), Rgb({0x0000FF, 0x00FF00})})},
      {"16 bits 5-5-5: full, 16 of 31 each, red", sixteen, ConvertDib16To24, convert::kImage,
       Rgb({0xFFFFFF, 0x848484, 0xFF0000})},
      {"16 bits 5-5-5, blue green red", sixteen, ConvertDib16To24, convert::kTightRows,
       Bytes{0xFF, 0xFF, 0xFF, 0x84, 0x84, 0x84, 0, 0, 0xFF}},
      {"16 bits 5-6-5 bit fields", sixteen565, ConvertDib16To24, convert::kImage, Rgb({0xFF0000, 0x00FF00})},
      {"32 bits: bytes copied, the fourth dropped", thirtyTwo, ConvertDib32To24, convert::kImage,
       Rgb({0x302010, 0x8000FF})},
      {"32 bits inverted", thirtyTwo, ConvertDib32To24, convert::kImage | convert::kInvert, Rgb({0xCFDFEF, 0x7FFF00})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer out;
    // A refusal ends the whole test here, since there would be no output to compare; a mismatch
    // below lets the remaining cases run.
    ASSERT_TRUE(c.convert(out, SourceOf(c.dib), c.options));
    EXPECT_EQ(Output(out), c.expected);
  }
}

TEST(BitmapConverters, ThirtyTwoBitFieldsOfAnyWidthAgree) {
  // Black, white and the three primaries, in 8-bit and in 10-bit fields.
  const Dib eight = WithBitFields(MakeDib(5, 1, 32, {}, Words32({0, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF})),
                                  0xFF0000, 0x00FF00, 0x0000FF);
  // A full ten-bit field, 1023, must scale to 255 just as a full eight-bit field does. Only empty
  // and full fields are used, so rounding plays no part.
  const Dib ten = WithBitFields(
      MakeDib(5, 1, 32, {}, Words32({0, 0x3FFFFFFF, 0x3FF00000, 0x000FFC00, 0x000003FF})), 0x3FF00000, 0x000FFC00,
      0x000003FF);
  ByteBuffer a;
  ByteBuffer b;
  ASSERT_TRUE(ConvertDib32To24(a, SourceOf(eight), convert::kImage));
  ASSERT_TRUE(ConvertDib32To24(b, SourceOf(ten), convert::kImage));
  // Both outputs are compared with literal pixels, not just with each other, so an error common to
  // the two widths is caught as well.
  const Bytes expected = Rgb({0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF});
  EXPECT_EQ(Output(a), expected);
  EXPECT_EQ(Output(b), expected);
}

TEST(BitmapConverters, BottomUpWithTopDownOptionEqualsTopDown) {
  const Dib up = MakeDib(1, 2, 32, {}, Bytes{1, 2, 3, 0, 4, 5, 6, 0});
  const Dib down = MakeDib(1, -2, 32, {}, Bytes{4, 5, 6, 0, 1, 2, 3, 0});
  ByteBuffer a, b, c;
  ASSERT_TRUE(ConvertDib32To24(a, SourceOf(up), convert::kImage));
  ASSERT_TRUE(ConvertDib32To24(b, SourceOf(down), convert::kImage));
  // With a negative height the stored order is already top row first, so leaving out the top-down
  // option changes nothing.
  ASSERT_TRUE(ConvertDib32To24(c, SourceOf(down), convert::kTightRows | convert::kRgbOrder));
  EXPECT_EQ(Output(a), (Bytes{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(Output(b), Output(a));
  EXPECT_EQ(Output(c), Output(a));
}

// Packing strips the padding but keeps the pixel codes, and a row takes its bits rounded up to
// whole bytes: 9 × 1 bits and 3 × 4 bits both need 2. The 0xFF and 0xEE bytes in the sources are
// padding that must not reach the output.
TEST(BitmapConverters, PackedRowsKeepTheirDepth) {
  struct PackCase {
    const char* name;
    Dib dib;
    Bytes expected;
  } cases[] = {
      // 1 × 2 at 24 bits: rows of 3 bytes, red first, top row first.
      {"24 bits bottom-up", MakeDib(1, 2, 24, {}, Bytes{1, 2, 3, 0, 4, 5, 6, 0}), Bytes{6, 5, 4, 3, 2, 1}},
      {"24 bits top-down", MakeDib(1, -2, 24, {}, Bytes{4, 5, 6, 0, 1, 2, 3, 0}), Bytes{6, 5, 4, 3, 2, 1}},
      {"8 bits", MakeDib(3, 2, 8, std::vector<uint32_t>(3, 0), Bytes{0, 1, 2, 0, 2, 1, 0, 0}), Bytes{2, 1, 0, 0, 1, 2}},
      {"1 bit, 9 wide: 2 bytes a row", MakeDib(9, 1, 1, std::vector<uint32_t>(2, 0), Bytes{0xAA, 0x80, 0xFF, 0xFF}),
       Bytes{0xAA, 0x80}},
      {"4 bits, 3 wide", MakeDib(3, 1, 4, std::vector<uint32_t>(16, 0), Bytes{0x12, 0x30, 0xEE, 0xEE}), Bytes{0x12, 0x30}},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer out;
    ASSERT_TRUE(PackDibRows(out, SourceOf(c.dib)));
    EXPECT_EQ(Output(out), c.expected);
  }
}

TEST(BitmapConverters, RefusalsLeaveTheOutputUntouched) {
  const std::vector<uint32_t> two{kBlack, kWhite};
  // Each Dib breaks one rule. Four by four pixels at 32 bits need 64 bytes of bits and get 60. A
  // biClrUsed of 0 at 8 bits stands for 256 entries, while the header block holds two. 0xFFFFFFFE
  // is a width of -2.
  struct Refusal {
    const char* name;
    Dib dib;
    Converter convert;
  } cases[] = {
      {"RLE8", WithField(MakeDib(2, 2, 8, two), 16, 1), ConvertDib8To24},
      {"RLE4", WithField(MakeDib(2, 2, 4, two), 16, 2), ConvertDib4To24},
      {"RLE4 to gray", WithField(MakeDib(2, 2, 4, two), 16, 2), ConvertDib4To8},
      {"another depth", MakeDib(2, 2, 8, two), ConvertDib4To24},
      {"24 bits to a palette converter", MakeDib(2, 2, 24), ConvertDib8To24},
      {"bit fields at 8 bits", WithBitFields(MakeDib(2, 2, 8, two), 1, 2, 4), ConvertDib8To24},
      {"width 0", MakeDib(0, 2, 24), ConvertDib32To24},
      {"height 0", MakeDib(2, 0, 32), ConvertDib32To24},
      {"negative width", WithField(MakeDib(2, 2, 32), 4, 0xFFFFFFFEu), ConvertDib32To24},
      {"bits shorter than the rows", MakeDib(4, 4, 32, {}, Bytes(60, 0)), ConvertDib32To24},
      {"colour table beyond the header block", WithField(MakeDib(2, 2, 8, two), 32, 0), ConvertDib8To24},
      {"biSize beyond the header block", WithField(MakeDib(2, 2, 32), 0, 64), ConvertDib32To24},
      {"biSize below 40", WithField(MakeDib(2, 2, 32), 0, 12), ConvertDib32To24},
      {"bit fields without their masks", WithField(MakeDib(2, 2, 16), 16, 3), ConvertDib16To24},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    ByteBuffer out;
    // The buffer already holds three bytes, so the comparison below notices a converter that
    // grows, empties or overwrites it before finding out that it must refuse.
    uint8_t* before = out.Reserve(3);
    std::memcpy(before, "abc", 3);
    EXPECT_FALSE(c.convert(out, SourceOf(c.dib), convert::kImage));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), out.size()), "abc");
  }
  ByteBuffer out;
  EXPECT_FALSE(ConvertDib1To24(out, DibSource{}, convert::kImage));  // no header
}

}  // namespace
