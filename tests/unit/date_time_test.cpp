/*
 * Checks a UTC date value that is filled from ISO text, from the clock or from a FILETIME and
 * written back as ISO or PDF text, along with the helpers for month lengths and blank trimming.
 * Most tests run a table of rows through one entry point and read the result through small
 * adapters, so that expectations can be plain literals. A precision number travels with the value
 * and decides how much the ISO text shows, while the PDF text of a date runs to the second
 * whatever the precision. A refused input must leave the empty value, even where the object held a
 * date before, and one shared check spells out what empty means.
 */
#include "support/date_time.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing.h"

namespace {

// Cuts each UTF-16 unit down to a char, so only ASCII survives. That is enough for the dates
// written here; the row with a fullwidth digit uses it just for its trace label.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Joins the two halves into one count of 100-nanosecond units since 1601. The high half is widened
// before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t Units(const FILETIME& time) { return (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime; }

// The inverse of Units: the first cast keeps the low 32 bits, the shift brings down the high ones.
FILETIME FileTime(uint64_t units) {
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

// The result of the call is dropped on purpose: an empty value clears the text, so it shows up
// here as an empty string.
std::string Iso(const DateTime& value) {
  std::u16string text;
  value.ToIsoDate(text);
  return Narrow(text);
}

std::string Pdf(const DateTime& value) {
  std::string text;
  value.ToPdfDate(text);
  return text;
}

// Empty is not all zeros: the year is 0, but month and day are 1. The remaining fields are
// unsigned, so their sum is 0 only when each of them is 0.
void ExpectEmpty(const DateTime& value) {
  EXPECT_TRUE(value.empty());
  EXPECT_EQ(value.precision(), 0u);
  EXPECT_EQ(Units(value.file_time()), 0u);
  const SYSTEMTIME& t = value.time();
  EXPECT_EQ(t.wYear, 0);
  EXPECT_EQ(t.wMonth, 1);
  EXPECT_EQ(t.wDay, 1);
  EXPECT_EQ(t.wHour + t.wMinute + t.wSecond + t.wMilliseconds + t.wDayOfWeek, 0);
}

TEST(DateTime, EmptyValueWritesNothing) {
  const DateTime value;
  ExpectEmpty(value);
  // The stale contents show that the text writers clear their output on failure, whereas
  // ToSystemTime leaves the caller's structure as it was, year 77 included.
  std::string pdf = "stale";
  std::u16string iso = u"stale";
  SYSTEMTIME out{};
  out.wYear = 77;
  EXPECT_FALSE(value.ToPdfDate(pdf));
  EXPECT_FALSE(value.ToIsoDate(iso));
  EXPECT_FALSE(value.ToSystemTime(out));
  EXPECT_EQ(pdf, "");
  EXPECT_EQ(iso, u"");
  EXPECT_EQ(out.wYear, 77);
  ExpectEmpty(DateTime::Now(true));
}

// One input with its expected outcome. Refused rows carry precision 0 and two empty strings, so
// the same comparisons serve for both kinds.
struct ParseCase {
  const char16_t* text;
  uint32_t options;
  bool ok;
  // Counts the parts that were given: 1 year, 2 month, 3 day, 4 hour and minute, 5 second, 6
  // fraction of a second.
  uint32_t precision;
  const char* iso;  // UTC
  const char* pdf;
};

TEST(DateTime, ParseTable) {
  const uint32_t utc = DateTime::kAssumeUtc;
  // Offsets are subtracted to reach UTC, which can change the date: 00:30+01:00 on 1 January 2024
  // becomes 23:30 on 31 December 2023. Fractions are cut to three digits, not rounded, so
  // .999999999 stays in its second as .999. A time needs a zone unless kAssumeUtc is passed, and
  // text after a complete zone is ignored.
  const ParseCase cases[] = {
      {u" 2024-02-29T10:15Z ", 0, true, 4, "2024-02-29T10:15Z", "D:20240229101500Z"},
      {u"2023-02-29", 0, false, 0, "", ""},
      {u"1600-01-01", 0, false, 0, "", ""},
      {u"1601-01-01", 0, true, 3, "1601-01-01", "D:16010101000000Z"},
      {u"2024-05-06T10:15:30.25+02:00", 0, true, 6, "2024-05-06T08:15:30.250Z", "D:20240506081530Z"},
      {u"2024-05-06T23:30-01:30", 0, true, 4, "2024-05-07T01:00Z", "D:20240507010000Z"},
      {u"2024-05-06T10:15", 0, false, 0, "", ""},
      {u"2024-05-06T10:15", utc, true, 4, "2024-05-06T10:15Z", "D:20240506101500Z"},
      {u"2024-05-06 10:15Z", 0, false, 0, "", ""},
      {u"2024", 0, true, 1, "2024", "D:20240101000000Z"},
      {u"2024-07", 0, true, 2, "2024-07", "D:20240701000000Z"},
      {u"2024-07-31", 0, true, 3, "2024-07-31", "D:20240731000000Z"},
      {u"2024-05-06T10:15:30Z", 0, true, 5, "2024-05-06T10:15:30Z", "D:20240506101530Z"},
      {u"2024-05-06T10:15:30.5Z", 0, true, 6, "2024-05-06T10:15:30.500Z", "D:20240506101530Z"},
      {u"2024-05-06T10:15:30.1234567Z", 0, true, 6, "2024-05-06T10:15:30.123Z", "D:20240506101530Z"},
      {u"2024-05-06T10:15:30.999999999Z", 0, true, 6, "2024-05-06T10:15:30.999Z", "D:20240506101530Z"},
      {u"2024-05-06T10:15:30.000Z", 0, true, 6, "2024-05-06T10:15:30.000Z", "D:20240506101530Z"},
      {u"2024-05-06T10:15Zjunk", 0, true, 4, "2024-05-06T10:15Z", "D:20240506101500Z"},
      {u"2024-05-06T10:15+01:00junk", 0, true, 4, "2024-05-06T09:15Z", "D:20240506091500Z"},
      {u"2024-01-01T00:30+01:00", 0, true, 4, "2023-12-31T23:30Z", "D:20231231233000Z"},
      {u"9999-12-31T23:59:59Z", 0, true, 5, "9999-12-31T23:59:59Z", "D:99991231235959Z"},
      // wrong digit counts, ranges and separators
      {u"", 0, false, 0, "", ""},
      {u"    ", 0, false, 0, "", ""},
      {u"202", 0, false, 0, "", ""},
      {u"20245", 0, false, 0, "", ""},
      {u"2024-5-06", 0, false, 0, "", ""},
      {u"2024-00", 0, false, 0, "", ""},
      {u"2024-13", 0, false, 0, "", ""},
      {u"2024-04-31", 0, false, 0, "", ""},
      {u"2024-04-00", 0, false, 0, "", ""},
      {u"2024/04/01", 0, false, 0, "", ""},
      {u"2024-04-01T24:00Z", 0, false, 0, "", ""},
      {u"2024-04-01T23:60Z", 0, false, 0, "", ""},
      {u"2024-04-01T23:59:60Z", 0, false, 0, "", ""},
      {u"2024-04-01T1:00Z", 0, false, 0, "", ""},
      {u"2024-04-01T10:00:5Z", 0, false, 0, "", ""},
      {u"2024-04-01T10:00:00.Z", 0, false, 0, "", ""},
      {u"2024-04-01T10:00.5Z", 0, false, 0, "", ""},
      {u"2024-04-01T10:00+24:00", 0, false, 0, "", ""},
      {u"2024-04-01T10:00+01:60", 0, false, 0, "", ""},
      {u"2024-04-01T10:00+0100", 0, false, 0, "", ""},
      {u"2024-04-01T10:00+01", 0, false, 0, "", ""},
      {u"2024-04-01T10:00z", 0, false, 0, "", ""},
      {u"2024-04-01Z", 0, false, 0, "", ""},  // a date takes no zone
      {u"2024-04-01T", 0, false, 0, "", ""},
      {u"\uFF12024", 0, false, 0, "", ""},  // only ASCII digits count
      // the first moment cannot move further back
      {u"1601-01-01T00:00+00:01", 0, false, 0, "", ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    DateTime value;
    EXPECT_EQ(value.Parse(c.text, c.options), c.ok);
    EXPECT_EQ(value.precision(), c.precision);
    EXPECT_EQ(Iso(value), c.iso);
    EXPECT_EQ(Pdf(value), c.pdf);
    if (!c.ok) ExpectEmpty(value);
  }
}

// The value keeps the moment both as a file time and as calendar fields. Both must hold the
// converted UTC time: 10:15:30.25+02:00 gives hour 8 and 250 milliseconds.
TEST(DateTime, ParseFillsBothFieldsInUtc) {
  DateTime value;
  ASSERT_TRUE(value.Parse(u"2024-05-06T10:15:30.25+02:00"));
  EXPECT_EQ(Units(value.file_time()), 0x1da9f8d8f3262a0ull);
  SYSTEMTIME t{};
  ASSERT_TRUE(value.ToSystemTime(t));
  EXPECT_EQ(t.wYear, 2024);
  EXPECT_EQ(t.wMonth, 5);
  EXPECT_EQ(t.wDay, 6);
  EXPECT_EQ(t.wHour, 8);
  EXPECT_EQ(t.wMinute, 15);
  EXPECT_EQ(t.wSecond, 30);
  EXPECT_EQ(t.wMilliseconds, 250);

  // The same object is parsed into again, so nothing of the earlier date may remain. A bare year
  // stands for midnight on 1 January.
  ASSERT_TRUE(value.Parse(u"2024-05-06T23:30-01:30"));
  EXPECT_EQ(Units(value.file_time()), 0x1daa019e2c46800ull);
  ASSERT_TRUE(value.Parse(u"2024"));
  EXPECT_EQ(Units(value.file_time()), 0x1da3c457689c000ull);

  // A failed parse empties a value that held a date.
  EXPECT_FALSE(value.Parse(u"2024-02-30"));
  ExpectEmpty(value);
}

TEST(DateTime, ParseOfEveryPrefixStaysInsideTheText) {
  // Each cut ends the text where a digit or separator is expected.
  const std::u16string full = u"2024-05-06T10:15:30.25+02:00";
  for (size_t n = 0; n <= full.size(); ++n) {
    const std::u16string cut = full.substr(0, n);
    SCOPED_TRACE(Narrow(cut));
    // These cuts end after the year, the month or the day, each a complete date that needs no
    // zone.
    const bool dateOnly = n == 4 || n == 7 || n == 10;
    // Cuts after the minutes, the seconds and one or two fraction digits. Length 20 is missing
    // because it ends on the point with no digit after it; lengths 23 to 27 stop inside the
    // offset, which kAssumeUtc does not excuse.
    const bool timeWithoutZone = n == 16 || n == 19 || n == 21 || n == 22;
    DateTime value;
    EXPECT_EQ(value.Parse(cut), dateOnly || n == full.size());
    EXPECT_EQ(value.Parse(cut, DateTime::kAssumeUtc), dateOnly || timeWithoutZone || n == full.size());
  }
}

TEST(DateTime, NowPrecisionFollowsTheMilliseconds) {
  struct Case {
    WORD milliseconds;
    uint32_t precision;
    const char* iso;
  };
  const Case cases[] = {
      {0, DateTime::kSecond, "2026-03-14T15:09:26Z"},
      {535, DateTime::kMillisecond, "2026-03-14T15:09:26.535Z"},
      {7, DateTime::kMillisecond, "2026-03-14T15:09:26.007Z"},
  };
  for (const Case& c : cases) {
    // SYSTEMTIME puts the day of the week before the day of the month, so the 6 is Saturday and 14
    // is the date.
    SYSTEMTIME fixed{2026, 3, 6, 14, 15, 9, 26, c.milliseconds};
    ZqTestSetFixedTime(&fixed);
    const DateTime now = DateTime::Now();
    // The hook was given the address of a local, so it is handed null before that local goes out
    // of scope.
    ZqTestSetFixedTime(nullptr);
    EXPECT_EQ(now.precision(), c.precision);
    EXPECT_EQ(Iso(now), c.iso);
    EXPECT_EQ(Pdf(now), "D:20260314150926Z");
  }
  SYSTEMTIME fixed{2026, 3, 6, 14, 15, 9, 26, 535};
  ZqTestSetFixedTime(&fixed);
  const DateTime now = DateTime::Now();
  ZqTestSetFixedTime(nullptr);
  EXPECT_EQ(Units(now.file_time()), 0x1dcb3c48c6f7970ull);
}

TEST(DateTime, FromFileTime) {
  struct Case {
    uint64_t units;
    uint32_t precision;
    // A requested precision of 0 or 7 behaves like 6, and 6 itself drops to 5 when the
    // milliseconds are zero.
    uint32_t expected;
    const char* iso;
    uint64_t kept;  // the file time as held: whole milliseconds
  };
  // One millisecond is 10000 units, so 9999 extra units vanish while 10000 show as .001. Precision
  // 3 shortens only the ISO text; the held file time keeps its time of day. Zero units is a real
  // date in 1601, told apart from the empty value by its precision.
  const Case cases[] = {
      {0x1da9f8d8f3262a0ull, 6, 6, "2024-05-06T08:15:30.250Z", 0x1da9f8d8f3262a0ull},
      {0x1da9f8d8f3262a0ull, 0, 6, "2024-05-06T08:15:30.250Z", 0x1da9f8d8f3262a0ull},
      {0x1da9f8d8f3262a0ull, 7, 6, "2024-05-06T08:15:30.250Z", 0x1da9f8d8f3262a0ull},
      {0x1da9f8d8f3262a0ull, 3, 3, "2024-05-06", 0x1da9f8d8f3262a0ull},
      {0x1daa019e2c46800ull, 6, 5, "2024-05-07T01:00:00Z", 0x1daa019e2c46800ull},
      {0x1daa019e2c46800ull + 9999, 6, 5, "2024-05-07T01:00:00Z", 0x1daa019e2c46800ull},
      {0x1daa019e2c46800ull + 10000, 0, 6, "2024-05-07T01:00:00.001Z", 0x1daa019e2c46800ull + 10000},
      {0, 6, 5, "1601-01-01T00:00:00Z", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iso);
    DateTime value;
    EXPECT_TRUE(value.FromFileTime(FileTime(c.units), c.precision));
    EXPECT_EQ(value.precision(), c.expected);
    EXPECT_EQ(Iso(value), c.iso);
    EXPECT_EQ(Units(value.file_time()), c.kept);
  }
}

// The top bit puts the count outside the range that Windows converts. The value holds a date
// first, so the test also shows that a failure clears it.
TEST(DateTime, FromFileTimeOutOfRangeLeavesTheEmptyValue) {
  DateTime value;
  ASSERT_TRUE(value.Parse(u"2024"));
  EXPECT_FALSE(value.FromFileTime(FileTime(0x8000000000000000ull), 6));
  ExpectEmpty(value);
}

TEST(DaysInMonth, Table) {
  struct Case {
    uint32_t month;
    uint32_t year;
    uint32_t days;
  };
  // Covers the century rule: 1900 and 2100 have 28 days in February, 2000 has 29. Year 0 counts as
  // a common year, and a month outside 1 to 12 gives 0 days, not an error.
  const Case cases[] = {
      {2, 1900, 28}, {2, 2000, 29}, {2, 2024, 29}, {2, 2023, 28}, {2, 2100, 28}, {2, 0, 28},
      {1, 2023, 31}, {3, 2023, 31}, {4, 2023, 30}, {5, 2023, 31}, {6, 2023, 30}, {7, 2023, 31},
      {8, 2023, 31}, {9, 2023, 30}, {10, 2023, 31}, {11, 2023, 30}, {12, 2023, 31},
      {0, 2000, 0},  {13, 2000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
}

TEST(TrimSpaces, OnlyBlanksAtEitherEnd) {
  struct Case {
    std::u16string in;
    std::u16string out;
  };
  const Case cases[] = {
      {u"", u""},
      {u"   ", u""},
      {u"a", u"a"},
      {u"  a b  ", u"a b"},
      {u"\ta\t", u"\ta\t"},  // only U+0020 is trimmed
      {u" \u00A0x ", u"\u00A0x"},
  };
  for (const Case& c : cases) {
    std::u16string text = c.in;
    // The text is trimmed in place and its new length returned: two blanks, "a b" and two more
    // blanks give 3, as the inner blank stays.
    EXPECT_EQ(TrimSpaces(text), c.out.size());
    EXPECT_EQ(text, c.out);
  }
}

}  // namespace
