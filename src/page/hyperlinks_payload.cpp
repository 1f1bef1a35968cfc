#include "page/hyperlinks_payload.h"

#include <cstring>

std::optional<std::u16string> ReadCommentText(const uint8_t* data, uint32_t size, uint32_t offset) {
  if (offset >= size) return std::nullopt;
  const uint32_t available = (size - offset) / 2;
  std::u16string text;
  for (uint32_t i = 0; i < available; ++i) {
    char16_t unit;
    std::memcpy(&unit, data + offset + 2 * size_t{i}, sizeof unit);
    if (unit == 0) {
      if (text.empty()) return std::nullopt;
      return text;
    }
    text.push_back(unit);
  }
  return std::nullopt;
}
