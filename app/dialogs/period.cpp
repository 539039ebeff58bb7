/*
 * Translates between a from/to pair of date texts and the pages of a period picker, with no user
 * interface of its own. OpenPeriod fills the fields from today, then tests which page the pair
 * fits and overwrites that page's field; ReadPeriod goes the other way for a single page.
 * OpenPeriod compares the dates partly as text, so the pair has to be in the form
 * NormalizePeriodDate gives. Where dates are numbers, 0 stands for no date.
 */
#include "app/dialogs/period.h"

#include "common/text/date_arithmetic.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/text_helpers.h"

namespace {

QString TwoDigits(int number) { return QString::number(number).rightJustified(2, QLatin1Char('0')); }
QString FourDigits(int number) { return QString::number(number).rightJustified(4, QLatin1Char('0')); }

// A stored date, else a typed one; 0 when neither reads.
double ReadDate(const QString &text) {
  const double iso = StrToDateTimeIso(text);
  return DateOfDateTime(iso != 0 ? iso : StrToDateLoose(TrimBlanks(text)));
}

// "<a>-<b>" as two whole numbers.
bool ReadNumberPair(const QString &text, int &first, int &second) {
  const QStringList parts = TrimBlanks(text).split(QLatin1Char('-'));
  // Digits only shuts out signs and inner blanks, and two parts shuts out "2024-1-5"; toInt still
  // fails on a number too large.
  if (parts.size() != 2 || !IsDigitsOnly(parts[0]) || !IsDigitsOnly(parts[1])) return false;
  bool okFirst = false, okSecond = false;
  first = parts[0].toInt(&okFirst);
  second = parts[1].toInt(&okSecond);
  return okFirst && okSecond;
}

bool IsYear(int year) { return year >= 1 && year <= 9999; }

// The year whose week numbering holds the date.
int WeekYearOf(double date) {
  const int year = DateYear(date);
  // The first days of January can come before week 1 starts; they count to the year before.
  return date < DateOfYearWeek(year, 1) ? year - 1 : year;
}

}  // namespace

QString NormalizePeriodDate(const QString &text) {
  return text.isEmpty() ? text : DateToIsoStr(ReadDate(text));
}

PeriodOpening OpenPeriod(const QString &from, const QString &to, double today) {
  PeriodOpening opening;
  PeriodFields &f = opening.fields;
  f.from = from;
  f.to = to;
  f.year = QString::number(DateYear(today));
  f.month = DateToIsoStr(today).left(7);
  f.week = QString::number(WeekYearOf(today)) + QLatin1Char('-') + QString::number(WeekOfDate(today));
  f.day = DateToIsoStr(today);

  // Tested before equality, as two empty texts are equal too and would open the day page.
  if (from.isEmpty() && to.isEmpty()) {
    opening.page = PeriodPage::Year;
    return opening;
  }
  if (from == to) {
    opening.page = PeriodPage::Day;
    f.day = from;
    return opening;
  }
  const bool sameYear = from.left(4) == to.left(4);
  if (sameYear && from.endsWith(QLatin1String("-01-01")) && to.endsWith(QLatin1String("-12-31"))) {
    opening.page = PeriodPage::Year;
    f.year = from.left(4);
    return opening;
  }
  const double fromDate = ReadDate(from);
  const double toDate = ReadDate(to);
  // 2024-02-01 to 2024-02-29 fits, as that February has 29 days. A month's length has two digits,
  // so it needs no padding.
  if (from.left(7) == to.left(7) && from.endsWith(QLatin1String("-01")) &&
      to.endsWith(QLatin1Char('-') + QString::number(DaysInMonthOfDate(toDate)))) {
    opening.page = PeriodPage::Month;
    f.month = from.left(7);
    return opening;
  }
  if (fromDate != 0 && toDate - fromDate == 7) {
    const int week = WeekOfDate(fromDate);
    // Turning the week number back into a date must give from again; a 7-day span that starts on
    // another weekday stays an interval.
    if (DateOfYearWeek(DateYear(fromDate), week) == fromDate) {
      const int year = (!sameYear && week == 1) ? DateYear(toDate) : DateYear(fromDate);
      opening.page = PeriodPage::Week;
      f.week = QString::number(year) + QLatin1Char('-') + TwoDigits(week);
      return opening;
    }
  }
  opening.page = PeriodPage::Interval;
  return opening;
}

// from and to are written only once the page has been read, so a false result leaves them alone.
bool ReadPeriod(PeriodPage page, const PeriodFields &fields, QString &from, QString &to) {
  switch (page) {
    case PeriodPage::Interval:
      from = fields.from;
      to = fields.to;
      return true;
    case PeriodPage::Year: {
      const QString text = TrimBlanks(fields.year);
      // Unreadable text becomes 0 and fails IsYear, as does a number too large for toInt. "24" is
      // taken as the year 24 and gives "0024-01-01".
      const int year = IsDigitsOnly(text) ? text.toInt() : 0;
      if (!IsYear(year)) return false;
      from = FourDigits(year) + QStringLiteral("-01-01");
      to = FourDigits(year) + QStringLiteral("-12-31");
      return true;
    }
    case PeriodPage::Month: {
      int year = 0, month = 0;
      if (!ReadNumberPair(fields.month, year, month) || !IsYear(year) || month < 1 || month > 12)
        return false;
      const QString yearMonth = FourDigits(year) + QLatin1Char('-') + TwoDigits(month);
      from = yearMonth + QStringLiteral("-01");
      to = yearMonth + QLatin1Char('-') + TwoDigits(DaysInYearMonth(year, month));
      return true;
    }
    case PeriodPage::Week: {
      int year = 0, week = 0;
      if (!ReadNumberPair(fields.week, year, week) || !IsYear(year) || week < 1 ||
          week > WeeksInYear(year))
        return false;
      const double monday = DateOfYearWeek(year, week);
      double end = 0;
      // A Monday 2024-03-04 gives the end 2024-03-11; an end that cannot be computed or written as
      // a date is refused.
      if (monday == 0 || !TryAddDaysToDateTime(monday, 7, end) || DateToIsoStr(end).isEmpty())
        return false;
      from = DateToIsoStr(monday);
      to = DateToIsoStr(end);
      return true;
    }
    case PeriodPage::Day: {
      const double day = ReadDate(fields.day);
      if (day == 0) return false;
      from = to = DateToIsoStr(day);
      return true;
    }
  }
  return false;
}
