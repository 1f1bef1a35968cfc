// Shapes of pictures: each shape record is replayed into a path bracket of
// the scratch context, and the path it leaves is written as path operators
// and painted as the record kind and the selected pen and brush ask.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "page/emf_record.h"
#include "picture/picture_converter.h"
#include "picture/picture_operators.h"

namespace {

constexpr uint32_t kCount = 24;       // cptl of the poly records
constexpr uint32_t kPoints = 28;      // aptl of the poly records
constexpr uint32_t kPolyCount = 24;   // nPolys of the poly-poly records
constexpr uint32_t kPolyPoints = 28;  // cptl of the poly-poly records
constexpr uint32_t kPolyCounts = 32;  // aPolyCounts
constexpr uint32_t kRgnAnd = 1;

bool IsSmallPoints(uint32_t type) { return type >= emr::kPolyBezier16 && type <= emr::kPolyDraw16; }

// `count` points at `offset`, 32-bit pairs or (small) 16-bit pairs widened
// with their sign; false when they do not lie inside the record or are more
// than one record may draw.
bool ReadPoints(const EmfRecord& record, uint64_t offset, uint64_t count, bool small, std::vector<POINT>& out) {
  const uint64_t width = small ? 4 : 8;
  if (count > PictureConverter::kMaxRecordPoints || !record.Holds(offset, count * width)) return false;
  out.resize(count);
  const uint8_t* at = record.bytes() + offset;
  for (uint64_t i = 0; i < count; ++i) {
    if (small) {
      int16_t xy[2];
      std::memcpy(xy, at + i * 4, sizeof xy);
      out[i] = POINT{xy[0], xy[1]};
    } else {
      std::memcpy(&out[i], at + i * 8, sizeof(POINT));
    }
  }
  return true;
}

int ClampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

void PictureConverter::BeginPathBracket() {
  // A new bracket drops the path of the last one, as in the context.
  DropHeldPath();
  state_.inPathBracket = true;
  ::BeginPath(dc_);
}

void PictureConverter::EndPathBracket() {
  // Without an open bracket the context refuses it and the path of the last
  // bracket, if any, stays as it is (painted at most once).
  if (!state_.inPathBracket) return;
  state_.inPathBracket = false;
  ::EndPath(dc_);
  // Held until the record that paints or clips with it: nothing else may
  // stand between the path and its painting operator.
  heldPath_ = ReadGdiPath();
  heldTransform_ = state_.transform;
  pathHeld_ = true;
}

void PictureConverter::AbortPathBracket() {
  state_.inPathBracket = false;
  DropHeldPath();
  ::AbortPath(dc_);
}

GdiPathPoints PictureConverter::TakeHeldPath() {
  GdiPathPoints path = std::move(heldPath_);
  DropHeldPath();
  // The record that paints or clips with a path uses it up, in the context
  // as well.
  ::AbortPath(dc_);
  return path;
}

void PictureConverter::DropHeldPath() {
  pathHeld_ = false;
  heldPath_ = GdiPathPoints{};
}

bool PictureConverter::WriteHeldPath(const GdiPathPoints& path) {
  // The points are logical ones of the transform in force at its ENDPATH.
  // The context keeps paths in device space, so a path painted under
  // another transform is mapped back to where its bracket left it.
  std::optional<PictureMatrix> mapping;
  if (!(heldTransform_ == state_.transform)) {
    if (const std::optional<PictureMatrix> inverse = InvertMatrix(state_.transform))
      mapping = MultiplyMatrix(heldTransform_, *inverse);
  }
  return WritePathPoints(content_, path, 0, INT64_MAX, mapping ? &*mapping : nullptr);
}

void PictureConverter::PaintHeldPath(PaintMode mode) {
  // Painting records inside an open bracket fail in the context as well.
  if (state_.inPathBracket || !pathHeld_) return;
  const GdiPathPoints path = TakeHeldPath();
  if (!PaintsNothing(mode) && WriteHeldPath(path)) Paint(mode);
}

void PictureConverter::SelectClipPath(const EmfRecord& record) {
  if (state_.inPathBracket || !pathHeld_) return;
  const GdiPathPoints path = TakeHeldPath();
  // Only the intersection is kept; any other mode drops the path.
  if (record.U32(8) == kRgnAnd && WriteHeldPath(path)) AppendOperator(content_, state_.ClipOperator());
}

void PictureConverter::PlayShape(const EmfRecord& record) {
  const bool bracket = state_.inPathBracket;
  if (!bracket) ::BeginPath(dc_);
  const std::optional<PaintMode> mode = ReplayPathRecord(record);
  if (bracket) return;  // the record only adds to the open path
  ::EndPath(dc_);
  if (mode && !PaintsNothing(*mode) && WriteGdiPath()) Paint(*mode);
  ::AbortPath(dc_);
}

void PictureConverter::PlayEllipse(const EmfRecord& record) {
  const TwipsRect box = record.Rect(8);
  if (state_.inPathBracket) {
    ::Ellipse(dc_, box.left, box.top, box.right, box.bottom);
    return;
  }
  GpPath* path = nullptr;
  if (GdipCreatePath(state_.polyFillMode == kWinding ? FillModeWinding : FillModeAlternate, &path) != Ok ||
      path == nullptr)
    return;
  GdipAddPathEllipseI(path, box.left, box.top, ClampToInt(int64_t{box.right} - box.left),
                      ClampToInt(int64_t{box.bottom} - box.top));
  if (WriteGdiplusPath(path)) WriteClosedShapePaint();
  GdipDeletePath(path);
}

std::optional<PaintMode> PictureConverter::ReplayPathRecord(const EmfRecord& record) {
  const uint32_t type = record.type();
  const bool small = IsSmallPoints(type);
  std::vector<POINT> points;
  switch (type) {
    case emr::kPolyBezier: case emr::kPolygon: case emr::kPolyline: case emr::kPolyBezierTo:
    case emr::kPolylineTo: case emr::kPolyBezier16: case emr::kPolygon16: case emr::kPolyline16:
    case emr::kPolyBezierTo16: case emr::kPolylineTo16: {
      const uint32_t count = record.U32(kCount);
      if (!ReadPoints(record, kPoints, count, small, points)) return std::nullopt;
      const auto n = static_cast<int>(count);
      switch (small ? type - emr::kPolyBezier16 + emr::kPolyBezier : type) {
        case emr::kPolyBezier: ::PolyBezier(dc_, points.data(), count); return PaintMode::kStroke;
        case emr::kPolygon: ::Polygon(dc_, points.data(), n); return PaintMode::kClosedShape;
        case emr::kPolyline: ::Polyline(dc_, points.data(), n); return PaintMode::kStroke;
        case emr::kPolyBezierTo: ::PolyBezierTo(dc_, points.data(), count); return PaintMode::kStroke;
        default: ::PolylineTo(dc_, points.data(), count); return PaintMode::kStroke;
      }
    }
    case emr::kPolyPolyline: case emr::kPolyPolygon: case emr::kPolyPolyline16: case emr::kPolyPolygon16: {
      const uint64_t polys = record.U32(kPolyCount);
      const uint64_t total = record.U32(kPolyPoints);
      if (polys > kMaxRecordPoints || !record.Holds(kPolyCounts, polys * 4)) return std::nullopt;
      std::vector<DWORD> counts(polys);
      if (polys != 0) std::memcpy(counts.data(), record.bytes() + kPolyCounts, polys * 4);
      uint64_t sum = 0;
      for (DWORD count : counts) sum += count;
      // The counts must share out exactly the points the record holds.
      if (sum != total || !ReadPoints(record, kPolyCounts + polys * 4, total, small, points))
        return std::nullopt;
      if (type == emr::kPolyPolyline || type == emr::kPolyPolyline16) {
        ::PolyPolyline(dc_, points.data(), counts.data(), static_cast<DWORD>(polys));
        return PaintMode::kStroke;
      }
      std::vector<INT> signedCounts(counts.begin(), counts.end());
      ::PolyPolygon(dc_, points.data(), signedCounts.data(), static_cast<int>(polys));
      return PaintMode::kClosedShape;
    }
    case emr::kPolyDraw: case emr::kPolyDraw16: {
      const uint32_t count = record.U32(kCount);
      if (!ReadPoints(record, kPoints, count, small, points)) return std::nullopt;
      const uint64_t typesAt = kPoints + uint64_t{count} * (small ? 4 : 8);
      if (!record.Holds(typesAt, count)) return std::nullopt;
      ::PolyDraw(dc_, points.data(), record.bytes() + typesAt, static_cast<int>(count));
      return PaintMode::kStroke;
    }
    case emr::kAngleArc: {
      float start;
      float sweep;
      const uint32_t startBits = record.U32(20);
      const uint32_t sweepBits = record.U32(24);
      std::memcpy(&start, &startBits, sizeof start);
      std::memcpy(&sweep, &sweepBits, sizeof sweep);
      if (!std::isfinite(start) || !std::isfinite(sweep)) return std::nullopt;
      // More than a turn only retraces the circle.
      start = std::fmod(start, 360.0f);
      sweep = std::clamp(sweep, -360.0f, 360.0f);
      ::AngleArc(dc_, record.I32(8), record.I32(12), record.U32(16), start, sweep);
      return PaintMode::kStroke;
    }
    case emr::kRectangle: {
      const TwipsRect box = record.Rect(8);
      ::Rectangle(dc_, box.left, box.top, box.right, box.bottom);
      return PaintMode::kClosedShape;
    }
    case emr::kRoundRect: {
      const TwipsRect box = record.Rect(8);
      ::RoundRect(dc_, box.left, box.top, box.right, box.bottom, record.I32(24), record.I32(28));
      return PaintMode::kClosedShape;
    }
    case emr::kArc: case emr::kChord: case emr::kPie: case emr::kArcTo: {
      const TwipsRect box = record.Rect(8);
      const int32_t x1 = record.I32(24), y1 = record.I32(28), x2 = record.I32(32), y2 = record.I32(36);
      switch (type) {
        case emr::kArc: ::Arc(dc_, box.left, box.top, box.right, box.bottom, x1, y1, x2, y2); return PaintMode::kStroke;
        case emr::kArcTo: ::ArcTo(dc_, box.left, box.top, box.right, box.bottom, x1, y1, x2, y2); return PaintMode::kStroke;
        case emr::kChord: ::Chord(dc_, box.left, box.top, box.right, box.bottom, x1, y1, x2, y2); return PaintMode::kClosedShape;
        default: ::Pie(dc_, box.left, box.top, box.right, box.bottom, x1, y1, x2, y2); return PaintMode::kClosedShape;
      }
    }
    case emr::kLineTo:
      ::LineTo(dc_, record.I32(8), record.I32(12));
      return PaintMode::kStroke;
    default:
      return PaintMode::kNone;
  }
}

bool PictureConverter::PaintsNothing(PaintMode mode) const {
  // A record that paints one side only draws nothing when that side is
  // null; closed shapes choose their operator from both.
  switch (mode) {
    case PaintMode::kStroke: return state_.IsNullPen(shared_.objects);
    case PaintMode::kFill: return state_.IsNullBrush(shared_.objects);
    case PaintMode::kClosedShape: return false;
    case PaintMode::kNone: return true;
  }
  return true;
}

void PictureConverter::Paint(PaintMode mode) {
  switch (mode) {
    case PaintMode::kStroke: AppendOperator(content_, "S"); break;
    case PaintMode::kFill: AppendOperator(content_, state_.FillOperator()); break;
    case PaintMode::kClosedShape: WriteClosedShapePaint(); break;
    case PaintMode::kNone: break;
  }
}

void PictureConverter::WriteClosedShapePaint() {
  const bool noPen = state_.IsNullPen(shared_.objects);
  const bool noBrush = state_.IsNullBrush(shared_.objects);
  const bool winding = state_.polyFillMode == kWinding;
  if (noPen) {
    AppendOperator(content_, noBrush ? "n" : (winding ? "f" : "f*"));
  } else {
    AppendOperator(content_, noBrush ? "s" : (winding ? "b" : "b*"));
  }
}

GdiPathPoints PictureConverter::ReadGdiPath() const {
  GdiPathPoints path;
  const int count = ::GetPath(dc_, nullptr, nullptr, 0);
  if (count < 1) return path;
  path.points.resize(static_cast<size_t>(count));
  path.types.resize(static_cast<size_t>(count));
  const int read = ::GetPath(dc_, path.points.data(), path.types.data(), count);
  if (read < 1) return GdiPathPoints{};
  path.points.resize(std::min(static_cast<size_t>(read), path.points.size()));
  path.types.resize(path.points.size());
  return path;
}

bool PictureConverter::WriteGdiPath(int64_t first, int64_t end) {
  return WritePathPoints(content_, ReadGdiPath(), first, end);
}

bool PictureConverter::WritePathPoints(std::string& content, const GdiPathPoints& path, int64_t first,
                                       int64_t end, const PictureMatrix* mapping) {
  const auto count = static_cast<int64_t>(path.points.size());
  if (count < 1) return false;
  if (first < 0 || first > count) first = 0;
  if (end < 0 || end > count) end = count;
  const auto mapped = [&](int64_t i, bool wantX) {
    const POINT& p = path.points[static_cast<size_t>(i)];
    if (mapping == nullptr) return static_cast<float>(wantX ? p.x : p.y);
    const double px = p.x;
    const double py = p.y;
    const PictureMatrix& m = *mapping;
    return static_cast<float>(wantX ? px * m.m11 + py * m.m21 + m.dx : px * m.m12 + py * m.m22 + m.dy);
  };
  const auto x = [&](int64_t i) { return mapped(i, true); };
  const auto y = [&](int64_t i) { return mapped(i, false); };
  const auto type = [&](int64_t i) { return path.types[static_cast<size_t>(i)]; };
  bool open = false;  // a move was written: lines and curves have a start
  bool written = false;
  for (int64_t i = first; i < end; ++i) {
    const BYTE t = type(i);
    switch (t) {
      case PT_MOVETO:
        AppendMoveTo(content, x(i), y(i));
        open = true;
        break;
      case PT_LINETO:
      case PT_LINETO | PT_CLOSEFIGURE:
        if (!open) break;
        AppendLineTo(content, x(i), y(i));
        written = true;
        if (t & PT_CLOSEFIGURE) AppendOperator(content, "h");
        break;
      case PT_BEZIERTO:
      case PT_BEZIERTO | PT_CLOSEFIGURE:
        // A curve needs its two control points and its end inside the range.
        if (!open || i + 2 >= end) {
          i = end;
          break;
        }
        AppendCurveTo(content, x(i), y(i), x(i + 1), y(i + 1), x(i + 2), y(i + 2));
        written = true;
        i += 2;
        if ((t | type(i)) & PT_CLOSEFIGURE) AppendOperator(content, "h");
        break;
      default:
        break;
    }
  }
  // A path of moves alone paints nothing; its painting operator is left out
  // with it.
  if (!written) {
    if (open) AppendOperator(content, "n");
    return false;
  }
  return true;
}

bool PictureConverter::WriteGdiplusPathTo(std::string& out, GpPath* path) {
  INT count = 0;
  if (GdipGetPointCount(path, &count) != Ok || count < 1) return false;
  if (static_cast<uint64_t>(count) > kMaxRecordPoints) return false;
  GpPathIterator* iterator = nullptr;
  if (GdipCreatePathIter(&iterator, path) != Ok || iterator == nullptr) return false;
  std::vector<GpPointF> points(static_cast<size_t>(count), GpPointF{0, 0});
  std::vector<BYTE> types(static_cast<size_t>(count), 0);
  INT read = 0;
  GdipPathIterEnumerate(iterator, &read, points.data(), types.data(), count);
  GdipDeletePathIter(iterator);
  read = std::clamp(read, 0, count);
  bool open = false;
  bool written = false;
  for (INT i = 0; i < read; ++i) {
    const BYTE t = types[static_cast<size_t>(i)];
    const GpPointF& p = points[static_cast<size_t>(i)];
    switch (t & PathPointTypePathTypeMask) {
      case PathPointTypeStart:
        AppendMoveTo(out, p.X, p.Y);
        open = true;
        break;
      case PathPointTypeLine:
        if (!open) continue;
        AppendLineTo(out, p.X, p.Y);
        written = true;
        break;
      case PathPointTypeBezier: {
        if (!open || i + 2 >= read) {
          i = read;
          continue;
        }
        const GpPointF& q = points[static_cast<size_t>(i) + 1];
        const GpPointF& r = points[static_cast<size_t>(i) + 2];
        AppendCurveTo(out, p.X, p.Y, q.X, q.Y, r.X, r.Y);
        written = true;
        if (t & PathPointTypeCloseSubpath) AppendOperator(out, "h");
        i += 2;
        if (types[static_cast<size_t>(i)] & PathPointTypeCloseSubpath) AppendOperator(out, "h");
        continue;
      }
      default:
        continue;
    }
    if (t & PathPointTypeCloseSubpath) AppendOperator(out, "h");
  }
  if (!written) {
    if (open) AppendOperator(out, "n");
    return false;
  }
  return true;
}

bool PictureConverter::WriteGdiplusPath(GpPath* path) { return WriteGdiplusPathTo(content_, path); }
