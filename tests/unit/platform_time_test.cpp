/*
 * Checks the conversions between SYSTEMTIME and FILETIME in both directions, their limits, and the
 * clock behind GetSystemTime. A FILETIME is handled as one 64-bit count of 100-nanosecond ticks
 * since 1601, which Ticks and FromTicks join and split. The fixed time is global state, so the
 * test that sets it also removes it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/kernel.h"
#include "platform/testing.h"

namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
uint64_t Ticks(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

FILETIME FromTicks(uint64_t ticks) { return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}; }

bool Equal(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDayOfWeek == b.wDayOfWeek && a.wDay == b.wDay &&
         a.wHour == b.wHour && a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

TEST(PlatformTime, SystemTimesAndFileTimesConvertBothWays) {
  struct Case {
    SYSTEMTIME time;  // with its weekday
    uint64_t ticks;
  };
  // The fields run year, month, weekday, day: {2024, 2, 4, 29, ...} is Thursday 29 February. The
  // 1970 row is 11644473600 seconds times 10000000 ticks.
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000u},
      {{2000, 3, 3, 1, 0, 0, 0, 0}, 125963424000000000u},
      {{2024, 2, 4, 29, 12, 34, 56, 789}, 133536836967890000u},
      {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000u},
      {{30827, 12, 5, 31, 23, 59, 59, 999}, 0x7FFF35F4F06C58F0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    SYSTEMTIME input = c.time;
    // No row falls on a Saturday, so 6 is wrong for all of them, and the way back matches only if
    // the weekday is worked out from the date.
    input.wDayOfWeek = 6;  // ignored
    FILETIME file{};
    ASSERT_TRUE(SystemTimeToFileTime(&input, &file));
    EXPECT_EQ(Ticks(file), c.ticks);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&file, &back));
    EXPECT_TRUE(Equal(back, c.time)) << back.wYear << "-" << back.wMonth << "-" << back.wDay << " dow "
                                     << back.wDayOfWeek;
  }
}

TEST(PlatformTime, InvalidSystemTimesAreRefused) {
  // Each row has one field just out of range, or a day its month lacks. 1900 has no 29 February
  // because it divides by 100 but not by 400; 2000, tested after the loop, does have one.
  const SYSTEMTIME cases[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {2024, 0, 0, 1, 0, 0, 0, 0},
      {2024, 13, 0, 1, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0},  {2023, 2, 0, 29, 0, 0, 0, 0},
      {1900, 2, 0, 29, 0, 0, 0, 0},  {2024, 4, 0, 31, 0, 0, 0, 0}, {2024, 1, 0, 1, 24, 0, 0, 0},
      {2024, 1, 0, 1, 0, 60, 0, 0},  {2024, 1, 0, 1, 0, 0, 60, 0}, {2024, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& time : cases) {
    SCOPED_TRACE(testing::Message() << time.wYear << "-" << time.wMonth << "-" << time.wDay << " " << time.wHour << ":"
                                    << time.wMinute << ":" << time.wSecond << "." << time.wMilliseconds);
    FILETIME file{1, 2};
    EXPECT_FALSE(SystemTimeToFileTime(&time, &file));
  }
  const SYSTEMTIME leap{2000, 2, 0, 29, 0, 0, 0, 0};
  FILETIME file{};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &file));
}

TEST(PlatformTime, FileTimesWithTheTopBitAreRefused) {
  SYSTEMTIME time{};
  const FILETIME top = FromTicks(UINT64_C(0x8000000000000000));
  EXPECT_FALSE(FileTimeToSystemTime(&top, &time));
  // The largest accepted count lies in 30828, a year that SystemTimeToFileTime refuses, so the two
  // directions do not cover the same range.
  const FILETIME largest = FromTicks(UINT64_C(0x7FFFFFFFFFFFFFFF));
  ASSERT_TRUE(FileTimeToSystemTime(&largest, &time));
  EXPECT_EQ(time.wYear, 30828);
  EXPECT_EQ(time.wMonth, 9);
  EXPECT_EQ(time.wDay, 14);
}

TEST(PlatformTime, TheClockIsUtcUnlessFixed) {
  SYSTEMTIME now{};
  // The reading is bracketed by two calls of time(). The division drops the milliseconds, so the
  // result compares with whole seconds at both ends.
  const time_t before = time(nullptr);
  GetSystemTime(&now);
  const time_t after = time(nullptr);
  FILETIME file{};
  ASSERT_TRUE(SystemTimeToFileTime(&now, &file));
  const auto seconds = static_cast<int64_t>(Ticks(file) / 10000000u) - INT64_C(11644473600);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
  // The conversion to ticks ignores the weekday, so converting back gives one computed from the
  // date to hold against the clock's.
  SYSTEMTIME normalised{};
  ASSERT_TRUE(FileTimeToSystemTime(&file, &normalised));
  EXPECT_EQ(now.wDayOfWeek, normalised.wDayOfWeek);

  const SYSTEMTIME fixed{2026, 3, 6, 14, 15, 9, 26, 535};
  ZqTestSetFixedTime(&fixed);
  GetSystemTime(&now);
  // Removed straight after the reading, so that the next reading and later tests get the running
  // clock.
  ZqTestSetFixedTime(nullptr);
  EXPECT_TRUE(Equal(now, fixed));
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
}

}  // namespace
