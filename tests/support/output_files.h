// Files that tests write for the independent tools (and for a person to look
// at after a failure): under ZQ_TEST_OUTPUT_DIR, one unique name per call.
#pragma once

#include <string>
#include <string_view>

namespace zq::test {

// Creates an empty file "<stem>-XXXXXX<extension>" under the output folder
// and answers its path; throws std::runtime_error when that fails.
std::string UniqueOutputPath(std::string_view stem, std::string_view extension = ".pdf");

// Writes the bytes to a new unique file (as above) and answers its path.
std::string WriteOutputFile(std::string_view stem, std::string_view bytes,
                            std::string_view extension = ".pdf");

// The whole file; throws std::runtime_error when it cannot be read.
std::string ReadFileBytes(const std::string& path);

}  // namespace zq::test
