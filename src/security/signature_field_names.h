// The names signature-field widgets have been given, so that each field of
// the document gets a name of its own.
#pragma once

#include <cstdint>
#include <set>
#include <string>

struct SignatureFieldNames {
  std::set<std::u16string> used;
  uint32_t counter = 0;  // names empty and repeated names, then advances

  // The field's name made unique; the name is recorded as used.
  std::u16string MakeUnique(const std::u16string& name);
};
