// The colour of a DIB pattern brush of more than one bit: the mean of its
// pixels at every depth and layout a pattern comes in, sampled on a grid
// for large bitmaps; none when its colours cannot be read.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "host/emf_builder.h"
#include "page/emf_record.h"
#include "page/pattern_colours.h"

namespace {

using zq::host::Bytes;
using zq::host::Dib;
using zq::host::EmfBuilder;
using zq::host::MakeDib;

// The EMR_CREATEDIBPATTERNBRUSHPT record of the pattern, iUsage patched.
Bytes PatternRecord(const Dib& pattern, uint32_t usage = 0) {
  EmfBuilder emf;
  emf.CreateDibPatternBrush(1, pattern);
  const Bytes all = emf.FinishWithoutEof();
  Bytes record(all.begin() + zq::host::kEmfHeaderSize, all.end());
  std::memcpy(record.data() + 12, &usage, sizeof usage);
  return record;
}

// A header of BI_BITFIELDS with the three masks after it.
Dib WithMasks(Dib dib, uint32_t red, uint32_t green, uint32_t blue) {
  const uint32_t bitFields = 3;
  std::memcpy(dib.header.data() + 16, &bitFields, 4);
  for (uint32_t mask : {red, green, blue})
    for (int i = 0; i < 4; ++i) dib.header.push_back(static_cast<uint8_t>(mask >> (8 * i)));
  return dib;
}

// A large 24-bit bitmap, red on its left half and blue on its right.
Dib HalvesOf(int32_t width, int32_t height) {
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
  Bytes bits(stride * static_cast<size_t>(height), 0);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t x = 0; x < width; ++x) {
      const size_t channel = x < width / 2 ? 2 : 0;  // BGR: red, else blue
      bits[static_cast<size_t>(row) * stride + static_cast<size_t>(x) * 3 + channel] = 255;
    }
  }
  return MakeDib(width, height, 24, {}, bits);
}

TEST(PicturePatternColours, MeanOfThePixels) {
  const uint32_t redBlue[] = {0x0000FF, 0xFF0000};
  const struct {
    const char* name;
    Bytes record;
    std::optional<uint32_t> colour;  // COLORREF
  } cases[] = {
      // Four-bit indexes, high nibble first: red, blue, blue, blue in each row.
      {"FourBits", PatternRecord(MakeDib(4, 2, 4, redBlue, Bytes{0x01, 0x11, 0, 0, 0x01, 0x11, 0, 0})), 0xBF0040},
      {"EightBits", PatternRecord(MakeDib(2, 1, 8, redBlue, Bytes{0, 1, 0, 0})), 0x800080},
      // An index past the palette's two entries is black.
      {"IndexPastThePalette", PatternRecord(MakeDib(2, 1, 8, redBlue, Bytes{0, 7, 0, 0})), 0x000080},
      // 5-5-5: pure green and white.
      {"SixteenBits", PatternRecord(MakeDib(2, 1, 16, {}, Bytes{0xE0, 0x03, 0xFF, 0x7F})), 0x80FF80},
      // 5-6-5 masks: full green.
      {"SixteenBitFields",
       PatternRecord(WithMasks(MakeDib(1, 1, 16, {}, Bytes{0xE0, 0x07, 0, 0}), 0xF800, 0x07E0, 0x001F)), 0x00FF00},
      {"ThirtyTwoBits", PatternRecord(MakeDib(1, 1, 32, {}, Bytes{0x10, 0x20, 0x30, 0xFF})), 0x102030},
      {"ThirtyTwoBitFields",
       PatternRecord(WithMasks(MakeDib(1, 1, 32, {}, Bytes{0x10, 0x20, 0x30, 0x40}), 0xFF, 0xFF00, 0xFF0000)),
       0x302010},
      // Sampled on a grid of 64 across: still half red, half blue.
      {"LargeBitmap", PatternRecord(HalvesOf(1000, 300)), 0x800080},
      // Palette indexes of a logical palette the picture does not keep.
      {"PaletteIndexes", PatternRecord(MakeDib(2, 1, 8, redBlue, Bytes{0, 1, 0, 0}), 1), std::nullopt},
      // Rows past the bits the record declares.
      {"RowsMissing", PatternRecord(MakeDib(2, 4, 8, redBlue, Bytes{0, 1, 0, 0})), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EmfRecord record(c.record.data());
    EXPECT_FALSE(IsMonoPattern(record));
    EXPECT_EQ(PatternMeanColour(record), c.colour);
  }
  const uint32_t blackWhite[] = {0, 0xFFFFFF};
  const Bytes mono = PatternRecord(MakeDib(8, 8, 1, blackWhite));
  EXPECT_TRUE(IsMonoPattern(EmfRecord(mono.data())));
}

}  // namespace
