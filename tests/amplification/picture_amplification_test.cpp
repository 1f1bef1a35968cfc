// Pictures whose small records make earlier work repeat: each export's
// output, the content its streams inflate to and the rise of its resident
// memory stay within fixed multiples of the metafile (plus a floor for the
// export's fixed costs and the pictures' allowance floor). The exports go to
// a file, as a host's do, so the output does not count as memory.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bench/export_run.h"
#include "bench/flate_floor.h"
#include "host/amplifying_pictures.h"
#include "tests/unit/font_fixtures.h"
#include "zq_pdf.h"

namespace {

using zq::host::Amplification;

// Output and content per input byte, over a floor that covers the fixed
// costs of an export and the allowance every export starts with.
constexpr uint64_t kBytesPerInputByte = 20;
constexpr uint64_t kOutputFloor = 6 << 20;
// Memory per input byte, over a floor for the export's own tables (and,
// under the sanitizers, their bookkeeping): the host's metafile is copied
// once and a picture holds a window of its content.
constexpr uint64_t kMemoryPerInputByte = 4;
constexpr uint64_t kMemoryFloor = 12 << 20;

struct Case {
  const char* label;
  Amplification kind;
  uint32_t units;
  uint64_t memoryPerInputByte = kMemoryPerInputByte;
  uint64_t memoryFloor = kMemoryFloor;
};

// A picture's content leaves as it is compressed: beyond the metafile's
// copy, a window of text and one of compressed bytes.
constexpr uint64_t kStreamedMemoryPerInputByte = 1;
constexpr uint64_t kStreamedMemoryFloor = 6 << 20;
// Widening is bounded by the path engine's point cap (a few million
// points), whatever the input: a fixed ceiling rather than a multiple.
constexpr uint64_t kWideningMemoryFloor = 64 << 20;

class PictureAmplification : public testing::TestWithParam<Case> {};

TEST_P(PictureAmplification, OutputContentAndMemoryStayWithinMultiplesOfTheInput) {
  const Case& c = GetParam();
  // The process's own first-use costs (fonts, caches) come before the peak
  // is measured: a small export of the same shape.
  zq::bench::Document warmUp;
  warmUp.metafile = zq::host::AmplifyingMetafile(c.kind, 1);
  ASSERT_EQ(zq::bench::ExportToFile(warmUp, std::string(ZQ_TEST_OUTPUT_DIR) + "/amplification-warm-up.pdf").status, ZQ_OK);
  zq::bench::Document document;
  document.metafile = zq::host::AmplifyingMetafile(c.kind, c.units);
  const uint64_t input = document.metafile.size();
  const std::string path = std::string(ZQ_TEST_OUTPUT_DIR) + "/amplification-" + std::to_string(static_cast<int>(c.kind)) + ".pdf";
  const zq::bench::ExportRun run = zq::bench::ExportToFile(document, path);
  ASSERT_EQ(run.status, ZQ_OK);
  document = {};
  EXPECT_LE(run.outputBytes, kBytesPerInputByte * input + kOutputFloor) << input << " bytes in";
  std::ifstream in(path, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(pdf.size(), run.outputBytes);
  const zq::bench::InflatedStreams streams = zq::bench::InflateFlateStreams(pdf);
  EXPECT_EQ(streams.failures, 0u);
  EXPECT_LE(streams.totalBytes, kBytesPerInputByte * input + kOutputFloor) << input << " bytes in";
  if (run.peakReset) {
    EXPECT_LE(run.GrowthKib() * 1024, c.memoryPerInputByte * input + c.memoryFloor) << input << " bytes in";
  }
}

// Each sized to take about a second at the cost it had while unchecked.
const Case kCases[] = {
    {"RepaintedPaths", Amplification::kRepaintedPaths, 100},
    {"GradientRectangles", Amplification::kGradientRects, 50000},
    {"SavedStates", Amplification::kSavedStates, 50000},
    {"StringTabs", Amplification::kStringTabs, 20000},
    {"StringLineBreaks", Amplification::kStringBreaks, 2000},
    {"Widening", Amplification::kWidening, 500, kMemoryPerInputByte, kWideningMemoryFloor},
    {"GlyphOutlines", Amplification::kGlyphOutlines, 40000},
    {"PictureContent", Amplification::kPictureContent, 300, kStreamedMemoryPerInputByte, kStreamedMemoryFloor},
    {"PatternSelections", Amplification::kPatternSelections, 2000},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PictureAmplification, testing::ValuesIn(kCases), zq::test::CaseLabel());

}  // namespace
