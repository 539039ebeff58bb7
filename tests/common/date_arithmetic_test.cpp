/*
 * Checks calendar arithmetic on dates held as doubles: month lengths, a week numbering that starts
 * at the year's first Monday, and functions that add months or days and return text. The tests
 * walk tables of inputs and expected results. The adding functions depend on the current locale
 * formats, and on the clock where 0 means today, so their tests set both first and override the
 * formats later in the same scope. A result past year 9999 is an empty text from the functions
 * that take a double and a ConversionError from the one that takes text.
 */
#include <gtest/gtest.h>

#include "common/text/date_arithmetic.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "tests/common/dates_locales.h"
#include "tests/support/test_support.h"

TEST(dates, MonthsAndYears) {
  struct Case { int year; int month; int days; };
  // A month outside 1 to 12 has 0 days and is no error. 1900 and 2000 cover the century rule:
  // divisible by 100 is a leap year only when divisible by 400.
  const Case cases[] = {{2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},
                        {2023, 4, 30}, {2023, 12, 31}, {2023, 13, 0}, {2023, 0, 0}};
  for (const Case &c : cases) EXPECT_EQ(DaysInYearMonth(c.year, c.month), c.days) << c.year << '-' << c.month;
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(2100));
  EXPECT_EQ(DateYear(Dt(2024, 2, 10, 23, 0)), 2024);
  EXPECT_EQ(DateMonth(Dt(2024, 2, 10, 23, 0)), 2);
  EXPECT_EQ(DaysInMonthOfDate(Dt(2024, 2, 10)), 29);
  // -1.25 is 1899-12-29 06:00: one day back from day 0, 1899-12-30, then a quarter of a day
  // forward.
  EXPECT_EQ(DateMonth(-1.25), 12);
}

TEST(dates, WeeksInYear) {
  struct Case { int year; int weeks; };
  // 2018 and 2024 begin on a Monday; a leap year beginning on Sunday also
  // has 53 Mondays (2012).
  const Case cases[] = {{2018, 53}, {2015, 52}, {2016, 52}, {2020, 52},
                        {2024, 53}, {2012, 53}, {2023, 52}, {2017, 52}};
  for (const Case &c : cases) EXPECT_EQ(WeeksInYear(c.year), c.weeks) << c.year;
}

TEST(dates, WeekOfDate) {
  struct Case { double date; int week; };
  // Week 1 starts on the first Monday. For 2024-05-17 that is 1 January, 137 days earlier; 137 / 7
  // gives 19 whole weeks, so the date lies in week 20.
  const Case cases[] = {
      {Dt(2018, 12, 31), 53},
      {Dt(2016, 1, 1), 52},          // before the first Monday: last week of 2015
      {Dt(2016, 1, 3), 52},
      {Dt(2016, 1, 4), 1},
      {Dt(2016, 1, 10), 1},
      {Dt(2016, 1, 11), 2},
      {Dt(2015, 12, 31), 52},
      {Dt(2024, 5, 17), 20},
      {Dt(2019, 1, 1), 53},          // the days before 2019's first Monday are 2018's week 53
      {Dt(2016, 1, 3, 11, 59), 52},  // the count is taken to the nearest whole day ...
      {Dt(2016, 1, 3, 12, 0), 1},    // ... halves to the even one (-0.5 -> 0)
  };
  for (const Case &c : cases) EXPECT_EQ(WeekOfDate(c.date), c.week) << DateToIsoStr(c.date).toStdString();
  EXPECT_EQ(IsoWeekOfYear(Dt(2016, 1, 4)), 1);
}

TEST(dates, WeekDateOfYearWeek) {
  struct Case { int year; int week; const char *monday; };
  const Case cases[] = {{2016, 1, "2016-01-04"}, {2015, 52, "2015-12-28"}, {2018, 1, "2018-01-01"},
                        {2018, 53, "2018-12-31"}, {2024, 20, "2024-05-13"}};
  for (const Case &c : cases) {
    const double monday = DateOfYearWeek(c.year, c.week);
    EXPECT_EQ(DateToIsoStr(monday), QString::fromUtf8(c.monday)) << c.year << " week " << c.week;
    // The way back: the Monday built from a year and week must number as that same week, also for
    // a week 53.
    EXPECT_EQ(WeekOfDate(monday), c.week) << c.year << " week " << c.week;
  }
}

TEST(dates, AddMonthsToDateText) {
  SwedishAtFixedNow fixed;
  struct Case { int months; double date; const char *expected; };
  // A day the target month lacks is cut to its last day and never carried into the month after. 25
  // months from December 2023 are two years and one month, so January 2026. The largest int must
  // end in an empty text, not in a wrapped date.
  const Case cases[] = {
      {1, Dt(2023, 1, 31), "2023-02-28"},   // the month's last day
      {1, Dt(2023, 3, 31), "2023-04-30"},
      {1, Dt(2024, 1, 31), "2024-02-29"},
      {1, Dt(2023, 1, 29), "2023-02-28"},
      {12, Dt(2024, 2, 29), "2025-02-28"},
      {11, Dt(2023, 2, 10), "2024-01-10"},
      {25, Dt(2023, 12, 15, 18, 0), "2026-01-15"},
      {0, Dt(2023, 12, 15), "2023-12-15"},
      {-3, Dt(2023, 12, 15), "2023-12-15"},  // a negative count counts as 0
      {2, 0, "2024-07-17"},                  // 0 is today
      {1, Dt(9999, 12, 1), ""},
      {2147483647, Dt(2024, 1, 1), ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AddMonthsToDateText(c.months, c.date), QString::fromUtf8(c.expected)) << c.months << " months";
}

TEST(dates, AddDaysToDateText) {
  SwedishAtFixedNow fixed;
  struct Case { int days; double date; const char *expected; };
  // One day after -1.25 is day 0, 1899-12-30; a 0 that comes out of the sum is a real date, unlike
  // a 0 passed in.
  const Case cases[] = {
      {3, Dt(2023, 12, 30), "2024-01-02"},
      {1, Dt(2024, 2, 28, 23, 0), "2024-02-29"},
      {366, Dt(2024, 1, 1), "2025-01-01"},
      {0, 0, "2024-05-17"},  // 0 is today
      {-5, Dt(2024, 1, 1), "2024-01-01"},
      {1, -1.25, "1899-12-30"},
      {1, Dt(9999, 12, 31), ""},
      {2147483647, Dt(2024, 1, 1), ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(AddDaysToDateText(c.days, c.date), QString::fromUtf8(c.expected)) << c.days << " days";

  // The text is the locale's short date.
  ScopedLocaleFormats english(EnglishDateFormats());
  EXPECT_EQ(AddDaysToDateText(3, Dt(2023, 12, 30)), QStringLiteral("01/02/2024"));
}

TEST(dates, AddDaysToDateTimeText) {
  SwedishAtFixedNow fixed;
  struct Case { const char *text; int days; const char *expected; };
  // The time is written only when it is not midnight, and then with seconds. Negative counts do
  // move the date here, unlike in the two functions above. 1900-01-01 06:00 is 2.25; three days
  // less is -1.25, not -0.75, because the time part stays positive.
  const Case cases[] = {
      {"2024-03-01 08:30", -1, "2024-02-29 08:30:00"},
      {"2024-12-31 23:59:59", 1, "2025-01-01 23:59:59"},
      {"2024-05-17", 30, "2024-06-16"},
      {"2024-05-17 00:00", 0, "2024-05-17"},
      {"1900-01-01 06:00", -3, "1899-12-29 06:00:00"},  // across day 0 the time stays
  };
  for (const Case &c : cases)
    EXPECT_EQ(AddDaysToDateTimeText(QString::fromUtf8(c.text), c.days), QString::fromUtf8(c.expected))
        << c.text;

  // A try block instead of EXPECT_THROW, so that the message can be compared; ADD_FAILURE catches
  // a call that returns normally.
  try {
    AddDaysToDateTimeText(QStringLiteral("abc"), 1);
    ADD_FAILURE() << "no error for abc";
  } catch (const ConversionError &e) {
    EXPECT_EQ(e.message(), QStringLiteral("\"abc\" är inte ett giltigt datum och klockslag."));
  }
  for (const char *bad : {"", "2024-13-01 08:30", "17/05/2024 08:30"})
    EXPECT_THROW(AddDaysToDateTimeText(QString::fromUtf8(bad), 1), ConversionError) << bad;
  // The text itself is readable; the day after it is what no longer fits.
  EXPECT_THROW(AddDaysToDateTimeText(QStringLiteral("9999-12-31 08:00"), 1), ConversionError);

  // From here on the same function both reads and writes in the English formats.
  ScopedLocaleFormats english(EnglishDateFormats());
  EXPECT_EQ(AddDaysToDateTimeText(QStringLiteral("12/31/2024 8.30 PM"), 1),
            QStringLiteral("01/01/2025 8.30.00 PM"));
}
