// The colour ramp of a linear-gradient run: from the first colour to the
// second over each tile, every other tile mirrored when the wrap mode
// flips. A run of the base tile alone is a plain two-colour function; a
// longer one names a function object that repeats the ramp per tile, its
// input the tile position (tile k from k to k + 1).
#pragma once

#include <cstdint>

// The tile positions a repeating function takes, either way from the
// base: farther ones lie past the precision of its arithmetic (single
// precision in some readers).
constexpr int64_t kFarthestRampTile = int64_t{1} << 24;

struct GradientRamp {
  uint32_t first = 0, second = 0;  // ARGB; the alpha is not used
  bool mirrored = false;
  int64_t firstTile = 0, lastTile = 0;
  uint32_t function = 0;        // the repeating function's object; 0 for the plain ramp
  bool writesFunction = false;  // this run writes that object
};
