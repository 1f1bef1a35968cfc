// The EMF+ record loop, the save stack, world transforms and clips.
#include "picture/emfplus_picture.h"

#include <cmath>
#include <numbers>

namespace emfplus {
namespace {

enum RecordType : uint16_t {
  kHeader = 0x4001,
  kEndOfFile = 0x4002,
  kGetDc = 0x4004,
  kObject = 0x4008,
  kFillRects = 0x400A,
  kDrawRects = 0x400B,
  kFillPolygon = 0x400C,
  kDrawLines = 0x400D,
  kFillEllipse = 0x400E,
  kDrawEllipse = 0x400F,
  kFillPie = 0x4010,
  kDrawPie = 0x4011,
  kDrawArc = 0x4012,
  kFillPath = 0x4014,
  kDrawPath = 0x4015,
  kFillClosedCurve = 0x4016,
  kDrawClosedCurve = 0x4017,
  kDrawCurve = 0x4018,
  kDrawBeziers = 0x4019,
  kDrawString = 0x401C,
  kSave = 0x4025,
  kRestore = 0x4026,
  kSetWorldTransform = 0x402A,
  kResetWorldTransform = 0x402B,
  kMultiplyWorldTransform = 0x402C,
  kTranslateWorldTransform = 0x402D,
  kScaleWorldTransform = 0x402E,
  kRotateWorldTransform = 0x402F,
  kSetClipRect = 0x4032,
  kSetClipPath = 0x4033,
  kDrawDriverString = 0x4036,
};

constexpr uint16_t kAfter = 0x2000;  // transform records: apply after the current one

bool ReadMatrix(EmfPlusReader& data, Matrix& m) {
  return data.Read(m.m11) && data.Read(m.m12) && data.Read(m.m21) && data.Read(m.m22) && data.Read(m.dx) &&
         data.Read(m.dy);
}

}  // namespace

PathHolder::PathHolder(int32_t fillMode) {
  Record(GdipCreatePath(fillMode == 1 ? FillModeWinding : FillModeAlternate, &path_));
}

PathHolder::~PathHolder() {
  if (path_ != nullptr) GdipDeletePath(path_);
}

}  // namespace emfplus

using emfplus::Matrix;

void EmfPlusPicture::PlayComment(std::span<const uint8_t> records) {
  canvas_.SetEmfRecordsResumed(false);
  EmfPlusRecordWalk walk(records);
  EmfPlusRecord record;
  while (walk.Next(record)) PlayRecord(record);
}

void EmfPlusPicture::Finish() {
  for (; !saves_.empty(); saves_.pop_back()) emfplus::AppendOp(canvas_.content(), "Q");
}

void EmfPlusPicture::PlayRecord(const EmfPlusRecord& record) {
  using namespace emfplus;
  EmfPlusReader data(record.data);
  switch (record.type) {
    case kHeader: canvas_.SetEmfRecordsResumed(false); break;
    case kEndOfFile:
    case kGetDc: canvas_.SetEmfRecordsResumed(true); break;
    case kObject: objects_.Store(record); break;
    case kFillRects: FillRects(record); break;
    case kDrawRects: DrawRects(record); break;
    case kFillPolygon: FillPolygon(record); break;
    case kDrawLines: DrawLines(record); break;
    case kFillEllipse: Ellipse(record, true); break;
    case kDrawEllipse: Ellipse(record, false); break;
    case kFillPie: PieOrArc(record, true, true); break;
    case kDrawPie: PieOrArc(record, false, true); break;
    case kDrawArc: PieOrArc(record, false, false); break;
    case kFillPath: FillPath(record); break;
    case kDrawPath: DrawPath(record); break;
    case kFillClosedCurve: ClosedCurve(record, true); break;
    case kDrawClosedCurve: ClosedCurve(record, false); break;
    case kDrawCurve: DrawCurve(record); break;
    case kDrawBeziers: DrawBeziers(record); break;
    case kDrawString: DrawString(record); break;
    case kDrawDriverString: DrawDriverString(record); break;
    case kSave: Save(); break;
    case kRestore: Restore(data); break;
    case kSetWorldTransform: {
      Matrix m;
      if (ReadMatrix(data, m)) SetTransform(m);
      break;
    }
    case kResetWorldTransform: SetTransform(Matrix{}); break;
    case kMultiplyWorldTransform: {
      Matrix m;
      if (ReadMatrix(data, m)) ApplyTransform(m, (record.flags & kAfter) != 0);
      break;
    }
    case kTranslateWorldTransform: {
      float dx = 0, dy = 0;
      if (data.Read(dx) && data.Read(dy)) ApplyTransform(Matrix{1, 0, 0, 1, dx, dy}, (record.flags & kAfter) != 0);
      break;
    }
    case kScaleWorldTransform: {
      float sx = 0, sy = 0;
      if (data.Read(sx) && data.Read(sy)) ApplyTransform(Matrix{sx, 0, 0, sy, 0, 0}, (record.flags & kAfter) != 0);
      break;
    }
    case kRotateWorldTransform: {
      float angle = 0;
      if (!data.Read(angle)) break;
      const double a = static_cast<double>(angle) * std::numbers::pi / 180;
      const auto c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
      ApplyTransform(Matrix{c, s, -s, c, 0, 0}, (record.flags & kAfter) != 0);
      break;
    }
    case kSetClipRect: ClipRect(record); break;
    case kSetClipPath: ClipPath(record); break;
    default: break;
  }
}

void EmfPlusPicture::Save() {
  saves_.push_back(state_);
  emfplus::AppendOp(canvas_.content(), "q");
}

void EmfPlusPicture::Restore(EmfPlusReader data) {
  uint32_t index = 0;
  if (!data.Read(index)) return;
  // Pops down to the save at `index`; an index at or past the depth is no
  // save of this picture.
  while (index < saves_.size()) {
    state_ = saves_.back();
    saves_.pop_back();
    emfplus::AppendOp(canvas_.content(), "Q");
  }
}

void EmfPlusPicture::SetTransform(const Matrix& to) {
  // A transform that cannot be undone is never written: the record is
  // skipped. (The one in force is always invertible, as only such are
  // accepted.)
  const std::optional<Matrix> undo = emfplus::Invert(state_.transform);
  if (!emfplus::IsUsable(to) || !undo) return;
  AppendTransform(canvas_.content(), *undo);
  AppendTransform(canvas_.content(), to);
  state_.transform = to;
}

void EmfPlusPicture::ApplyTransform(const Matrix& m, bool after) {
  if (!emfplus::IsUsable(m)) return;
  const std::optional<Matrix> product =
      after ? emfplus::Multiply(state_.transform, m) : emfplus::Multiply(m, state_.transform);
  if (!product || !emfplus::IsUsable(*product)) return;
  if (!after) {
    AppendTransform(canvas_.content(), m);
    state_.transform = *product;
    return;
  }
  SetTransform(*product);
}

void EmfPlusPicture::WriteClip(emfplus::PathHolder& path) {
  if (canvas_.WriteGdiplusPath(path.get(), canvas_.content()))
    emfplus::AppendOp(canvas_.content(), canvas_.EmfPolyFillMode() == 2 ? "W n" : "W* n");
}

void EmfPlusPicture::ClipRect(const EmfPlusRecord& record) {
  if (((record.flags >> 8) & 0xF) != 1) return;  // only intersect
  EmfPlusReader data(record.data);
  float x = 0, y = 0, w = 0, h = 0;
  if (!(data.Read(x) && data.Read(y) && data.Read(w) && data.Read(h))) return;
  emfplus::PathHolder path(state_.fillMode);
  path.Record(GdipAddPathRectangle(path.get(), x, y, w, h));
  WriteClip(path);
}

void EmfPlusPicture::ClipPath(const EmfPlusRecord& record) {
  if (((record.flags >> 8) & 0xF) != 1) return;
  const emfplus::Object* object = objects_.Find(record.flags & 0xFF, emfplus::kObjectPath);
  if (object == nullptr) return;
  // Charged as a path drawn again, yet applied even once the allowance is
  // spent: what follows must never paint outside it. Past the clips' own
  // reserve too, it clips everything away.
  emfplus::PathHolder path(state_.fillMode);
  if (canvas_.SpendOnClip(uint64_t{object->data.size()} * 2))
    BuildPath(*object, path);
  else
    path.Record(GdipAddPathRectangle(path.get(), 0, 0, 0, 0));
  WriteClip(path);
}
