#include <gtest/gtest.h>

#include <climits>

#include "platform/kernel.h"

namespace {

TEST(PlatformMulDiv, RoundsHalfAwayFromZeroAndReportsOverflow) {
  struct Case {
    int a, b, c, expected;
  };
  const Case cases[] = {
      {1, 1, 2, 1},
      {-1, 1, 2, -1},
      {1, -1, 2, -1},
      {-1, -1, 2, 1},
      {3, 1, 2, 2},
      {1, 1, 3, 0},
      {2, 1, 3, 1},
      {-2, 1, 3, -1},
      {5, 1, -2, -3},
      {105, 100000, 100, 105000},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, 1, 1, INT_MIN},
      {INT_MAX, 2, 1, -1},  // overflow
      {INT_MIN, -1, 1, -1},
      {7, 9, 0, -1},  // division by zero
      {0, 5, -3, 0},
      {1440, 96, 1440, 96},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

}  // namespace
