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

std::vector<std::pair<float, float>> Axes(const std::vector<emfplus::GradientTile>& tiles) {
  std::vector<std::pair<float, float>> axes;
  for (const auto& t : tiles) axes.emplace_back(t.x0, t.x1);
  return axes;
}

TEST(PictureEmfPlusRecords, GradientTilesCoverTheBoundsForwardThenBackward) {
  emfplus::LinearGradientData g;
  g.width = 1000;
  g.height = 100;
  g.startColor = 0xFFFF0000;
  g.endColor = 0xFF0000FF;
  using Axis = std::vector<std::pair<float, float>>;
  EXPECT_EQ(Axes(emfplus::GradientTiles(g, {0, 0, 2500, 500}, emfplus::TileStep::kFill)),
            (Axis{{0, 1000}, {1000, 2000}, {2000, 3000}}));
  EXPECT_EQ(Axes(emfplus::GradientTiles(g, {-500, 0, 3000, 500}, emfplus::TileStep::kFill)),
            (Axis{{0, 1000}, {1000, 2000}, {2000, 3000}, {-1000, 0}}));

  // Mirrored every other tile under TileFlipX; never under Tile or Clamp.
  for (int32_t wrap : {0, 1, 2, 3, 4}) {
    g.wrapMode = wrap;
    const auto tiles = emfplus::GradientTiles(g, {-500, 0, 3000, 500}, emfplus::TileStep::kFill);
    const bool flips = wrap == 1 || wrap == 3;
    const bool swapped[] = {false, flips, false, flips};
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i].first, swapped[i] ? g.endColor : g.startColor) << wrap << " " << i;
      EXPECT_EQ(tiles[i].second, swapped[i] ? g.startColor : g.endColor) << wrap << " " << i;
    }
  }
  g.wrapMode = 0;

  // The identity as a transform: single-precision 2 pi leaves a sliver
  // behind the start, so one backward tile joins the two forward ones.
  g.hasTransform = true;
  EXPECT_EQ(Axes(emfplus::GradientTiles(g, {0, 0, 2500, 500}, emfplus::TileStep::kFill)),
            (Axis{{0, 1000}, {1000, 2000}, {2000, 3000}, {-1000, 0}}));
  // Doubling x: the gradient is 2000 long in world space.
  g.transform[0] = 2;
  EXPECT_EQ(Axes(emfplus::GradientTiles(g, {0, 0, 4000, 500}, emfplus::TileStep::kFill)),
            (Axis{{0, 1000}, {1000, 2000}, {2000, 3000}, {-1000, 0}}));
}

TEST(PictureEmfPlusRecords, HostileGradientsGiveFewFiniteTilesAtTheirPlaces) {
  emfplus::LinearGradientData g;
  struct Case {
    const char* label;
    float x, width;
    bool transform;
    float m11;
    GpRectF bounds;
    size_t maxTiles;
    emfplus::TileStep step = emfplus::TileStep::kFill;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"tiny width over wide bounds", 0, 1e-30f, false, 1, {0, 0, 1e30f, 10}, 1 + 2 * emfplus::kMaxTilesPerRun},
      {"zero width", 0, 0, false, 1, {-10, 0, 100, 10}, 3},
      {"negative width", 0, -5, false, 1, {-10, 0, 100, 10}, 3},
      {"NaN width", 0, nan, false, 1, {-10, 0, 100, 10}, 3},
      {"NaN bounds", 0, 10, false, 1, {nan, 0, nan, 10}, 1},
      {"zero-length transformed", 0, 10, true, 0, {-100, 0, 1000, 10}, 1},
      {"huge transform", 0, 1e-20f, true, 1e30f, {-1e30f, 0, 3e30f, 10}, 1 + 2 * emfplus::kMaxTilesPerRun},
      {"pen over a tiny width", 0, 1e-20f, true, 1, {-1e30f, 0, 3e30f, 10}, 1 + 2 * emfplus::kMaxTilesPerRun,
       emfplus::TileStep::kPen},
  };
  for (const Case& c : cases) {
    g.x = c.x;
    g.width = c.width;
    g.hasTransform = c.transform;
    g.transform[0] = c.m11;
    g.transform[3] = c.transform ? 0 : 1;
    const auto tiles = emfplus::GradientTiles(g, c.bounds, c.step);
    EXPECT_LE(tiles.size(), c.maxTiles) << c.label;
    // Tile k starts k widths from the rectangle: never an accumulated sum.
    for (const auto& tile : tiles) {
      const double expected = static_cast<double>(c.x) + static_cast<double>(tile.index) * c.width;
      if (std::isfinite(expected)) {
        EXPECT_EQ(tile.x0, static_cast<float>(expected)) << c.label;
      }
    }
  }
}

}  // namespace
