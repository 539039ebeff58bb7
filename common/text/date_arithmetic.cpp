/*
 * Computes month lengths, week numbers and moved dates on the program's date-time values. The week
 * functions all count from the first Monday of January, so they must agree on
 * FirstMondayOfJanuary(). The functions that move dates leave encoding, decoding and the range of
 * years to date_time_value and return text in the locale's format.
 */
#include "common/text/date_arithmetic.h"

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "common/text/rounding.h"

namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Day of January on which the year's first Monday falls.
int FirstMondayOfJanuary(int year) {
  const int weekday = QDate(year, 1, 1).dayOfWeek() % 7 + 1;  // Sunday 1 .. Saturday 7
  // When January 1 is a Wednesday (4), 10 - 4 = 6 and January 6 is the Monday. A Monday (2) gives
  // 8, which the next line brings back to 1.
  const int d = 10 - weekday;
  return d > 7 ? d - 7 : d;
}

double DateOfFirstMonday(int year) {
  double value = 0;
  TryEncodeDateTimeParts(year, 1, FirstMondayOfJanuary(year), 0, 0, 0, 0, value);
  return value;
}

// The value as a continuous count of days, also for dates before 1899-12-30
// (where the fraction counts backwards in the stored form).
double ContinuousDays(double value) {
  // The stored -1.25 is day -1 at 06:00 and becomes -0.75, so differences across day 0 come out
  // right.
  const double whole = std::trunc(value);
  return whole + std::fabs(value - whole);
}

QString ShortDateText(double date) {
  return FormatDatePicture(CurrentLocaleFormats().shortDateFormat, date);
}

}  // namespace

int DateYear(double date) { return YearOfDate(date); }

int DateMonth(double date) {
  DateTimeParts p;
  // Month 0 marks a value that cannot be decoded; DaysInYearMonth() then answers 0 too.
  return TryDecodeDateTimeParts(date, p) ? p.month : 0;
}

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInYearMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kMonthLengths[month - 1];
}

int DaysInMonthOfDate(double date) { return DaysInYearMonth(DateYear(date), DateMonth(date)); }

int WeeksInYear(int year) {
  const int daysInYear = IsLeapYear(year) ? 366 : 365;
  // A 53rd Monday fits only if the first falls on January 1, or on January 2 in a leap year: 366 -
  // 364 - 2 + 1 = 1.
  return daysInYear - 364 - FirstMondayOfJanuary(year) + 1 > 0 ? 53 : 52;
}

int WeekOfDate(double date) {
  const int year = DateYear(date);
  // Whole days since the first Monday: 10 gives 10 / 7 + 1 = week 2. A negative count lies before
  // week 1 and belongs to the last week of the year before.
  const qint64 n = RoundHalfEven(ContinuousDays(date) - ContinuousDays(DateOfFirstMonday(year)));
  if (n < 0) return WeeksInYear(year - 1);
  return static_cast<int>(n / 7 + 1);
}

double DateOfYearWeek(int year, int week) {
  double result = 0;
  // Widened before multiplying so that a very large week number cannot overflow int; a result out
  // of range gives 0.
  if (!TryAddDaysToDateTime(DateOfFirstMonday(year), 7 * (static_cast<qint64>(week) - 1), result))
    return 0;
  return result;
}

QString AddMonthsToDateText(int months, double date) {
  if (date == 0) date = Today();
  DateTimeParts p;
  if (!TryDecodeDateTimeParts(date, p)) return QString();
  // Months are counted from 0 so that division carries the year: November plus 3 is 10 + 3 = 13,
  // one year on and month 13 % 12 + 1 = 2.
  const qint64 monthIndex = static_cast<qint64>(p.month) - 1 + std::max(months, 0);
  const qint64 year = p.year + monthIndex / 12;
  if (year > 9999) return QString();
  const int month = static_cast<int>(monthIndex % 12) + 1;
  // January 31 plus one month becomes February 28, or 29 in a leap year.
  const int day = std::min(p.day, DaysInYearMonth(static_cast<int>(year), month));
  double result = 0;
  if (!TryEncodeDateTimeParts(static_cast<int>(year), month, day, 0, 0, 0, 0, result))
    return QString();
  return ShortDateText(result);
}

QString AddDaysToDateText(int days, double date) {
  if (date == 0) date = Today();
  double result = 0;
  if (!TryAddDaysToDateTime(DateOfDateTime(date), std::max(days, 0), result)) return QString();
  return ShortDateText(result);
}

QString AddDaysToDateTimeText(const QString &text, int days) {
  double value = 0;
  double result = 0;
  // Days are not held at 0 here as in AddDaysToDateText(), so a negative count moves back.
  if (!TryReadLocaleDateTime(text, value) || !TryAddDaysToDateTime(value, days, result))
    throw ConversionError(
        QStringLiteral("\"%1\" är inte ett giltigt datum och klockslag.").arg(text));
  return FormatDatePicture(QStringLiteral("c"), result);
}
