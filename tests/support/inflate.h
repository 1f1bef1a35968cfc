// Decompression of FlateDecode stream data, so that tests compare what a
// stream says rather than its compressed bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/pdf_checker.h"

namespace zq::test {

// Inflates one whole zlib stream; nullopt when the data is not exactly one
// complete, valid zlib stream (trailing bytes included).
std::optional<std::string> Inflate(std::string_view deflated);

// The object's stream data, inflated when its /Filter is /FlateDecode (alone
// or as the only element of an array), raw for any other filter or none;
// nullopt when the object has no stream or the data does not inflate.
std::optional<std::string> StreamData(const PdfObject& object);

}  // namespace zq::test
