// UTF-8 (command lines, file names) to the UTF-16 the filter reads.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zq::host {

// nullopt for malformed UTF-8: bad or cut sequences, overlong forms,
// surrogate code points, values above U+10FFFF.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);

}  // namespace zq::host
