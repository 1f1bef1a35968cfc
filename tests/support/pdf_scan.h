// The first pass of the structure checker: walks the file from its first byte
// to its last, collecting objects, xref sections and startxref values exactly
// where they are, without trusting any offset the file claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pdf_checker.h"

namespace zq::test::pdf {

struct StartXref {
  size_t at = 0;  // of the keyword
  uint64_t value = 0;
  bool followedByEof = false;
};

struct ScanResult {
  std::vector<PdfObject> objects;
  std::vector<XrefSection> sections;
  std::vector<StartXref> startxrefs;
  std::vector<std::string> problems;
};

ScanResult ScanPdf(std::string_view bytes);

// A short, printable excerpt of the bytes at `pos`, for messages.
std::string Excerpt(std::string_view bytes, size_t pos, size_t length = 16);

}  // namespace zq::test::pdf
