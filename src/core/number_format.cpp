#include "core/number_format.h"

#include <cstdio>
#include <cstring>

#include "support/error.h"

namespace {

constexpr char kLowerDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Writes the decimal digits of v at `out`; answers their count.
size_t WriteDecimal(uint64_t v, char* out) {
  char reversed[20];
  size_t n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

}  // namespace

size_t FormatPdfNumber(int32_t value, char* out, int32_t divisor) {
  // Magnitudes in 64 bits: INT32_MIN has no 32-bit negation. A zero divisor
  // writes the value itself rather than dividing by it.
  const bool negativeValue = value < 0;
  const bool negativeDivisor = divisor < 0;
  const uint64_t magnitude = negativeValue ? static_cast<uint64_t>(-static_cast<int64_t>(value)) : static_cast<uint64_t>(value);
  uint64_t base = negativeDivisor ? static_cast<uint64_t>(-static_cast<int64_t>(divisor)) : static_cast<uint64_t>(divisor);
  if (base == 0) base = 1;

  char* cursor = out;
  if (magnitude != 0 && negativeValue != negativeDivisor) *cursor++ = '-';
  cursor += WriteDecimal(magnitude / base, cursor);

  uint64_t rest = magnitude % base;
  if (base > 1 && rest != 0) {
    char* point = cursor;
    *cursor++ = '.';
    // Enough digits to tell apart every fraction of the divisor: stop once
    // 10^k reaches twice the divisor, or when nothing is left.
    uint64_t power = 1;
    for (unsigned k = 1;; ++k) {
      rest *= 10;
      *cursor++ = static_cast<char>('0' + rest / base);
      rest %= base;
      power *= 10;
      if (rest == 0 || (k >= 2 && power >= 2 * base)) break;
    }
    while (cursor[-1] == '0') --cursor;
    if (cursor - 1 == point) cursor = point;
  }
  *cursor = '\0';
  return static_cast<size_t>(cursor - out);
}

size_t FormatResourceName(const char* prefix, uint32_t number, char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) RaiseError(kErrorInternal);
  const int n = std::snprintf(out, outSize, "%s%u", prefix != nullptr ? prefix : "", number);
  if (n < 0 || static_cast<size_t>(n) >= outSize) RaiseError(kErrorInternal);
  return static_cast<size_t>(n);
}

void FormatInteger(uint64_t value, char* out, uint32_t base, bool negative) {
  if (base < 2 || base > 36) base = 10;
  if (negative) {
    *out++ = '-';
    value = 0 - value;  // the two's-complement magnitude, also for INT64_MIN
  }
  char reversed[64];
  size_t n = 0;
  do {
    reversed[n++] = kLowerDigits[value % base];
    value /= base;
  } while (value != 0);
  for (size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  out[n] = '\0';
}

void BytesToHex(char* out, const uint8_t* bytes, size_t n, bool lowerCase) {
  const char* digits = lowerCase ? kLowerDigits : kUpperHex;
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = digits[bytes[i] >> 4];
    out[2 * i + 1] = digits[bytes[i] & 0x0F];
  }
}
