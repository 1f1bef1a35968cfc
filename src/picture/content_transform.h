// The transform that a picture's world-transform "cm" lines have set on top
// of its set-up, as a reader of the content takes it from their six-decimal
// text. A new world transform undoes this one, not the transform tracked in
// floats, so the rounding of one change is never carried into the next and
// shapes stay where they belong however often the transform is set.
#pragma once

#include <array>
#include <string>

#include "picture/picture_numbers.h"

class ContentTransform {
 public:
  // Each call writes nothing and answers false when a line's text would be
  // singular, or the transform it leaves could not be undone by a line of
  // its own (a scale of 4e-7 is written as zeros, and one of 1e7 undone by
  // zeros).
  //
  // Undoes the transform in force, then sets `to`: two "cm" lines.
  bool Replace(std::string& content, const PictureMatrix& to);
  // Undoes the transform in force: one "cm" line.
  bool Reset(std::string& content);
  // `m` applied before the transform in force: one "cm" line.
  bool Prepend(std::string& content, const PictureMatrix& m);

  // In "cm" order, the translation in points.
  using Affine = std::array<double, 6>;
  const Affine& in_force() const { return inForce_; }

 private:
  Affine inForce_{1, 0, 0, 1, 0, 0};
};
