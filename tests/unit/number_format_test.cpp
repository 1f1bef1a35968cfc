/*
 * Checks the routines that turn numbers and bytes into text in a buffer supplied by the caller.
 * Tables of inputs and exact texts cover the decimal and integer formatters, including the ends of
 * their ranges. The resource name formatter is told the buffer's size and raises an error when the
 * text does not fit, while the calls for numbers and hex pass no size, so there the caller must
 * provide the room. The text routines end with a terminator; the hex routine does not.
 */
#include "core/number_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "support/error.h"

namespace {

// The text is the quotient of value and divisor as it must appear in the PDF.
struct NumberCase {
  int32_t value;
  int32_t divisor;
  const char* text;
};

// The number of decimals kept grows with the divisor: two for 3 or 20, three for 255 or 1000, ten
// for INT32_MAX. Digits beyond that are cut: 128 / 255 is 0.50196 and gives "0.501", where
// rounding would give "0.502". INT32_MIN is included because its magnitude does not fit in an
// int32_t.
TEST(FormatPdfNumber, TruncatedDecimalsWithoutTrailingZeros) {
  const NumberCase cases[] = {
      // twips to points, colour bytes, thousandths, integers
      {30, 20, "1.5"},
      {-5, 20, "-0.25"},
      {40, 20, "2"},
      {128, 255, "0.501"},
      {1, 3, "0.33"},
      {0, 20, "0"},
      {7, 1, "7"},
      {19, 20, "0.95"},
      {-19, 20, "-0.95"},
      {2, 3, "0.66"},  // truncated, never rounded
      {-1, 3, "-0.33"},
      {1, 255, "0.003"},
      {254, 255, "0.996"},
      {255, 255, "1"},
      {1234567, 1000, "1234.567"},
      {100, 1000, "0.1"},
      {-1000, 1000, "-1"},
      {1, 7, "0.14"},
      {3, 2, "1.5"},
      {-7, 1, "-7"},
      // the ends of the value range
      {INT32_MIN, 1, "-2147483648"},
      {INT32_MIN, 20, "-107374182.4"},
      {INT32_MIN, 255, "-8421504.501"},
      {INT32_MIN, 1000, "-2147483.648"},
      {INT32_MAX, 1, "2147483647"},
      {INT32_MAX, 20, "107374182.35"},
      {INT32_MAX, 255, "8421504.498"},
      {INT32_MAX, 1000, "2147483.647"},
      {INT32_MAX, INT32_MAX, "1"},
      {INT32_MIN, INT32_MAX, "-1.0000000004"},
      {1, INT32_MAX, "0.0000000004"},
      {INT32_MAX - 1, INT32_MAX, "0.9999999995"},
      // a divisor of zero writes the value rather than dividing by it
      {42, 0, "42"},
      // the sign of the quotient
      {5, -20, "-0.25"},
      {-5, -20, "0.25"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.divisor));
    char out[24];
    // Leaves no zero byte in the buffer, so the terminator found below must come from the call.
    std::memset(out, 'x', sizeof out);
    const size_t length = FormatPdfNumber(c.value, out, c.divisor);
    EXPECT_EQ(std::string(out), c.text);
    EXPECT_EQ(length, std::strlen(c.text));
  }
}

TEST(FormatResourceName, PrefixAndNumberOrError9) {
  // Just enough for the ten digits of the largest uint32_t and the terminator.
  char out[11];
  EXPECT_EQ(FormatResourceName("GSA", 128, out, sizeof out), 6u);
  EXPECT_STREQ(out, "GSA128");
  // Exactly filling the buffer with the terminator still fits.
  EXPECT_EQ(FormatResourceName("XO", 12345, out, 8), 7u);
  EXPECT_STREQ(out, "XO12345");
  EXPECT_EQ(FormatResourceName("", 4294967295u, out, 11), 10u);
  EXPECT_STREQ(out, "4294967295");
}

TEST(FormatResourceName, TooLongRaisesInternalError) {
  char out[8];
  try {
    // "XO123456" is 8 characters and needs 9 bytes with its terminator, one more than the size
    // passed.
    FormatResourceName("XO", 123456, out, 8);
    FAIL() << "no exception";
  } catch (const vk::exception& e) {
    EXPECT_EQ(e.code(), kErrorInternal);
  }
  // A size of zero has no room even for the terminator and must raise the error too.
  EXPECT_THROW(FormatResourceName("GS", 1, out, 0), vk::exception);
}

// A negative value travels as its two's complement bits in the unsigned field, and the flag says
// how to read them: the bits of -42 without it would print as 18446744073709551574.
struct IntegerCase {
  uint64_t value;
  uint32_t base;
  bool negative;
  const char* text;
};

TEST(FormatInteger, DigitsInEveryBase) {
  const IntegerCase cases[] = {
      {0, 10, false, "0"},
      {7, 10, false, "7"},
      {1234, 10, false, "1234"},
      {255, 16, false, "ff"},
      {5, 2, false, "101"},
      {35, 36, false, "z"},
      {36, 36, false, "10"},
      {UINT64_MAX, 10, false, "18446744073709551615"},
      {UINT64_MAX, 16, false, "ffffffffffffffff"},
      {UINT64_MAX, 2, false, "1111111111111111111111111111111111111111111111111111111111111111"},
      {static_cast<uint64_t>(-42), 10, true, "-42"},
      {static_cast<uint64_t>(INT64_MIN), 10, true, "-9223372036854775808"},
      {static_cast<uint64_t>(-255), 16, true, "-ff"},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The longest case is 64 binary digits, which take 65 bytes with the terminator.
    char out[70];
    FormatInteger(c.value, out, c.base, c.negative);
    EXPECT_STREQ(out, c.text);
  }
}

// Six bytes fill 12 of the 14 characters, so the two '#' left at the end prove that no terminator
// is written. The last argument selects lower case. A count of zero must leave the buffer as the
// call before it did.
TEST(BytesToHex, TwoDigitsPerByteNoTerminator) {
  const uint8_t bytes[] = {0x00, 0x09, 0x9F, 0xAB, 0xFF, 0x10};
  char out[14];
  std::memset(out, '#', sizeof out);
  BytesToHex(out, bytes, sizeof bytes, false);
  EXPECT_EQ(std::string(out, sizeof out), "00099FABFF10##");
  BytesToHex(out, bytes, sizeof bytes, true);
  EXPECT_EQ(std::string(out, sizeof out), "00099fabff10##");
  BytesToHex(out, bytes, 0, false);
  EXPECT_EQ(std::string(out, sizeof out), "00099fabff10##");
}

}  // namespace
