#include "bench/flate_floor.h"

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace zq::bench {
namespace {

// Inflates from `data` until the end of the zlib stream; false when it is
// not a complete one.
bool Inflate(const unsigned char* data, size_t available, std::vector<unsigned char>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(data);
  z.avail_in = static_cast<uInt>(std::min<size_t>(available, 1u << 30));
  unsigned char chunk[1 << 16];
  int status = Z_OK;
  while (status == Z_OK) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    status = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    if (status == Z_BUF_ERROR && z.avail_in == 0) break;
  }
  inflateEnd(&z);
  return status == Z_STREAM_END;
}

}  // namespace

InflatedStreams InflateFlateStreams(std::string_view pdf) {
  InflatedStreams result;
  size_t at = 0;
  while ((at = pdf.find("stream", at)) != std::string_view::npos) {
    const size_t keyword = at;
    at += 6;
    // "endstream" and "stream" inside data are not stream starts: the
    // keyword follows the dictionary's ">>" (perhaps after white space).
    size_t before = keyword;
    while (before > 0 && (pdf[before - 1] == ' ' || pdf[before - 1] == '\r' || pdf[before - 1] == '\n')) --before;
    if (before < 2 || pdf.substr(before - 2, 2) != ">>") continue;
    const size_t object = pdf.rfind(" obj", before);
    if (object == std::string_view::npos) continue;
    const std::string_view dictionary = pdf.substr(object, before - object);
    size_t data = at;
    if (data < pdf.size() && pdf[data] == '\r') ++data;
    if (data < pdf.size() && pdf[data] == '\n') ++data;
    if (dictionary.find("/FlateDecode") == std::string_view::npos) continue;
    std::vector<unsigned char> bytes;
    if (!Inflate(reinterpret_cast<const unsigned char*>(pdf.data() + data), pdf.size() - data, bytes)) {
      ++result.failures;
      continue;
    }
    result.totalBytes += bytes.size();
    result.streams.push_back(std::move(bytes));
  }
  return result;
}

double CompressSeconds(const InflatedStreams& content, size_t* compressedBytes) {
  size_t total = 0;
  std::vector<unsigned char> out;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& stream : content.streams) {
    uLongf size = compressBound(static_cast<uLong>(stream.size()));
    out.resize(size);
    if (compress2(out.data(), &size, stream.data(), static_cast<uLong>(stream.size()), 9) != Z_OK)
      throw std::runtime_error("compress2 failed");
    total += size;
  }
  const auto end = std::chrono::steady_clock::now();
  if (compressedBytes != nullptr) *compressedBytes = total;
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace zq::bench
