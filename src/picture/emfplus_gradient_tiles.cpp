#include "picture/emfplus_gradient_tiles.h"

#include <algorithm>
#include <cmath>

namespace emfplus {

TileRun TilesCovering(const LinearGradientData& g, const GpRectF& b) {
  TileRun run;
  const double start = g.x, width = g.width;
  run.x0 = g.x;
  run.x1 = static_cast<float>(start + width);
  if (width == 0 || !std::isfinite(width)) return run;
  // The x of brush space as a function of the bounds' space: the first row
  // of the brush transform's inverse, in double precision.
  double ax = 1, ay = 0, a0 = 0;
  if (g.hasTransform) {
    const float* t = g.transform;
    const double det = static_cast<double>(t[0]) * t[3] - static_cast<double>(t[1]) * t[2];
    if (det == 0 || !std::isfinite(det)) return run;
    ax = t[3] / det;
    ay = -t[2] / det;
    a0 = (static_cast<double>(t[2]) * t[5] - static_cast<double>(t[3]) * t[4]) / det;
  }
  const double left = b.X, top = b.Y, right = left + b.Width, bottom = top + b.Height;
  double low = INFINITY, high = -INFINITY;
  for (const double x : {left, right})
    for (const double y : {top, bottom}) {
      // Tile widths from the rectangle's start.
      const double along = (ax * x + ay * y + a0 - start) / width;
      low = std::min(low, along);
      high = std::max(high, along);
    }
  if (!std::isfinite(low) || !std::isfinite(high)) return run;
  const auto farthest = static_cast<double>(kFarthestRampTile);
  // A tile is needed when the bounds reach past its start: none for bounds
  // that end where a tile begins.
  TileRun wide;
  wide.first = static_cast<int64_t>(std::clamp(std::floor(low), -farthest, 0.0));
  wide.last = static_cast<int64_t>(std::clamp(std::ceil(high) - 1, 0.0, farthest));
  wide.x0 = static_cast<float>(start + static_cast<double>(wide.first) * width);
  wide.x1 = static_cast<float>(start + static_cast<double>(wide.last + 1) * width);
  // An axis past the range of single precision is never written.
  return std::isfinite(wide.x0) && std::isfinite(wide.x1) ? wide : run;
}

GradientRamp RunRamps::For(const LinearGradientData& g, const TileRun& run, Canvas& canvas) {
  GradientRamp ramp;
  ramp.first = g.startColor;
  ramp.second = g.endColor;
  // TileFlipX and TileFlipXY mirror every other tile from the base outwards.
  ramp.mirrored = g.wrapMode == 1 || g.wrapMode == 3;
  ramp.firstTile = run.first;
  ramp.lastTile = run.last;
  if (run.first == 0 && run.last == 0) return ramp;
  // The alpha is not drawn: colours differing only there share a function.
  const auto [at, added] =
      functions_.try_emplace(std::make_tuple(g.startColor & 0xFFFFFFu, g.endColor & 0xFFFFFFu, ramp.mirrored), 0u);
  if (added) {
    at->second = canvas.ReserveObject();
    ramp.writesFunction = true;
  }
  ramp.function = at->second;
  return ramp;
}

}  // namespace emfplus
