// The platform's JPEG encoder: a complete baseline file of the given size,
// a quality that matters, refusals and the forced failure.
#include <gtest/gtest.h>

#include <vector>

#include "platform/imaging.h"
#include "platform/testing.h"

namespace {

struct Encoded {
  BOOL ok = FALSE;
  std::vector<BYTE> bytes;
  bool nullOnFailure = false;
};

Encoded Encode(const std::vector<BYTE>& rows, UINT width, UINT height, UINT stride, float quality) {
  Encoded result;
  BYTE* jpeg = reinterpret_cast<BYTE*>(1);
  SIZE_T size = 1;
  result.ok = EncodeJpegRgb24(rows.data(), width, height, stride, quality, &jpeg, &size);
  if (result.ok) result.bytes.assign(jpeg, jpeg + size);
  result.nullOnFailure = !result.ok && jpeg == nullptr && size == 0;
  FreeEncodedImage(result.ok ? jpeg : nullptr);
  return result;
}

// A smooth picture with some detail, so that quality changes the size.
std::vector<BYTE> Picture(UINT width, UINT height, UINT stride) {
  std::vector<BYTE> rows(static_cast<size_t>(stride) * height, 0xEE);
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      BYTE* p = &rows[y * stride + x * 3];
      p[0] = static_cast<BYTE>(x * 4);
      p[1] = static_cast<BYTE>(y * 4);
      p[2] = static_cast<BYTE>((x * y) & 0xFF);
    }
  }
  return rows;
}

// The SOF marker's type, height and width.
struct Frame {
  int marker = 0;
  int height = 0;
  int width = 0;
};

Frame FindFrame(const std::vector<BYTE>& jpeg) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
      return {jpeg[i + 1], jpeg[i + 5] << 8 | jpeg[i + 6], jpeg[i + 7] << 8 | jpeg[i + 8]};
    }
  }
  return {};
}

TEST(PlatformImaging, EncodesACompleteBaselineFile) {
  // Rows with fill bytes after each: the stride is honoured.
  const std::vector<BYTE> rows = Picture(37, 21, 37 * 3 + 5);
  const Encoded encoded = Encode(rows, 37, 21, 37 * 3 + 5, 0.9f);
  ASSERT_TRUE(encoded.ok);
  ASSERT_GT(encoded.bytes.size(), 4u);
  EXPECT_EQ(encoded.bytes[0], 0xFF);
  EXPECT_EQ(encoded.bytes[1], 0xD8);
  EXPECT_EQ(encoded.bytes[encoded.bytes.size() - 2], 0xFF);
  EXPECT_EQ(encoded.bytes.back(), 0xD9);
  const Frame frame = FindFrame(encoded.bytes);
  EXPECT_EQ(frame.marker, 0xC0);  // baseline
  EXPECT_EQ(frame.height, 21);
  EXPECT_EQ(frame.width, 37);
}

TEST(PlatformImaging, QualityChangesTheFile) {
  const std::vector<BYTE> rows = Picture(64, 64, 64 * 3);
  const Encoded low = Encode(rows, 64, 64, 64 * 3, 0.05f);
  const Encoded best = Encode(rows, 64, 64, 64 * 3, 1.0f);
  ASSERT_TRUE(low.ok);
  ASSERT_TRUE(best.ok);
  EXPECT_LT(low.bytes.size(), best.bytes.size());
  // A picture larger than the first output block grows it.
  const std::vector<BYTE> big = Picture(600, 400, 600 * 3);
  EXPECT_TRUE(Encode(big, 600, 400, 600 * 3, 1.0f).ok);
}

TEST(PlatformImaging, RefusesAndFailsOnRequest) {
  const std::vector<BYTE> rows = Picture(4, 4, 12);
  const struct {
    const char* name;
    UINT width, height, stride;
  } refusals[] = {{"no width", 0, 4, 12}, {"no height", 4, 0, 12}, {"stride below the row", 4, 4, 11},
                  {"wider than a frame", 70000, 1, 210000}};
  for (const auto& r : refusals) {
    const Encoded e = Encode(rows, r.width, r.height, r.stride, 1.0f);
    EXPECT_FALSE(e.ok) << r.name;
    EXPECT_TRUE(e.nullOnFailure) << r.name;
  }
  BYTE* jpeg = nullptr;
  SIZE_T size = 0;
  EXPECT_FALSE(EncodeJpegRgb24(nullptr, 4, 4, 12, 1.0f, &jpeg, &size));
  EXPECT_FALSE(EncodeJpegRgb24(rows.data(), 4, 4, 12, 1.0f, nullptr, &size));

  ZqTestFailCall("EncodeJpegRgb24", 0);
  const Encoded failed = Encode(rows, 4, 4, 12, 1.0f);
  EXPECT_FALSE(failed.ok);
  EXPECT_TRUE(failed.nullOnFailure);
  EXPECT_TRUE(Encode(rows, 4, 4, 12, 1.0f).ok);  // the fault was used up
  FreeEncodedImage(nullptr);
}

}  // namespace
