// The transform a picture's content sets, read back from its text: every
// "cm" line multiplied out in PDF order (a line's matrix applies before
// those in force), with q and Q; and whether any line had no inverse.
#pragma once

#include <array>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

namespace picture_test {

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

}  // namespace picture_test
