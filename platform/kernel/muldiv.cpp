#include <cstdint>

#include "platform/kernel.h"

extern "C" int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const int64_t product = static_cast<int64_t>(a) * b;
  // Magnitudes: |product| <= 2^62 and |c| <= 2^31, so nothing overflows.
  const uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  const uint64_t divisor = c < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(c)) : static_cast<uint64_t>(c);
  // Half away from zero: round the magnitude, then apply the sign.
  const uint64_t quotient = (magnitude + divisor / 2) / divisor;
  const bool negative = (product < 0) != (c < 0);
  if (negative ? quotient > static_cast<uint64_t>(INT32_MAX) + 1 : quotient > static_cast<uint64_t>(INT32_MAX))
    return -1;
  return negative ? static_cast<int>(0 - static_cast<int64_t>(quotient)) : static_cast<int>(quotient);
}
