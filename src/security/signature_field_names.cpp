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
  std::u16string result;
  if (name.empty())
    result = Decimal(counter++);
  else if (used.contains(name))
    result = name + u"_" + Decimal(counter++);
  else
    result = name;
  used.insert(result);
  return result;
}
