// System time in UTC and its conversions to and from file times (100 ns
// units since 1601-01-01), over the proleptic Gregorian calendar.
#include <ctime>

#include "platform/kernel.h"
#include "testing/hooks.h"

namespace {

constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
// Days from 0000-03-01 (the start of the cycle the formulas use) to 1601-01-01.
constexpr int64_t kDaysTo1601 = 584694;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table.
int DaysIn(int month, int64_t year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days since 1601-01-01 of a valid date (years counted from March, so that
// the leap day ends a year).
int64_t DaysFromCivil(int64_t year, int month, int day) {
  if (month <= 2) --year;
  const int64_t era = year / 400;  // years are positive here
  const int64_t yearOfEra = year - era * 400;
  // Day of a year that starts on 1 March. (153 * m + 2) / 5 gives the days before shifted month m:
  // 0 for March (m = 0) and 306 for January (m = 10).
  const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days. For 1601-01-01 the year becomes 1600, so era is 4 and
  // dayOfEra 306, and 584388 + 306 - 584694 = 0.
  return era * 146097 + dayOfEra - kDaysTo1601;
}

// Inverse of DaysFromCivil. days must not be negative, or the weekday remainder could come out
// below zero.
void CivilFromDays(int64_t days, SYSTEMTIME* time) {
  const int64_t z = days + kDaysTo1601;
  const int64_t era = z / 146097;
  const int64_t dayOfEra = z - era * 146097;
  // Removes the leap days before dividing by 365. The last term matters only on the era's final
  // day: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
  const int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // January and February close the March-based year, so they belong to the next calendar year.
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  time->wYear = static_cast<WORD>(year);
  time->wMonth = static_cast<WORD>(month);
  time->wDay = static_cast<WORD>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  // 1601-01-01 was a Monday; Sunday is 0.
  time->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
}

// ticks must be below 2^63 to survive the signed cast; both callers see to that. Anything finer
// than a millisecond is dropped.
void SystemTimeFromTicks(uint64_t ticks, SYSTEMTIME* time) {
  const auto value = static_cast<int64_t>(ticks);
  CivilFromDays(value / kTicksPerDay, time);
  int64_t rest = value % kTicksPerDay;
  time->wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  time->wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond));
  rest %= 60 * kTicksPerSecond;
  time->wSecond = static_cast<WORD>(rest / kTicksPerSecond);
  time->wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / kTicksPerMillisecond);
}

}  // namespace

extern "C" {

void GetSystemTime(SYSTEMTIME* time) {
  if (time == nullptr) return;
  if (zq::platform::FixedSystemTime(time)) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t ticks = (kDaysTo1970 * 86400 + static_cast<int64_t>(now.tv_sec)) * kTicksPerSecond +
                        static_cast<int64_t>(now.tv_nsec) / 100;
  // A clock set before 1601 would give negative ticks and is reported as 1601-01-01.
  SystemTimeFromTicks(static_cast<uint64_t>(ticks < 0 ? 0 : ticks), time);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* fileTime) {
  // The month is checked before DaysIn uses it as an index, so the order of these tests matters.
  // The year limit keeps the tick count below 2^63. wDayOfWeek is not looked at.
  if (time == nullptr || fileTime == nullptr || time->wYear < 1601 || time->wYear > 30827 || time->wMonth < 1 ||
      time->wMonth > 12 || time->wDay < 1 || time->wDay > DaysIn(time->wMonth, time->wYear) || time->wHour > 23 ||
      time->wMinute > 59 || time->wSecond > 59 || time->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t days = DaysFromCivil(time->wYear, time->wMonth, time->wDay);
  const int64_t seconds = ((days * 24 + time->wHour) * 60 + time->wMinute) * 60 + time->wSecond;
  const auto ticks = static_cast<uint64_t>(seconds * kTicksPerSecond + time->wMilliseconds * kTicksPerMillisecond);
  fileTime->dwLowDateTime = static_cast<DWORD>(ticks);
  fileTime->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* time) {
  // With the top bit set, the count would turn negative in SystemTimeFromTicks.
  if (fileTime == nullptr || time == nullptr || (fileTime->dwHighDateTime & 0x80000000u) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SystemTimeFromTicks((static_cast<uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime, time);
  return TRUE;
}

}  // extern "C"
