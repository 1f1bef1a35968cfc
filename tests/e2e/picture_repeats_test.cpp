// Pictures whose small records would make earlier work repeat: a finished
// path painted again and again, and states saved without end. Output and
// memory stay within a small multiple of the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

#include "bench/process_memory.h"
#include "tests/e2e/picture_render.h"

namespace {

using namespace picture_test;
namespace emr = ::emr;

// A path of many points, closed by its ENDPATH: its content is large beside
// each of the 8-byte records that follow it.
constexpr int kPathPoints = 2000;
constexpr int kRepeats = 1000;

void OpenPath(EmfBuilder& e) {
  zq::host::BoundsRecord(e, emr::kBeginPath);
  zq::host::MoveToRecord(e, 200, 200);
  std::vector<POINT> points;
  for (int i = 0; i < kPathPoints; ++i) points.push_back({200 + i, 200 + (i % 2) * 3000});
  zq::host::PolyRecord(e, emr::kPolylineTo16, points);
}

struct RepeatCase {
  const char* name;
  std::function<void(EmfBuilder&)> repeat;  // appended kRepeats times after the path's ENDPATH
  const char* paint;                        // the operator that paints or clips with the path
};

const RepeatCase kRepeatCases[] = {
    {"EndPathAndFillPath",
     [](EmfBuilder& e) {
       zq::host::BoundsRecord(e, emr::kEndPath);
       zq::host::BoundsRecord(e, emr::kFillPath);
     },
     "f*"},
    {"EndPathAndStrokePath",
     [](EmfBuilder& e) {
       zq::host::BoundsRecord(e, emr::kEndPath);
       zq::host::BoundsRecord(e, emr::kStrokePath);
     },
     "S"},
    {"EndPathAndSelectClipPath",
     [](EmfBuilder& e) {
       zq::host::BoundsRecord(e, emr::kEndPath);
       zq::host::ValueRecord(e, emr::kSelectClipPath, 1);
     },
     "W*"},
    // A restored level does not reopen the bracket that was open when it
    // was saved.
    {"RestoredBracket",
     [](EmfBuilder& e) {
       e.SaveDc();
       zq::host::BoundsRecord(e, emr::kEndPath);
       e.RestoreDc(-1);
       zq::host::BoundsRecord(e, emr::kStrokeAndFillPath);
     },
     "b*"},
};

void PrintTo(const RepeatCase& c, std::ostream* out) { *out << c.name; }

class PictureRepeatedPaths : public testing::TestWithParam<RepeatCase> {};

// The path is used up by the record that paints or clips with it, and an
// ENDPATH without an open bracket does nothing: it is written once.
TEST_P(PictureRepeatedPaths, AreWrittenOnce) {
  const RepeatCase& c = GetParam();
  const ExportedPictures result = ExportPicture(kWholePage, [&](EmfBuilder& e) {
    e.SaveDc();  // the restores of the last case stay inside this level
    OpenPath(e);
    for (int i = 0; i < kRepeats; ++i) c.repeat(e);
  });
  ASSERT_EQ(result.forms.size(), 1u);
  const std::string drawing = Drawing(result.forms[0].content);
  EXPECT_EQ(CountOperators(drawing, {c.paint}), 1);
  EXPECT_EQ(CountOperators(drawing, {"m"}), 1);
  EXPECT_EQ(CountOperators(drawing, {"l"}), kPathPoints);
  // Each point is one short line; the repeats add a few operators at most.
  EXPECT_LT(drawing.size(), static_cast<size_t>(kPathPoints) * 40 + static_cast<size_t>(kRepeats) * 8);
  EXPECT_TRUE(PathsArePaintedAtOnce(drawing));
}

INSTANTIATE_TEST_SUITE_P(Picture, PictureRepeatedPaths, testing::ValuesIn(kRepeatCases),
                         [](const testing::TestParamInfo<RepeatCase>& c) { return c.param.name; });

// Saved levels end at a fixed depth: a SAVEDC past it fails as the context's
// would, writing no "q" and keeping no copy of the state. The restores
// still pair up with what was saved.
TEST(PictureSavedStates, StopAtTheirDepth) {
  constexpr int kSaves = 200000;  // 1.6 MB of records
  constexpr int kDepth = 1024;
  const bool peakReset = zq::bench::ResetPeak();
  const uint64_t before = zq::bench::StatusKib("VmRSS");
  const ExportedPictures result = ExportPicture(kWholePage, [&](EmfBuilder& e) {
    for (int i = 0; i < kSaves; ++i) e.SaveDc();
    e.RestoreDc(-3);
    zq::host::BoxRecord(e, emr::kRectangle, {400, 400, 1200, 1200});
  });
  const uint64_t peak = zq::bench::StatusKib("VmHWM");
  ASSERT_EQ(result.forms.size(), 1u);
  const std::string& content = result.forms[0].content;
  EXPECT_EQ(CountOperators(content, {"q"}), kDepth);
  EXPECT_EQ(CountOperators(content, {"Q"}), kDepth);  // three restored, the others closed at the end
  EXPECT_TRUE(page_test::StatesBalance(content));
  EXPECT_LT(content.size(), size_t{64} * 1024);
  // A copy of the state for each record would take some 50 MB; the
  // metafile, its copies and the output take a few.
  if (peakReset && before != 0 && peak != 0) {
    EXPECT_LT(peak - std::min(peak, before), uint64_t{40} * 1024);
  }
}

}  // namespace
