#include "document/af_relationship.h"

#include "support/text_compare.h"

namespace {

constexpr const char* kStandardNames[] = {"Alternative", "Data", "Source", "Supplement", "Unspecified"};

bool IsPrefixChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool CheckAfRelationship(std::string& name) {
  if (name.empty()) return false;
  for (const char* standard : kStandardNames) {
    if (std::char_traits<char>::length(standard) == name.size() &&
        AsciiEqualNoCase(standard, name.c_str(), name.size())) {
      name = standard;
      return true;
    }
  }
  if (name.size() < 6 || name[4] != '_') return false;
  for (size_t i = 0; i < 4; ++i) {
    if (!IsPrefixChar(name[i])) return false;
  }
  return true;
}
