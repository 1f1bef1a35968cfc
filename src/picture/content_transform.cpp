#include "picture/content_transform.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "picture/picture_operators.h"

namespace {

using Affine = ContentTransform::Affine;
using Operands = std::array<float, 6>;

// The operands of a world transform's "cm" line.
Operands OperandsOf(const PictureMatrix& m) { return {m.m11, m.m12, m.m21, m.m22, m.dx / 20, m.dy / 20}; }

// The operands as their six-decimal text reads.
Affine AsWritten(const Operands& operands) {
  Affine written{};
  for (size_t i = 0; i < operands.size(); ++i) {
    const std::string text = FormatFixed(operands[i]);
    std::from_chars(text.data(), text.data() + text.size(), written[i]);
  }
  return written;
}

double Determinant(const Affine& a) { return a[0] * a[3] - a[1] * a[2]; }

bool IsInvertible(const Affine& a) {
  for (double v : a)
    if (!std::isfinite(v)) return false;
  const double determinant = Determinant(a);
  return determinant != 0 && std::isfinite(determinant);
}

// `first` applied, then `second`.
Affine Then(const Affine& first, const Affine& second) {
  const Affine& a = first;
  const Affine& b = second;
  return {a[0] * b[0] + a[1] * b[2],        a[0] * b[1] + a[1] * b[3],        a[2] * b[0] + a[3] * b[2],
          a[2] * b[1] + a[3] * b[3],        a[4] * b[0] + a[5] * b[2] + b[4], a[4] * b[1] + a[5] * b[3] + b[5]};
}

// One "cm" line: its operands, and the matrix their text sets.
struct Line {
  Operands operands;
  Affine written;
};

// The line that undoes `a`; empty when its text would be singular.
std::optional<Line> UndoLine(const Affine& a) {
  if (!IsInvertible(a)) return std::nullopt;
  const double d = 1 / Determinant(a);
  const Operands undo{static_cast<float>(a[3] * d),
                      static_cast<float>(-a[1] * d),
                      static_cast<float>(-a[2] * d),
                      static_cast<float>(a[0] * d),
                      static_cast<float>((a[2] * a[5] - a[3] * a[4]) * d),
                      static_cast<float>((a[1] * a[4] - a[0] * a[5]) * d)};
  for (float v : undo)
    if (!std::isfinite(v)) return std::nullopt;
  const Affine written = AsWritten(undo);
  if (!IsInvertible(written)) return std::nullopt;
  return Line{undo, written};
}

// The line that sets `m`; empty when its text would be singular.
std::optional<Line> SetLine(const PictureMatrix& m) {
  if (!m.IsFinite()) return std::nullopt;
  const Operands operands = OperandsOf(m);
  const Affine written = AsWritten(operands);
  if (!IsInvertible(written)) return std::nullopt;
  return Line{operands, written};
}

}  // namespace

bool ContentTransform::Replace(std::string& content, const PictureMatrix& to) {
  const std::optional<Line> undo = UndoLine(inForce_);
  const std::optional<Line> set = SetLine(to);
  if (!undo || !set) return false;
  const Affine result = Then(set->written, Then(undo->written, inForce_));
  if (!UndoLine(result)) return false;
  AppendMatrixOperands(content, undo->operands);
  AppendMatrixOperands(content, set->operands);
  inForce_ = result;
  return true;
}

bool ContentTransform::Reset(std::string& content) {
  const std::optional<Line> undo = UndoLine(inForce_);
  if (!undo) return false;
  AppendMatrixOperands(content, undo->operands);
  inForce_ = Then(undo->written, inForce_);
  return true;
}

bool ContentTransform::Prepend(std::string& content, const PictureMatrix& m) {
  const std::optional<Line> set = SetLine(m);
  if (!set) return false;
  const Affine result = Then(set->written, inForce_);
  if (!UndoLine(result)) return false;
  AppendMatrixOperands(content, set->operands);
  inForce_ = result;
  return true;
}
