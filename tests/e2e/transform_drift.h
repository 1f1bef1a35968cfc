// What the transform drift tests judge: a picture that set and undid its
// world transform hundreds of times, then filled two red rectangles, one at
// the identity and one under a last transform. Its pixels are compared with
// cairo drawing the two alone, and its content's "cm" lines, multiplied
// out, must give that last transform and never be singular.
#pragma once

#include <gtest/gtest.h>

#include <cairo.h>

#include <array>
#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/picture_render.h"

namespace picture_test {

// The transform of every "cm" line multiplied out (PDF order: a line's
// matrix applies before those in force), with q and Q; and whether a line
// had no inverse.
struct ContentMatrices {
  std::array<double, 6> inForce{1, 0, 0, 1, 0, 0};
  bool singular = false;
};

inline ContentMatrices MultiplyOut(const std::string& content) {
  ContentMatrices out;
  std::vector<std::array<double, 6>> saved;
  std::vector<double> operands;
  std::istringstream tokens(content);
  for (std::string token; tokens >> token;) {
    if (token == "q") {
      saved.push_back(out.inForce);
    } else if (token == "Q") {
      if (!saved.empty()) out.inForce = saved.back(), saved.pop_back();
    } else if (token == "cm" && operands.size() >= 6) {
      const double* m = operands.data() + operands.size() - 6;
      if (m[0] * m[3] - m[1] * m[2] == 0) out.singular = true;
      const auto& b = out.inForce;
      out.inForce = {m[0] * b[0] + m[1] * b[2],        m[0] * b[1] + m[1] * b[3],        m[2] * b[0] + m[3] * b[2],
                     m[2] * b[1] + m[3] * b[3],        m[4] * b[0] + m[5] * b[2] + b[4], m[4] * b[1] + m[5] * b[3] + b[5]};
    }
    if (!token.empty() && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-' || token[0] == '.'))
      operands.push_back(std::stod(token));
    else
      operands.clear();
  }
  return out;
}

// The two rectangles, in twips (edges inside pixels, so that no renderer
// snaps them by a whole pixel), and the last transform, XFORM order with
// the translation in twips: a turn by 30 degrees, shifted.
constexpr RECT kAtTheIdentity{210, 3010, 1010, 3810};
constexpr RECT kUnderTheLast{0, 0, 1200, 800};
inline std::array<float, 6> LastTransform() {
  const float c = std::cos(static_cast<float>(M_PI / 6)), s = std::sin(static_cast<float>(M_PI / 6));
  return {c, s, -s, c, 2000, 400};
}

inline void ExpectShapesWhereTheyBelong(const ExportedPictures& exported) {
  ASSERT_EQ(exported.forms.size(), 1u);
  const std::array<float, 6> last = LastTransform();
  const ContentMatrices written = MultiplyOut(Drawing(exported.forms[0].content));
  EXPECT_FALSE(written.singular);
  const std::array<double, 6> expected{last[0], last[1], last[2], last[3], last[4] / 20, last[5] / 20};
  // What one change may be off by: the last digit of a linear term, and
  // that times the translation; drifting would be thousands of times more.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(written.inForce[i], expected[i], i < 4 ? 2e-6 : 1e-4) << "term " << i;

  Reference reference;
  cairo_t* cr = reference.cr();
  cairo_set_source_rgb(cr, 1, 0, 0);
  const auto rectangle = [cr](const RECT& r) {
    cairo_rectangle(cr, r.left / 20.0, r.top / 20.0, (r.right - r.left) / 20.0, (r.bottom - r.top) / 20.0);
  };
  rectangle(kAtTheIdentity);
  cairo_fill(cr);
  cairo_matrix_t m;
  cairo_matrix_init(&m, expected[0], expected[1], expected[2], expected[3], expected[4], expected[5]);
  cairo_transform(cr, &m);
  rectangle(kUnderTheLast);
  cairo_fill(cr);
  // A transform a ten-millionth off the axes is shaded, not snapped to
  // whole pixels, by the renderer: edge pixels may differ by that much.
  ExpectLooksLike(exported, reference, 100, 40);
}

}  // namespace picture_test
