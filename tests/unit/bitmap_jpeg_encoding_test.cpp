// The image quality a compression hint hands to the JPEG encoder.
#include <gtest/gtest.h>

#include "page/jpeg_encoding.h"

TEST(BitmapJpegEncoding, QualityValue) {
  const struct {
    uint32_t hint;
    float value;
  } cases[] = {{50, 0.5f}, {1, 0.01f}, {99, 0.99f}, {0, 1.0f}, {100, 1.0f}, {150, 1.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(JpegQualityValue(c.hint), c.value) << c.hint;
}
