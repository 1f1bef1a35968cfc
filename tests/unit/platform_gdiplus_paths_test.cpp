// GDI+ paths against the point lists the native flat interface reports for
// the same calls (arcs, ellipses, pies, cardinal curves, rectangles and
// bounds), within a small tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "bench/process_memory.h"
#include "platform/gdiplus.h"

namespace {

struct Expected {
  float x, y;
  BYTE type;
};

constexpr BYTE kStart = PathPointTypeStart;
constexpr BYTE kLine = PathPointTypeLine;
constexpr BYTE kBezier = PathPointTypeBezier;
constexpr BYTE kClose = PathPointTypeCloseSubpath;

class Path {
 public:
  explicit Path(GpFillMode mode = FillModeAlternate) { EXPECT_EQ(GdipCreatePath(mode, &path_), Ok); }
  ~Path() { GdipDeletePath(path_); }
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  GpPath* get() const { return path_; }

  struct Data {
    std::vector<GpPointF> points;
    std::vector<BYTE> types;
  };
  Data Read() const {
    INT count = -1;
    EXPECT_EQ(GdipGetPointCount(path_, &count), Ok);
    Data data{std::vector<GpPointF>(static_cast<size_t>(count)), std::vector<BYTE>(static_cast<size_t>(count))};
    GpPathIterator* it = nullptr;
    EXPECT_EQ(GdipCreatePathIter(&it, path_), Ok);
    INT got = -1;
    EXPECT_EQ(GdipPathIterEnumerate(it, &got, data.points.data(), data.types.data(), count), Ok);
    EXPECT_EQ(got, count);
    GdipDeletePathIter(it);
    return data;
  }

 private:
  GpPath* path_ = nullptr;
};

void ExpectPath(const Path& path, const std::vector<Expected>& expected, float tolerance = 0.2f) {
  const Path::Data data = path.Read();
  ASSERT_EQ(data.points.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(data.points[i].X, expected[i].x, tolerance) << "point " << i;
    EXPECT_NEAR(data.points[i].Y, expected[i].y, tolerance) << "point " << i;
    EXPECT_EQ(data.types[i], expected[i].type) << "point " << i;
  }
}

void ExpectBounds(GpPath* path, GpRectF expected, float tolerance = 0.01f) {
  GpRectF bounds{-1, -1, -1, -1};
  ASSERT_EQ(GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr), Ok);
  EXPECT_NEAR(bounds.X, expected.X, tolerance);
  EXPECT_NEAR(bounds.Y, expected.Y, tolerance);
  EXPECT_NEAR(bounds.Width, expected.Width, tolerance);
  EXPECT_NEAR(bounds.Height, expected.Height, tolerance);
}

TEST(PlatformGdiplusPaths, ArcsJoinTheOpenFigureAndSplitInQuarterTurns) {
  Path path;
  const GpRectF box{100, 100, 500, 700};
  const float arcs[][2] = {{0, 90}, {0, 100}, {-80, 100}, {80, -100}, {50, -400}, {50, 0}};
  for (const auto& arc : arcs) EXPECT_EQ(GdipAddPathArc(path.get(), box.X, box.Y, box.Width, box.Height, arc[0], arc[1]), Ok);
  ExpectPath(path, {{600.0f, 450.0f, kStart},   {600.0f, 643.3f, kBezier}, {488.1f, 800.0f, kBezier},
                    {350.0f, 800.0f, kBezier},  {600.0f, 450.0f, kLine},   {600.0f, 643.3f, kBezier},
                    {488.1f, 800.0f, kBezier},  {350.0f, 800.0f, kBezier}, {329.8f, 800.0f, kBezier},
                    {309.7f, 796.6f, kBezier},  {290.1f, 789.8f, kBezier}, {409.9f, 110.2f, kLine},
                    {544.0f, 156.5f, kBezier},  {625.8f, 346.2f, kBezier}, {592.7f, 533.9f, kBezier},
                    {592.5f, 535.3f, kBezier},  {592.2f, 536.7f, kBezier}, {592.0f, 538.1f, kBezier},
                    {409.9f, 789.8f, kLine},    {544.0f, 743.5f, kBezier}, {625.8f, 553.8f, kBezier},
                    {592.7f, 366.1f, kBezier},  {592.5f, 364.7f, kBezier}, {592.2f, 363.3f, kBezier},
                    {592.0f, 361.9f, kBezier},  {540.4f, 676.9f, kLine},   {629.9f, 529.7f, kBezier},
                    {617.2f, 308.8f, kBezier},  {512.1f, 183.5f, kBezier}, {406.9f, 58.2f, kBezier},
                    {249.1f, 75.9f, kBezier},   {159.6f, 223.1f, kBezier}, {70.1f, 370.3f, kBezier},
                    {82.8f, 591.2f, kBezier},   {187.9f, 716.5f, kBezier}, {293.1f, 841.8f, kBezier},
                    {450.9f, 824.1f, kBezier},  {540.4f, 676.9f, kBezier | kClose}});
}

TEST(PlatformGdiplusPaths, EllipsesAreClosedFiguresOfFourBeziersFromTheRight) {
  Path path;
  EXPECT_EQ(GdipAddPathEllipse(path.get(), 10, 100, 20, 50.5f), Ok);
  EXPECT_EQ(GdipAddPathLine(path.get(), 7, 11, 13, 17), Ok);
  EXPECT_EQ(GdipAddPathEllipse(path.get(), 10, 200, -5, -10), Ok);
  ExpectPath(path, {{30.00f, 125.25f, kStart},  {30.00f, 139.20f, kBezier}, {25.52f, 150.50f, kBezier},
                    {20.00f, 150.50f, kBezier}, {14.48f, 150.50f, kBezier}, {10.00f, 139.20f, kBezier},
                    {10.00f, 125.25f, kBezier}, {10.00f, 111.30f, kBezier}, {14.48f, 100.00f, kBezier},
                    {20.00f, 100.00f, kBezier}, {25.52f, 100.00f, kBezier}, {30.00f, 111.30f, kBezier},
                    {30.00f, 125.25f, kBezier | kClose},
                    {7.00f, 11.00f, kStart},    {13.00f, 17.00f, kLine},
                    {5.00f, 195.00f, kStart},   {5.00f, 192.24f, kBezier},  {6.12f, 190.00f, kBezier},
                    {7.50f, 190.00f, kBezier},  {8.88f, 190.00f, kBezier},  {10.00f, 192.24f, kBezier},
                    {10.00f, 195.00f, kBezier}, {10.00f, 197.76f, kBezier}, {8.88f, 200.00f, kBezier},
                    {7.50f, 200.00f, kBezier},  {6.12f, 200.00f, kBezier},  {5.00f, 197.76f, kBezier},
                    {5.00f, 195.00f, kBezier | kClose}},
             0.02f);
}

TEST(PlatformGdiplusPaths, IntegerEllipseMatchesTheFloatOne) {
  Path a, b;
  EXPECT_EQ(GdipAddPathEllipseI(a.get(), 0, 0, 200, 100), Ok);
  EXPECT_EQ(GdipAddPathEllipse(b.get(), 0, 0, 200, 100), Ok);
  const Path::Data da = a.Read(), db = b.Read();
  ASSERT_EQ(da.points.size(), 13u);
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(da.points[i].X, db.points[i].X);
    EXPECT_EQ(da.points[i].Y, db.points[i].Y);
  }
}

TEST(PlatformGdiplusPaths, PiesRunFromTheCentreAndClose) {
  Path path;
  const float quarterDegree = static_cast<float>(std::numbers::pi / 4);
  EXPECT_EQ(GdipAddPathPie(path.get(), 1, 1, 2, 2, quarterDegree, quarterDegree), Ok);
  ExpectPath(path,
             {{2.0f, 2.0f, kStart},
              {2.99990582f, 2.01370716f, kLine},
              {2.99984312f, 2.018276f, kBezier},
              {2.99974918f, 2.02284455f, kBezier},
              {2.999624f, 2.027412f, kBezier | kClose}},
             0.0003f);
  ExpectBounds(path.get(), {2.0f, 2.0f, 0.9999058f, 0.0274119377f}, 0.0003f);
}

TEST(PlatformGdiplusPaths, RectanglesAndPolygonsAreClosedFiguresOfTheirOwn) {
  Path path;
  EXPECT_EQ(GdipAddPathLine(path.get(), 0, 0, 1, 1), Ok);
  EXPECT_EQ(GdipAddPathRectangle(path.get(), 5, 5, 100, 50), Ok);
  EXPECT_EQ(GdipAddPathRectangle(path.get(), 100, 50, 120, 30), Ok);
  const GpPointF triangle[] = {{1, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(GdipAddPathPolygon(path.get(), triangle, 3), Ok);
  ExpectPath(path, {{0, 0, kStart},      {1, 1, kLine},       {5, 5, kStart},      {105, 5, kLine},
                    {105, 55, kLine},    {5, 55, kLine | kClose}, {100, 50, kStart}, {220, 50, kLine},
                    {220, 80, kLine},    {100, 80, kLine | kClose}, {1, 1, kStart}, {2, 2, kLine},
                    {3, 3, kLine | kClose}});
}

TEST(PlatformGdiplusPaths, FiguresStartAfterCloseOrStartFigureAndLinesJoinOtherwise) {
  Path path;
  EXPECT_EQ(GdipAddPathLineI(path.get(), 5, 5, 6, 8), Ok);
  EXPECT_EQ(GdipAddPathArc(path.get(), 100, 100, 500, 700, -80, 100), Ok);
  EXPECT_EQ(GdipAddPathLineI(path.get(), 15, 15, 26, 28), Ok);
  EXPECT_EQ(GdipClosePathFigure(path.get()), Ok);
  EXPECT_EQ(GdipAddPathLineI(path.get(), 35, 35, 36, 38), Ok);
  EXPECT_EQ(GdipStartPathFigure(path.get()), Ok);
  EXPECT_EQ(GdipAddPathBezier(path.get(), 0, 0, 1, 2, 3, 4, 5, 6), Ok);
  ExpectPath(path, {{5.00f, 5.00f, kStart},     {6.00f, 8.00f, kLine},      {409.92f, 110.20f, kLine},
                    {543.96f, 156.53f, kBezier}, {625.80f, 346.22f, kBezier}, {592.71f, 533.88f, kBezier},
                    {592.47f, 535.28f, kBezier}, {592.22f, 536.67f, kBezier}, {591.96f, 538.06f, kBezier},
                    {15.00f, 15.00f, kLine},     {26.00f, 28.00f, kLine | kClose}, {35.00f, 35.00f, kStart},
                    {36.00f, 38.00f, kLine},     {0, 0, kStart},              {1, 2, kBezier},
                    {3, 4, kBezier},             {5, 6, kBezier}},
             0.05f);
}

TEST(PlatformGdiplusPaths, CardinalCurvesTakeAThirdOfTheTensionAlongTheChords) {
  Path open;
  const GpPointF two[] = {{1, 1}, {2, 2}};
  EXPECT_EQ(GdipAddPathCurve3(open.get(), two, 2, 0, 1, 0.5f), Ok);
  ExpectPath(open, {{1, 1, kStart}, {1.16666663f, 1.16666663f, kBezier}, {1.83333325f, 1.83333325f, kBezier},
                    {2, 2, kBezier}},
             0.0003f);

  Path closed;
  const GpPointF three[] = {{1, 1}, {2, 2}, {3, 3}};
  EXPECT_EQ(GdipAddPathClosedCurve2(closed.get(), three, 3, 0.5f), Ok);
  const Path::Data data = closed.Read();
  ASSERT_EQ(data.types.size(), 10u);
  EXPECT_EQ(data.types[0], kStart);
  for (size_t i = 1; i < 9; ++i) EXPECT_EQ(data.types[i], kBezier);
  EXPECT_EQ(data.types[9], kBezier | kClose);
  ExpectBounds(closed.get(), {0.8333333f, 0.8333333f, 2.33333278f, 2.33333278f}, 0.0003f);
}

TEST(PlatformGdiplusPaths, OpenCurveSegmentsFromAnOffsetUseTheNeighboursBefore) {
  const GpPoint points[] = {{0, 0}, {300, 0}, {300, 300}, {0, 300}};
  Path path;
  EXPECT_EQ(GdipAddPathCurve3I(path.get(), points, 4, 1, 2, 1.5f), Ok);
  // Segment 1 -> 2: controls 1 + (2 - 0) / 2 and 2 - (3 - 1) / 2; segment
  // 2 -> 3: the last point is its own neighbour.
  ExpectPath(path, {{300, 0, kStart},
                    {450, 150, kBezier},
                    {450, 150, kBezier},
                    {300, 300, kBezier},
                    {150, 450, kBezier},
                    {150, 300, kBezier},
                    {0, 300, kBezier}},
             0.001f);
}

TEST(PlatformGdiplusPaths, WorldBoundsCoverEveryPointOfArcsAndLines) {
  Path path;
  EXPECT_EQ(GdipAddPathArc(path.get(), 100, 100, 500, 700, 0, 100), Ok);
  GpPointF zigzag[10];
  for (int i = 0; i < 10; ++i) {
    zigzag[i].X = 200.0f + static_cast<float>(i * 50 * (i % 2));
    zigzag[i].Y = 200.0f + static_cast<float>(i * 50 * !(i % 2));
  }
  for (int i = 0; i + 1 < 10; ++i) EXPECT_EQ(GdipAddPathLine(path.get(), zigzag[i].X, zigzag[i].Y, zigzag[i + 1].X, zigzag[i + 1].Y), Ok);
  ExpectBounds(path.get(), {200, 200, 450, 600}, 2.0f);

  Path empty;
  ExpectBounds(empty.get(), {0, 0, 0, 0});
}

TEST(PlatformGdiplusPaths, WideningCoversTheStrokeWithMitersAndFlatCaps) {
  GpPen* pen = nullptr;
  ASSERT_EQ(GdipCreatePen1(0xFF000000, 20, UnitWorld, &pen), Ok);
  {
    // A horizontal line: flat caps, so the width does not extend its ends.
    Path line;
    EXPECT_EQ(GdipAddPathLine(line.get(), 100, 100, 300, 100), Ok);
    EXPECT_EQ(GdipWidenPath(line.get(), pen, nullptr, 0.25f), Ok);
    ExpectBounds(line.get(), {100, 90, 200, 20}, 0.01f);
    GpFillMode mode = FillModeAlternate;
    EXPECT_EQ(GdipGetPathFillMode(line.get(), &mode), Ok);
    EXPECT_EQ(mode, FillModeWinding);
  }
  {
    // A closed square: the miters reach the outer corners.
    Path square;
    EXPECT_EQ(GdipAddPathRectangle(square.get(), 0, 0, 100, 100), Ok);
    EXPECT_EQ(GdipWidenPath(square.get(), pen, nullptr, 0.25f), Ok);
    ExpectBounds(square.get(), {-10, -10, 120, 120}, 0.01f);
  }
  {
    // An ellipse is flattened: the outline stays within the flatness of
    // the true offset curve.
    Path ellipse;
    EXPECT_EQ(GdipAddPathEllipse(ellipse.get(), 0, 0, 1000, 500), Ok);
    GpRectF widened{};
    EXPECT_EQ(GdipGetPathWorldBounds(ellipse.get(), &widened, nullptr, pen), Ok);
    EXPECT_NEAR(widened.X, -10, 0.5);
    EXPECT_NEAR(widened.Y, -10, 0.5);
    EXPECT_NEAR(widened.Width, 1020, 1.0);
    EXPECT_NEAR(widened.Height, 520, 1.0);
  }
  EXPECT_EQ(GdipDeletePen(pen), Ok);
}

TEST(PlatformGdiplusPaths, ClonesAreIndependentAndIteratorsVisitFigures) {
  Path path;
  EXPECT_EQ(GdipAddPathRectangle(path.get(), 0, 0, 10, 10), Ok);
  EXPECT_EQ(GdipAddPathLine(path.get(), 0, 0, 5, 5), Ok);
  EXPECT_EQ(GdipAddPathEllipse(path.get(), 0, 0, 4, 4), Ok);
  GpPath* clone = nullptr;
  ASSERT_EQ(GdipClonePath(path.get(), &clone), Ok);
  EXPECT_EQ(GdipAddPathLine(path.get(), 1, 1, 2, 2), Ok);
  INT count = 0;
  EXPECT_EQ(GdipGetPointCount(clone, &count), Ok);
  EXPECT_EQ(count, 4 + 2 + 13);

  GpPathIterator* it = nullptr;
  ASSERT_EQ(GdipCreatePathIter(&it, clone), Ok);
  INT figures = 0;
  EXPECT_EQ(GdipPathIterGetSubpathCount(it, &figures), Ok);
  EXPECT_EQ(figures, 3);
  struct Figure {
    INT count, start, end;
    BOOL closed;
  };
  const Figure expected[] = {{4, 0, 3, TRUE}, {2, 4, 5, FALSE}, {13, 6, 18, TRUE}, {0, 0, 0, TRUE}};
  for (const Figure& f : expected) {
    INT n = -1, start = -1, end = -1;
    BOOL closed = -1;
    EXPECT_EQ(GdipPathIterNextSubpath(it, &n, &start, &end, &closed), Ok);
    EXPECT_EQ(n, f.count);
    EXPECT_EQ(start, f.start);
    EXPECT_EQ(end, f.end);
    EXPECT_EQ(closed, f.closed);
  }
  EXPECT_EQ(GdipPathIterRewind(it), Ok);
  GpPointF points[2];
  BYTE types[2];
  INT copied = 0;
  EXPECT_EQ(GdipPathIterCopyData(it, &copied, points, types, 4, 5), Ok);
  EXPECT_EQ(copied, 2);
  EXPECT_EQ(points[1].X, 5);
  EXPECT_EQ(GdipPathIterCopyData(it, &copied, points, types, 18, 19), Ok);
  EXPECT_EQ(copied, 0);
  EXPECT_EQ(GdipDeletePathIter(it), Ok);
  EXPECT_EQ(GdipDeletePath(clone), Ok);
}

TEST(PlatformGdiplusPaths, HostileValuesAreRefusedAndLeaveThePathAsItWas) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const GpPointF four[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  const GpPointF withNan[] = {{0, 0}, {nan, 1}, {2, 2}, {3, 3}};
  const GpPoint ints[] = {{0, 0}, {1, 1}, {2, 2}};
  Path path;
  EXPECT_EQ(GdipAddPathLine(path.get(), 0, 0, 1, 1), Ok);
  struct Case {
    const char* name;
    GpStatus status;
    GpStatus expected;
  };
  GpPath* p = path.get();
  const Case cases[] = {
      {"line with NaN", GdipAddPathLine(p, nan, 0, 1, 1), InvalidParameter},
      {"rectangle with infinity", GdipAddPathRectangle(p, 0, 0, inf, 1), InvalidParameter},
      {"rectangle overflowing to infinity", GdipAddPathRectangle(p, 3e38f, 0, 3e38f, 1), InvalidParameter},
      {"ellipse with NaN", GdipAddPathEllipse(p, 0, 0, nan, 1), InvalidParameter},
      {"huge ellipse", GdipAddPathEllipse(p, 0, 0, 1e35f, 1), InvalidParameter},
      {"arc with NaN sweep", GdipAddPathArc(p, 0, 0, 10, 10, 0, nan), InvalidParameter},
      {"pie with infinite start", GdipAddPathPie(p, 0, 0, 10, 10, inf, 90), InvalidParameter},
      {"Beziers of a wrong count", GdipAddPathBeziers(p, four, 3), InvalidParameter},
      {"Beziers of a negative count", GdipAddPathBeziers(p, four, -2), InvalidParameter},
      {"Beziers with NaN", GdipAddPathBeziers(p, withNan, 4), InvalidParameter},
      {"Beziers of a huge count", GdipAddPathBeziers(p, four, 0x7FFFFFFF), ValueOverflow},
      {"polygon of two points", GdipAddPathPolygon(p, four, 2), InvalidParameter},
      {"polygon of a huge count", GdipAddPathPolygon(p, four, 0x7FFFFFFF), ValueOverflow},
      {"polygon without points", GdipAddPathPolygon(p, nullptr, 3), InvalidParameter},
      {"curve past the points", GdipAddPathCurve3(p, four, 4, 2, 2, 0.5f), InvalidParameter},
      {"curve with a negative offset", GdipAddPathCurve3(p, four, 4, -1, 2, 0.5f), InvalidParameter},
      {"curve with overflowing segments", GdipAddPathCurve3(p, four, 4, 1, 0x7FFFFFFF, 0.5f), InvalidParameter},
      {"curve with NaN tension", GdipAddPathCurve3(p, four, 4, 0, 3, nan), InvalidParameter},
      {"integer curve of a huge count", GdipAddPathCurve3I(p, ints, 0x7FFFFFFF, 0, 1, 0.5f), ValueOverflow},
      {"closed curve of two points", GdipAddPathClosedCurve2(p, four, 2, 0.5f), InvalidParameter},
      {"closed curve of a huge count", GdipAddPathClosedCurve2I(p, ints, 0x7FFFFFFF, 0.5f), ValueOverflow},
      {"closed curve with NaN tension", GdipAddPathClosedCurve2(p, four, 4, nan), InvalidParameter},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.expected) << c.name;
  ExpectPath(path, {{0, 0, kStart}, {1, 1, kLine}});
}

// A record's worth of large Beziers (a 576 KB DrawBeziers holds 24,000),
// each asking for the most pieces a curve is cut into: the widening is
// refused at the point cap while the curves are cut, before their pieces
// or their outline take memory, and the bare path is left as it was.
TEST(PlatformGdiplusPaths, WideningPastThePointCapIsRefusedWithinBoundedMemory) {
  constexpr int kBeziers = 24000;
  std::vector<GpPointF> points{{0, 0}};
  for (int i = 0; i < kBeziers; ++i) {
    const auto x = static_cast<REAL>(i) * 100;
    points.insert(points.end(), {{x + 30, 1e6f}, {x + 60, -1e6f}, {x + 100, 0}});
  }
  Path curves;
  ASSERT_EQ(GdipAddPathBeziers(curves.get(), points.data(), static_cast<INT>(points.size())), Ok);
  GpPen* pen = nullptr;
  ASSERT_EQ(GdipCreatePen1(0xFF000000, 20, UnitWorld, &pen), Ok);
  const bool measured = zq::bench::ResetPeak();
  const uint64_t before = zq::bench::StatusKib("VmHWM");
  EXPECT_EQ(GdipWidenPath(curves.get(), pen, nullptr, 0.25f), ValueOverflow);
  const uint64_t growth = zq::bench::StatusKib("VmHWM") - before;
  INT count = 0;
  EXPECT_EQ(GdipGetPointCount(curves.get(), &count), Ok);
  EXPECT_EQ(count, static_cast<INT>(points.size()));
  // The pieces that fit the cap take 16 MiB; the whole outline took 2.6 GB.
  if (measured) {
    EXPECT_LT(growth, uint64_t{96} << 10) << "KiB";
  }
  GdipDeletePen(pen);
}

TEST(PlatformGdiplusPaths, PointersTheLayerDidNotHandOutAreRefused) {
  GpPath* stranger = reinterpret_cast<GpPath*>(static_cast<uintptr_t>(0x1234560));
  INT count = 0;
  EXPECT_EQ(GdipGetPointCount(stranger, &count), InvalidParameter);
  EXPECT_EQ(GdipAddPathLine(stranger, 0, 0, 1, 1), InvalidParameter);
  EXPECT_EQ(GdipDeletePath(nullptr), InvalidParameter);
  GpPath* path = nullptr;
  ASSERT_EQ(GdipCreatePath(FillModeWinding, &path), Ok);
  EXPECT_EQ(GdipDeletePath(path), Ok);
  EXPECT_EQ(GdipDeletePath(path), InvalidParameter);  // already gone
  EXPECT_EQ(GdipGetPointCount(path, &count), InvalidParameter);
  GpPathIterator* it = nullptr;
  EXPECT_EQ(GdipCreatePathIter(&it, path), InvalidParameter);
  EXPECT_EQ(GdipCreatePath(FillModeWinding, nullptr), InvalidParameter);
  GpRectF bounds;
  EXPECT_EQ(GdipGetPathWorldBounds(stranger, &bounds, nullptr, nullptr), InvalidParameter);
  EXPECT_EQ(GdipWidenPath(stranger, nullptr, nullptr, 0.25f), InvalidParameter);
  GdipFree(stranger);  // ignored
  void* block = GdipAlloc(16);
  ASSERT_NE(block, nullptr);
  GdipFree(block);
  EXPECT_EQ(GdipAlloc(size_t{1} << 40), nullptr);
}

}  // namespace
