// The compression floor of an export: the bytes of every Flate stream of the
// produced PDF, inflated again, and the time zlib at level 9 takes to
// compress them. No writer of those streams can take less.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zq::bench {

struct InflatedStreams {
  std::vector<std::vector<unsigned char>> streams;
  size_t totalBytes = 0;
  size_t failures = 0;  // FlateDecode streams that did not inflate
};

// Every stream whose dictionary names FlateDecode, inflated.
InflatedStreams InflateFlateStreams(std::string_view pdf);

// Seconds to compress each stream at level 9, one deflate run per stream as
// the export does; `compressedBytes` receives the sum of the results.
double CompressSeconds(const InflatedStreams& content, size_t* compressedBytes);

}  // namespace zq::bench
