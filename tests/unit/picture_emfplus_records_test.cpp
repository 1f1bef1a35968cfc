// The EMF+ record walk, the object table with objects in parts, and where
// the tiles of linear gradients go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "picture/emfplus_gradient_tiles.h"
#include "picture/emfplus_objects.h"
#include "picture/emfplus_record_walk.h"
#include "tests/support/emfplus_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Record(uint16_t type, uint16_t flags, const Bytes& data, int64_t sizeDelta = 0, int64_t dataSizeDelta = 0) {
  return zq::test::EmfPlusRecordBytes(type, flags, zq::test::EmfPlusData{data}, sizeDelta, dataSizeDelta);
}

std::vector<uint16_t> Walk(const Bytes& bytes) {
  std::vector<uint16_t> types;
  EmfPlusRecordWalk walk(bytes);
  EmfPlusRecord record;
  while (walk.Next(record)) types.push_back(record.type);
  return types;
}

TEST(PictureEmfPlusRecords, TheWalkStopsAtTheFirstRecordThatDoesNotFit) {
  struct Case {
    const char* label;
    int64_t sizeDelta, dataSizeDelta;
    std::vector<uint16_t> expected;
  };
  const Case cases[] = {
      {"well formed", 0, 0, {0x4001, 0x400A, 0x4002}},
      {"size below the header", -16, 0, {0x4001}},
      {"size past the comment", 1000, 0, {0x4001}},
      {"data size past the size", 0, 4, {0x4001}},
      {"data size shorter than the size", 0, -4, {0x4001, 0x400A, 0x4002}},
  };
  for (const Case& c : cases) {
    Bytes bytes = Record(0x4001, 0, Bytes(16, 0));
    const Bytes middle = Record(0x400A, 0, Bytes(8, 0), c.sizeDelta, c.dataSizeDelta);
    const Bytes last = Record(0x4002, 0, {});
    bytes.insert(bytes.end(), middle.begin(), middle.end());
    bytes.insert(bytes.end(), last.begin(), last.end());
    EXPECT_EQ(Walk(bytes), c.expected) << c.label;
  }
  EXPECT_TRUE(Walk(Bytes(11, 0)).empty());
}

EmfPlusRecord ObjectRecord(uint8_t id, uint8_t type, bool continues, const Bytes& data) {
  static std::vector<Bytes> keep;  // the spans below point here
  keep.push_back(data);
  EmfPlusRecord record;
  record.type = 0x4008;
  record.flags = static_cast<uint16_t>(id | (type << 8) | (continues ? 0x8000 : 0));
  record.data = keep.back();
  return record;
}

Bytes Part(uint32_t total, const Bytes& chunk) {
  Bytes out(4 + chunk.size());
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(total >> (8 * i));
  std::copy(chunk.begin(), chunk.end(), out.begin() + 4);
  return out;
}

TEST(PictureEmfPlusRecords, ObjectsInPartsAreJoinedUpToTheirTotal) {
  EmfPlusObjectTable table;
  table.Store(ObjectRecord(3, emfplus::kObjectPath, false, {1, 2, 3}));
  ASSERT_NE(table.Find(3, emfplus::kObjectPath), nullptr);
  EXPECT_EQ(table.Find(3, emfplus::kObjectPath)->data, (Bytes{1, 2, 3}));
  EXPECT_EQ(table.Find(3, emfplus::kObjectPen), nullptr);  // another type
  EXPECT_EQ(table.Find(300, emfplus::kObjectPath), nullptr);

  // Two flagged parts and an unflagged last one.
  table.Store(ObjectRecord(5, emfplus::kObjectBrush, true, Part(6, {1, 2})));
  table.Store(ObjectRecord(5, emfplus::kObjectBrush, true, Part(6, {3, 4})));
  EXPECT_EQ(table.Find(5, emfplus::kObjectBrush), nullptr);  // not complete yet
  table.Store(ObjectRecord(5, emfplus::kObjectBrush, false, {5, 6}));
  ASSERT_NE(table.Find(5, emfplus::kObjectBrush), nullptr);
  EXPECT_EQ(table.Find(5, emfplus::kObjectBrush)->data, (Bytes{1, 2, 3, 4, 5, 6}));

  // A writer that flags every part: done once the total is in.
  table.Store(ObjectRecord(6, emfplus::kObjectPen, true, Part(4, {7, 8})));
  table.Store(ObjectRecord(6, emfplus::kObjectPen, true, Part(4, {9, 10})));
  ASSERT_NE(table.Find(6, emfplus::kObjectPen), nullptr);
  EXPECT_EQ(table.Find(6, emfplus::kObjectPen)->data, (Bytes{7, 8, 9, 10}));

  // Parts beyond their announced total, or a total beyond the cap, spoil
  // the object instead of growing it.
  table.Store(ObjectRecord(7, emfplus::kObjectPath, false, {1}));
  table.Store(ObjectRecord(7, emfplus::kObjectPath, true, Part(2, {1, 2, 3})));
  EXPECT_EQ(table.Find(7, emfplus::kObjectPath), nullptr);
  table.Store(ObjectRecord(8, emfplus::kObjectPath, true, Part(0xFFFFFFFF, Bytes(64, 0))));
  table.Store(ObjectRecord(8, emfplus::kObjectPath, false, Bytes(64, 0)));
  ASSERT_NE(table.Find(8, emfplus::kObjectPath), nullptr);
  EXPECT_EQ(table.Find(8, emfplus::kObjectPath)->data.size(), 128u);

  // An interrupted object is abandoned; unknown types and short parts are
  // not filed.
  table.Store(ObjectRecord(9, emfplus::kObjectPath, true, Part(100, {1})));
  table.Store(ObjectRecord(10, emfplus::kObjectPath, false, {2}));
  table.Store(ObjectRecord(9, emfplus::kObjectPath, false, {3}));
  ASSERT_NE(table.Find(9, emfplus::kObjectPath), nullptr);
  EXPECT_EQ(table.Find(9, emfplus::kObjectPath)->data, (Bytes{3}));
  table.Store(ObjectRecord(11, 0x40, false, {1}));
  EXPECT_EQ(table.Find(11, 0x40), nullptr);
  table.Store(ObjectRecord(12, emfplus::kObjectPath, true, {1, 2}));
  EXPECT_EQ(table.Find(12, emfplus::kObjectPath), nullptr);
}

struct RunCase {
  const char* label;
  float x, width;
  std::vector<float> transform;  // empty for none
  GpRectF bounds;
  int64_t first, last;
  float x0, x1;
};

// The tiles a shape needs are counted in brush space: the bounds' corners
// through the inverse of the brush transform, in tile widths from the
// rectangle's start.
TEST(PictureEmfPlusRecords, GradientRunsCoverTheBoundsInBrushSpace) {
  const RunCase cases[] = {
      {"forward", 0, 1000, {}, {0, 0, 2500, 500}, 0, 2, 0, 3000},
      {"forward and backward", 0, 1000, {}, {-500, 0, 3000, 500}, -1, 2, -1000, 3000},
      {"bounds ending where a tile starts", 0, 1000, {}, {0, 0, 3000, 500}, 0, 2, 0, 3000},
      {"inside the base", 200, 1000, {}, {300, 0, 500, 500}, 0, 0, 200, 1200},
      {"the identity", 0, 1000, {1, 0, 0, 1, 0, 0}, {0, 0, 2500, 500}, 0, 2, 0, 3000},
      {"doubling x", 0, 1000, {2, 0, 0, 1, 0, 0}, {0, 0, 4000, 500}, 0, 1, 0, 2000},
      {"halving x", 0, 1000, {0.5f, 0, 0, 1, 0, 0}, {0, 0, 4000, 500}, 0, 7, 0, 8000},
      {"sheared", 0, 1000, {1, 0, 1, 1, 0, 0}, {0, 0, 4000, 4000}, -4, 3, -4000, 4000},
      {"turned a quarter", 0, 1000, {0, 1, -1, 0, 0, 0}, {0, 0, 500, 2500}, 0, 2, 0, 3000},
      {"shifted", 0, 1000, {1, 0, 0, 1, 1500, 0}, {0, 0, 1000, 500}, -2, 0, -2000, 1000},
      {"a negative width", 0, -1000, {}, {0, 0, 2500, 500}, -3, 0, 3000, -1000},
  };
  for (const RunCase& c : cases) {
    emfplus::LinearGradientData g;
    g.x = c.x;
    g.width = c.width;
    g.height = 100;
    g.hasTransform = !c.transform.empty();
    for (size_t i = 0; i < c.transform.size(); ++i) g.transform[i] = c.transform[i];
    const emfplus::TileRun run = emfplus::TilesCovering(g, c.bounds);
    EXPECT_EQ(run.first, c.first) << c.label;
    EXPECT_EQ(run.last, c.last) << c.label;
    EXPECT_FLOAT_EQ(run.x0, c.x0) << c.label;
    EXPECT_FLOAT_EQ(run.x1, c.x1) << c.label;
  }
}

// Hostile rectangles, transforms and bounds: the base tile alone, or a run
// within the farthest tile a ramp function tells apart, its axis finite.
TEST(PictureEmfPlusRecords, HostileGradientRunsStayFiniteAndBounded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const int64_t far = kFarthestRampTile;
  const RunCase cases[] = {
      {"tiny width over wide bounds", 0, 1e-30f, {}, {0, 0, 1e30f, 10}, 0, far, 0, 0},
      {"tiny width both ways", 0, 1e-20f, {1, 0, 0, 1, 0, 0}, {-1e30f, 0, 3e30f, 10}, -far, far, 0, 0},
      {"zero width", 0, 0, {}, {-10, 0, 100, 10}, 0, 0, 0, 0},
      {"NaN width", 0, nan, {}, {-10, 0, 100, 10}, 0, 0, 0, 0},
      {"infinite width", 0, inf, {}, {-10, 0, 100, 10}, 0, 0, 0, 0},
      {"NaN bounds", 0, 10, {}, {nan, 0, nan, 10}, 0, 0, 0, 10},
      {"infinite bounds", 0, 10, {}, {-inf, 0, inf, 10}, 0, 0, 0, 10},
      {"singular transform", 0, 10, {0, 0, 0, 0, 0, 0}, {-100, 0, 1000, 10}, 0, 0, 0, 10},
      {"axis past single precision", 0, 1e38f, {}, {0, 0, 3.4e38f, 10}, 0, 0, 0, 1e38f},
  };
  for (const RunCase& c : cases) {
    emfplus::LinearGradientData g;
    g.x = c.x;
    g.width = c.width;
    g.hasTransform = !c.transform.empty();
    for (size_t i = 0; i < c.transform.size(); ++i) g.transform[i] = c.transform[i];
    const emfplus::TileRun run = emfplus::TilesCovering(g, c.bounds);
    EXPECT_EQ(run.first, c.first) << c.label;
    EXPECT_EQ(run.last, c.last) << c.label;
    EXPECT_TRUE(std::isfinite(run.x0) || !std::isfinite(c.width)) << c.label;
    EXPECT_TRUE(std::isfinite(run.x1) || !std::isfinite(c.width)) << c.label;
    // Tile k starts k widths from the rectangle: never an accumulated sum.
    const double start = static_cast<double>(c.x) + static_cast<double>(run.first) * c.width;
    if (std::isfinite(start)) {
      EXPECT_EQ(run.x0, static_cast<float>(start)) << c.label;
    }
  }
}

}  // namespace
