#include "gdiplus/widening.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gdiplus/figure_builder.h"

namespace zq::platform {
namespace {

// GDI+ pens miter up to ten half-widths.
constexpr double kMiterLimit = 10;
// Pieces of one Bezier at most, whatever its size.
constexpr int kMaxBezierPieces = 1024;
// Flattened points past the first of each figure, at most: each ends a
// segment that becomes four outline points, so more could never fit the
// outline's cap. Checked as the curves are cut, so that a path of a few
// large curves is refused before their pieces take any memory.
constexpr size_t kMaxFlatPoints = kMaxPathPoints / 4;

struct Vec {
  double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
double Cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double Length(Vec a) { return std::hypot(a.x, a.y); }
Vec ToVec(GpPointF p) { return {p.X, p.Y}; }
GpPointF ToPoint(Vec v) { return {static_cast<REAL>(v.x), static_cast<REAL>(v.y)}; }

struct Polyline {
  std::vector<Vec> points;
  bool closed = false;
};

void AddUnlessRepeated(Polyline& line, Vec point) {
  if (line.points.empty() || line.points.back().x != point.x || line.points.back().y != point.y)
    line.points.push_back(point);
}

// Adds the curve's pieces, taking them from `room`; false, adding nothing,
// when they do not fit.
bool FlattenBezier(Polyline& line, Vec p0, Vec p1, Vec p2, Vec p3, double flatness, size_t& room) {
  // The control polygon's second differences bound the curve's deviation
  // from its chords.
  const double deviation = std::max(Length(p0 - p1 * 2 + p2), Length(p1 - p2 * 2 + p3));
  const double wanted = std::ceil(std::sqrt(0.75 * deviation / flatness));
  const int pieces = std::isfinite(wanted) ? static_cast<int>(std::clamp(wanted, 1.0, double{kMaxBezierPieces})) : 1;
  if (static_cast<size_t>(pieces) > room) return false;
  room -= static_cast<size_t>(pieces);
  for (int i = 1; i <= pieces; ++i) {
    const double t = static_cast<double>(i) / pieces, u = 1 - t;
    AddUnlessRepeated(line, p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
  }
  return true;
}

// The figures as polylines; false when their points would pass the cap.
bool Flatten(const GpPath& path, double flatness, std::vector<Polyline>& lines) {
  size_t room = kMaxFlatPoints;
  const size_t n = path.points.size();
  for (size_t i = 0; i < n; ++i) {
    const BYTE type = path.types[i];
    const int kind = type & PathPointTypePathTypeMask;
    if (kind == PathPointTypeStart || lines.empty()) {
      lines.emplace_back();
      lines.back().points.push_back(ToVec(path.points[i]));
    } else if (kind == PathPointTypeBezier && i + 2 < n) {
      if (!FlattenBezier(lines.back(), lines.back().points.back(), ToVec(path.points[i]), ToVec(path.points[i + 1]),
                         ToVec(path.points[i + 2]), flatness, room))
        return false;
      i += 2;
    } else {
      if (room == 0) return false;
      --room;
      AddUnlessRepeated(lines.back(), ToVec(path.points[i]));
    }
    if ((path.types[i] & PathPointTypeCloseSubpath) != 0) lines.back().closed = true;
  }
  return true;
}

void AddSegment(FigureBuilder& out, Vec a, Vec b, double half) {
  const Vec d = b - a;
  const double length = Length(d);
  if (length == 0) return;
  const Vec n = Vec{-d.y, d.x} * (half / length);
  out.Start(ToPoint(a + n));
  out.Line(ToPoint(b + n));
  out.Line(ToPoint(b - n));
  out.Line(ToPoint(a - n));
  out.Close();
}

// The outer wedge of the corner at v between the segments from a and to b.
void AddJoin(FigureBuilder& out, Vec a, Vec v, Vec b, double half) {
  const Vec d1 = v - a, d2 = b - v;
  const double l1 = Length(d1), l2 = Length(d2);
  if (l1 == 0 || l2 == 0) return;
  const double cross = Cross(d1, d2);
  if (cross == 0 && Dot(d1, d2) > 0) return;  // straight on
  const double side = cross > 0 ? -1 : 1;
  const Vec n1 = Vec{-d1.y / l1, d1.x / l1} * side, n2 = Vec{-d2.y / l2, d2.x / l2} * side;
  const double cosine = Dot(n1, n2);
  out.Start(ToPoint(v));
  out.Line(ToPoint(v + n1 * half));
  // A miter reaches 1 / cos(angle / 2) half-widths out.
  if (1 + cosine > 0 && 2 / std::sqrt(2 * (1 + cosine)) <= kMiterLimit) out.Line(ToPoint(v + (n1 + n2) * (half / (1 + cosine))));
  out.Line(ToPoint(v + n2 * half));
  out.Close();
}

}  // namespace

GpStatus WidenInPlace(GpPath& path, const GpPen& pen, REAL flatness) {
  const double tolerance = IsFinite(flatness) && flatness > 0 ? std::max(double{flatness}, 1e-3) : 0.25;
  const double half = std::fabs(double{pen.width}) / 2;
  std::vector<Polyline> lines;
  if (!Flatten(path, tolerance, lines)) return ValueOverflow;
  GpPath outline;
  outline.fillMode = FillModeWinding;
  FigureBuilder out(outline);
  for (const Polyline& line : lines) {
    const std::vector<Vec>& p = line.points;
    const size_t n = p.size();
    if (n < 2) continue;
    // The cap is checked as the outline grows, not once a figure is done.
    for (size_t i = 0; i + 1 < n; ++i) {
      AddSegment(out, p[i], p[i + 1], half);
      if (out.size() > kMaxPathPoints) return ValueOverflow;
    }
    for (size_t i = 1; i + 1 < n; ++i) {
      AddJoin(out, p[i - 1], p[i], p[i + 1], half);
      if (out.size() > kMaxPathPoints) return ValueOverflow;
    }
    if (line.closed) {
      AddSegment(out, p[n - 1], p[0], half);
      AddJoin(out, p[n - 2], p[n - 1], p[0], half);
      AddJoin(out, p[n - 1], p[0], p[1], half);
    }
    if (out.size() > kMaxPathPoints) return ValueOverflow;
  }
  const GpStatus status = out.Commit();
  if (status != Ok) return status;
  path.points = std::move(outline.points);
  path.types = std::move(outline.types);
  path.fillMode = FillModeWinding;
  path.startFigure = true;
  return Ok;
}

GpRectF PointBounds(const GpPath& path) {
  if (path.points.empty()) return {0, 0, 0, 0};
  REAL left = path.points[0].X, right = left, top = path.points[0].Y, bottom = top;
  for (const GpPointF& p : path.points) {
    left = std::min(left, p.X);
    right = std::max(right, p.X);
    top = std::min(top, p.Y);
    bottom = std::max(bottom, p.Y);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace zq::platform
