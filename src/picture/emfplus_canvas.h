// What the EMF+ records of a picture draw into: the picture's content and
// resource lists, its alpha graphics states and object numbers, the GDI+
// path writer, and the flags that hand drawing back to the EMF records.
// The picture converter provides it; the EMF+ code reads nothing else of
// the picture.
#pragma once

#include <cstdint>
#include <string>

#include "picture/gradient_ramp.h"
#include "platform/gdiplus.h"

namespace emfplus {

// The tiles of a linear-gradient fill: one axial shading (twips, brush
// space).
struct ShadingTile {
  uint32_t objectNumber = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GradientRamp ramp;
};

// The tiles of a linear-gradient pen: a shading pattern, with the
// gradient's transform when it has one.
struct PatternTile {
  uint32_t objectNumber = 0;
  bool hasMatrix = false;
  float matrix[6] = {1, 0, 0, 1, 0, 0};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  GradientRamp ramp;
};

// The form that strokes a path with a pen's pattern, which its own
// resources name.
struct TileForm {
  uint32_t objectNumber = 0;
  std::string content;
  GpRectF bounds{};  // twips
  uint32_t pattern = 0;
};

class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual std::string& content() = 0;
  virtual uint32_t ReserveObject() = 0;
  // Appends the "gs" operator of the picture's alpha state for 0..255.
  virtual void SelectAlphaState(uint32_t alpha) = 0;
  // The path as path operators from its first point, appended to `out`;
  // false when nothing was written.
  virtual bool WriteGdiplusPath(GpPath* path, std::string& out) = 0;
  // The EMF poly fill mode in force (2 winding).
  virtual int32_t EmfPolyFillMode() const = 0;
  virtual void AddShading(const ShadingTile& tile) = 0;
  virtual void AddPattern(const PatternTile& tile) = 0;
  virtual void AddForm(TileForm form) = 0;
  // Charges output that outgrows its input (path objects drawn again,
  // glyph outlines) to the export's allowance; false when it is spent, and
  // the caller draws less.
  virtual bool Spend(uint64_t bytes) = 0;
  // The same for a clip with a path object, which has a reserve of its own
  // past the allowance; false when both are spent, and the caller clips
  // everything away rather than nothing.
  virtual bool SpendOnClip(uint64_t bytes) = 0;
  // EMF+ header seen: the EMF records pause; GetDC and EndOfFile resume them.
  virtual void SetEmfRecordsResumed(bool resumed) = 0;
};

}  // namespace emfplus
