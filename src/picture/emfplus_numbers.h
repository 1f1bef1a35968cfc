// The few operator helpers of EMF+ content beyond the picture's own: an
// operator line from any operands, and transforms that can be written and
// undone.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "picture/content_transform.h"
#include "picture/picture_numbers.h"

namespace emfplus {

using Matrix = PictureMatrix;

// a x b (a applied first); empty when the product is not finite.
std::optional<Matrix> Multiply(const Matrix& a, const Matrix& b);
// Finite and invertible, and so is its text: a transform that may be
// written and undone.
inline bool IsUsable(const Matrix& m) { return InvertMatrix(m).has_value() && ContentTransform::CanWrite(m); }

// Operands in six-decimal notation separated by blanks, then the operator
// and a line feed.
void AppendOp(std::string& out, std::initializer_list<double> operands, const char* op);
void AppendOp(std::string& out, const char* op);

}  // namespace emfplus
