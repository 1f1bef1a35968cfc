// What an export status means to the user of zq-export, and what to do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zq::cli {

// The input whose records the filter was converting when it failed, if the
// command knows it, and whether that input went in as a picture.
struct FailedInput {
  std::string path;  // empty: not known (the sample, or the document's end)
  bool picture = false;
};

// `pictures`: inputs that were exported as pictures (status 9 may come from
// their conversion).
std::string StatusMessage(uint16_t status, const FailedInput& input, const std::vector<std::string>& pictures);

// Exhausted memory in the command itself, worded as the filter's status 3.
std::string OutOfMemoryText();

}  // namespace zq::cli
