// Unique names for signature fields.
#include "security/signature_field_names.h"

#include <string>

namespace {

std::u16string Decimal(uint32_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::u16string SignatureFieldNames::MakeUnique(const std::u16string& name) {
  std::u16string result = name;
  // Appending the counter again until the name is free keeps a renamed
  // field from taking the name of another one.
  while (result.empty() || used.contains(result))
    result = (name.empty() ? std::u16string() : name + u"_") + Decimal(counter++);
  used.insert(result);
  return result;
}
