#include "document/pdf_name_escape.h"

bool IsPdfDelimiter(uint8_t byte) {
  switch (byte) {
    case '%': case '(': case ')': case '/': case '<': case '>': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

bool IsPdfRegularChar(uint8_t byte) { return byte >= '!' && byte <= '~' && byte != '#' && !IsPdfDelimiter(byte); }

void EscapePdfName(const std::string& source, std::string& destination) {
  static constexpr char kHex[] = "0123456789abcdef";
  destination.clear();
  destination.reserve(source.size());
  for (const char c : source) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsPdfRegularChar(byte)) {
      destination.push_back(c);
    } else {
      destination.push_back('#');
      destination.push_back(kHex[byte >> 4]);
      destination.push_back(kHex[byte & 0x0F]);
    }
  }
}
