// The EMF+ half of one picture: the records carried in the "EMF+" comments
// of an EMF+-only picture, played in order. Shapes become GDI+ paths that
// are written as path operators and painted with EMF+ brushes and pens;
// the EMF+ world transform, fill mode and save stack are kept here, apart
// from the EMF state, and write into the same content.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "picture/content_transform.h"
#include "picture/emfplus_canvas.h"
#include "picture/emfplus_gradient_tiles.h"
#include "picture/emfplus_numbers.h"
#include "picture/emfplus_objects.h"
#include "picture/picture_operators.h"
#include "picture/emfplus_reader.h"
#include "picture/emfplus_record_walk.h"

namespace emfplus {

struct State {
  Matrix transform;
  // What the content's world-transform "cm" lines have set: each change
  // undoes that, so the rounding of one is never carried into the next.
  // Saved and restored with the rest, as "q" and "Q" do in the content.
  ContentTransform written;
  int32_t fillMode = 0;  // 0 alternate, 1 winding
};

// How far a pen's stroke reaches: its width (finite, not negative) and the
// miter limit a corner may reach to, in half widths.
struct PenSize {
  float width = 0;
  float miterLimit = 10;
};

// One GDI+ path, deleted with its holder; statuses are kept, not reported.
class PathHolder {
 public:
  explicit PathHolder(int32_t fillMode);
  ~PathHolder();
  PathHolder(const PathHolder&) = delete;
  PathHolder& operator=(const PathHolder&) = delete;
  GpPath* get() const { return path_; }
  void Record(GpStatus status) {
    if (status != Ok) status_ = status;
  }

 private:
  GpPath* path_ = nullptr;
  GpStatus status_ = Ok;
};

}  // namespace emfplus

class EmfPlusPicture {
 public:
  explicit EmfPlusPicture(emfplus::Canvas& canvas) : canvas_(canvas) {}
  // Owning its canvas, for the whole picture.
  explicit EmfPlusPicture(std::unique_ptr<emfplus::Canvas> canvas) : canvas_(*canvas), ownedCanvas_(std::move(canvas)) {}

  // The EMF+ records of one comment (the bytes after its identifier).
  void PlayComment(std::span<const uint8_t> records);
  // The end of the picture: every EMF+ save still open is restored, so the
  // content's "q" and "Q" balance.
  void Finish();

  // Builds the figures of a path object into the path (nothing for a
  // missing object or relative points).
  static void BuildPath(const emfplus::Object& object, emfplus::PathHolder& path);

 private:
  void PlayRecord(const EmfPlusRecord& record);

  // State, transforms and clips.
  void Save();
  void Restore(EmfPlusReader data);
  void SetTransform(const emfplus::Matrix& to);
  void ResetTransform();
  void ApplyTransform(const emfplus::Matrix& m, bool after);
  void ClipRect(const EmfPlusRecord& record);
  void ClipPath(const EmfPlusRecord& record);

  // Shapes.
  void FillRects(const EmfPlusRecord& record);
  void DrawRects(const EmfPlusRecord& record);
  void FillPolygon(const EmfPlusRecord& record);
  void DrawLines(const EmfPlusRecord& record);
  void Ellipse(const EmfPlusRecord& record, bool fill);
  void PieOrArc(const EmfPlusRecord& record, bool fill, bool pie);
  void FillPath(const EmfPlusRecord& record);
  void DrawPath(const EmfPlusRecord& record);
  void ClosedCurve(const EmfPlusRecord& record, bool fill);
  void DrawCurve(const EmfPlusRecord& record);
  void DrawBeziers(const EmfPlusRecord& record);
  // The path object of that id, charged to the export's allowance; null
  // when there is none or the allowance is spent.
  const emfplus::Object* PathToDraw(uint32_t id);
  void WriteClip(emfplus::PathHolder& path);

  // Text.
  void DrawString(const EmfPlusRecord& record);
  void DrawDriverString(const EmfPlusRecord& record);

  // Painting (brushes, pens, gradients).
  void Fill(uint16_t flags, uint32_t brush, emfplus::PathHolder& path);
  void FillWithColor(uint32_t argb, emfplus::PathHolder& path);
  void FillWithBrush(uint32_t brushId, emfplus::PathHolder& path);
  void Stroke(uint32_t penId, bool closed, emfplus::PathHolder& path);
  // Writes the pen's stroke state; answers whether its brush is a linear
  // gradient (then `gradient` holds its data).
  bool ApplyPen(const emfplus::Object& pen, emfplus::LinearGradientData& gradient, emfplus::PenSize& size);
  void FillLinearGradient(const emfplus::LinearGradientData& gradient, emfplus::PathHolder& path);
  void StrokeLinearGradient(const emfplus::LinearGradientData& gradient, const emfplus::PenSize& size, bool closed,
                            emfplus::PathHolder& path);
  // The path and the fill operator; nothing at all for an empty path.
  void WritePathAndFill(emfplus::PathHolder& path);
  const char* FillOperator() const { return state_.fillMode == 1 ? "f" : "f*"; }

  emfplus::Canvas& canvas_;
  std::unique_ptr<emfplus::Canvas> ownedCanvas_;
  emfplus::State state_;
  std::vector<emfplus::State> saves_;
  EmfPlusObjectTable objects_;
  emfplus::RunRamps ramps_;
};
