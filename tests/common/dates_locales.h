// Locale formats and dates shared by the date and value-format tests.
#pragma once

#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"

#include <gtest/gtest.h>

// A locale that differs from the Swedish default in every date field.
inline LocaleFormats EnglishDateFormats() {
  LocaleFormats lf = LocaleFormats::Swedish();
  lf.dateSeparator = QLatin1Char('/');
  lf.timeSeparator = QLatin1Char('.');
  lf.shortDateFormat = QStringLiteral("mm/dd/yyyy");
  lf.longDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  lf.shortTimeFormat = QStringLiteral("h:nn ampm");
  lf.longTimeFormat = QStringLiteral("h:nn:ss ampm");
  lf.timeAmString = QStringLiteral("AM");
  lf.timePmString = QStringLiteral("PM");
  lf.shortMonthNames = QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  lf.longMonthNames = QStringList{"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  lf.shortDayNames = QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  lf.longDayNames =
      QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return lf;
}

// A date-time value from its parts; fails the test for parts that are no date.
inline double Dt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                 int ms = 0) {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(year, month, day, hour, minute, second, ms, value))
      << year << '-' << month << '-' << day;
  return value;
}

// 2024-05-17 08:30:05.123, a Friday: the moment the tests' clock stands at.
inline double FixedNow() { return Dt(2024, 5, 17, 8, 30, 5, 123); }

// Swedish formats and the fixed clock for one test.
class SwedishAtFixedNow {
 public:
  SwedishAtFixedNow() : formats_(LocaleFormats::Swedish()), clock_(FixedNow()) {}

 private:
  ScopedLocaleFormats formats_;
  ScopedClock clock_;
};
