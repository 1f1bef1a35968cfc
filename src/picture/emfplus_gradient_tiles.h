// Where the tiles of an EMF+ linear gradient go. A gradient's colour ramp
// spans its rectangle along x in the brush's own space and repeats beside
// it; a shape needs the tiles its bounds reach once taken into that space.
// The run is written as one shading over all its tiles whose function
// repeats the ramp, so its size does not depend on how many tiles it holds.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "picture/emfplus_canvas.h"
#include "platform/gdiplus.h"

class EmfPlusReader;

namespace emfplus {

struct LinearGradientData {
  uint32_t flags = 0;
  int32_t wrapMode = 0;
  float x = 0, y = 0, width = 0, height = 0;  // RectF, twips
  uint32_t startColor = 0, endColor = 0;      // ARGB
  bool hasTransform = false;
  float transform[6] = {1, 0, 0, 1, 0, 0};    // XFORM order
};

// The tiles from `first` to `last` (0 the base, negative ones before it):
// its axis runs from the start of the first tile to the end of the last,
// in brush space.
struct TileRun {
  int64_t first = 0, last = 0;
  float x0 = 0, x1 = 0;
};

// The tiles that cover `bounds` (the shape's, in the space the brush
// transform maps into): the bounds' corners are taken into brush space and
// measured in tile widths from the rectangle's start. The base tile alone
// for a flat rectangle or bounds that cannot be measured; no farther than
// kFarthestRampTile either way (past it the run's end colour holds).
TileRun TilesCovering(const LinearGradientData& gradient, const GpRectF& bounds);

// Reads EmfPlusLinearGradientBrushData (after the brush's version and
// type); false when it is cut short or its rectangle or transform cannot
// be used.
bool ReadLinearGradient(EmfPlusReader& data, LinearGradientData& gradient);

// The ramps of one picture's gradient runs. A run of the base tile alone
// keeps its plain ramp; longer runs share one repeating function per
// colour pair and wrap mode, written by the first run that names it.
class RunRamps {
 public:
  GradientRamp For(const LinearGradientData& gradient, const TileRun& run, Canvas& canvas);

 private:
  std::map<std::tuple<uint32_t, uint32_t, bool>, uint32_t> functions_;
};

}  // namespace emfplus
