// A picture's content compressed as it grows: whatever the points where the
// window is drained, the stream inflates to the content exactly, the window
// keeps the last byte for the picture's end, and what stays in memory is
// one window, not the content; a large stream leaves through its sink.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "picture/picture_content.h"
#include "tests/support/inflate.h"

namespace {

// Operator lines of a growing picture, different enough not to shrink to
// nothing.
std::string Lines(size_t bytes) {
  std::string text;
  for (uint32_t i = 0; text.size() < bytes; ++i)
    text += std::to_string(i * 7919 % 100003) + ".250000 " + std::to_string(i % 977) + ".500000 l\n";
  text.resize(bytes);
  return text;
}

TEST(PictureContent, InflatesToTheContentWhereverItWasDrained) {
  struct Case {
    const char* label;
    size_t bytes;
    size_t drainEvery;  // bytes appended between drains
  };
  const Case cases[] = {
      {"empty", 0, 1},
      {"below the window", 5000, 100},
      {"one byte past the window", 64 * 1024 + 1, 64 * 1024 + 1},
      {"many windows, drained often", 900 * 1024, 333},
      {"many windows, drained in large steps", 900 * 1024, 200 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string content = Lines(c.bytes);
    PictureContent stream;
    size_t largestWindow = 0;
    for (size_t at = 0; at < content.size(); at += c.drainEvery) {
      stream.window().append(content, at, c.drainEvery);
      stream.Drain();
      largestWindow = std::max(largestWindow, stream.window().size());
    }
    if (!content.empty()) {
      EXPECT_EQ(stream.window().back(), content.back());
    }
    EXPECT_LE(largestWindow, 64 * 1024 + c.drainEvery);
    ASSERT_TRUE(stream.Finish());
    EXPECT_TRUE(stream.window().empty());
    const std::string compressed(stream.compressed().begin(), stream.compressed().end());
    EXPECT_EQ(zq::test::Inflate(compressed), content);
  }
}

// A sink that keeps what it takes, as the form's stream writes it out.
class KeptStream final : public CompressedSink {
 public:
  void Take(const uint8_t* bytes, size_t n) override {
    taken.append(reinterpret_cast<const char*>(bytes), n);
    ++pieces;
  }
  std::string taken;
  size_t pieces = 0;
};

// Past a window of compressed bytes the stream goes to the sink as it is
// produced, and the picture holds about one window of it; a stream that
// stays below never reaches the sink.
TEST(PictureContent, ALargeStreamGoesToItsSinkAsItGrows) {
  struct Case {
    const char* label;
    size_t bytes;
    bool sent;
  };
  const Case cases[] = {
      {"small", 30 * 1024, false},
      {"large", 3 << 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string content = Lines(c.bytes);
    KeptStream sink;
    PictureContent stream(&sink);
    size_t largestHeld = 0;
    for (size_t at = 0; at < content.size(); at += 1000) {
      stream.window().append(content, at, 1000);
      stream.Drain();
      largestHeld = std::max(largestHeld, stream.compressed().size());
    }
    ASSERT_TRUE(stream.Finish());
    EXPECT_EQ(stream.sent(), c.sent);
    EXPECT_LE(largestHeld, 64 * 1024);
    if (c.sent) {
      EXPECT_TRUE(stream.compressed().empty());
      EXPECT_GT(sink.pieces, 2u);
      EXPECT_EQ(zq::test::Inflate(sink.taken), content);
    } else {
      EXPECT_EQ(sink.pieces, 0u);
      const std::string compressed(stream.compressed().begin(), stream.compressed().end());
      EXPECT_EQ(zq::test::Inflate(compressed), content);
    }
  }
}

}  // namespace
