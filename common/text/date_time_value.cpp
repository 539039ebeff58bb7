/*
 * Converts between the double date-time value, calendar parts and QDateTime, and holds the
 * program's clock. Split() and Compose() are the two ends of the conversion: decoding and moving
 * by days go through Split(), encoding and moving through Compose(), so the rule for values below
 * 0 stays in this pair. Now() asks the replaceable clock first and the system only when none is
 * set, and Today() follows it.
 */
#include "common/text/date_time_value.h"

#include "common/text/rounding.h"

#include <cmath>

namespace {

constexpr qint64 kMsPerDay = 86400000;
// QDate::toJulianDay() of 1899-12-30, day 0 of the value.
constexpr qint64 kJulianDayOfZero = 2415019;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr qint64 kFirstDay = -693593;
constexpr qint64 kLastDay = 2958465;

// Builds a value from a day number and the milliseconds of its day.
double Compose(qint64 day, qint64 msOfDay) {
  const double time = static_cast<double>(msOfDay) / static_cast<double>(kMsPerDay);
  // Below 0 the time is subtracted, as the fraction is stored away from zero: day -1 at 06:00 is
  // -1 - 0.25 = -1.25.
  return day >= 0 ? static_cast<double>(day) + time : static_cast<double>(day) - time;
}

// Takes a value apart into its day number and the milliseconds of its day.
bool Split(double value, qint64 &day, qint64 &msOfDay) {
  if (!std::isfinite(value)) return false;
  // The bounds are one day wider than the range because the first and last day also carry a
  // fraction. The test comes before the cast, which is undefined for a double too large for
  // qint64.
  if (value <= static_cast<double>(kFirstDay - 1) || value >= static_cast<double>(kLastDay + 1))
    return false;
  const double whole = std::trunc(value);
  day = static_cast<qint64>(whole);
  msOfDay = RoundHalfEven(std::fabs(value - whole) * static_cast<double>(kMsPerDay));
  // A time within half a millisecond of midnight rounds to 86400000, which is no valid time of
  // day, so it becomes 0 on the next day.
  if (msOfDay >= kMsPerDay) {  // rounded up to the next midnight
    msOfDay -= kMsPerDay;
    ++day;
  }
  // Checked again because the rounding may have moved the last day past the end.
  return day >= kFirstDay && day <= kLastDay;
}

std::function<double()> &Clock() {
  // A static inside the function is built at first use, so the clock also works when called during
  // the start-up of other static objects.
  static std::function<double()> clock;
  return clock;
}

}  // namespace

bool TryEncodeDateTimeParts(int year, int month, int day, int hour, int minute, int second,
                            int millisecond, double &value) {
  // QDate accepts years outside this range, so its own validity test would not be enough.
  if (year < 1 || year > 9999) return false;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999)
    return false;
  const QDate date(year, month, day);
  if (!date.isValid()) return false;
  const qint64 ms = ((static_cast<qint64>(hour) * 60 + minute) * 60 + second) * 1000 + millisecond;
  value = Compose(date.toJulianDay() - kJulianDayOfZero, ms);
  return true;
}

bool TryDecodeDateTimeParts(double value, DateTimeParts &parts) {
  qint64 day = 0;
  qint64 ms = 0;
  if (!Split(value, day, ms)) return false;
  const QDate date = QDate::fromJulianDay(day + kJulianDayOfZero);
  parts.year = date.year();
  parts.month = date.month();
  parts.day = date.day();
  // For example 3723004 ms gives 1 hour, 2 minutes, 3 seconds and 4 milliseconds.
  parts.hour = static_cast<int>(ms / 3600000);
  parts.minute = static_cast<int>(ms / 60000 % 60);
  parts.second = static_cast<int>(ms / 1000 % 60);
  parts.millisecond = static_cast<int>(ms % 1000);
  return true;
}

// Cutting towards zero is right below 0 as well: -1.25 gives day -1, where rounding down would
// give -2.
double DateOfDateTime(double value) { return std::trunc(value); }

bool TryAddDaysToDateTime(double value, qint64 days, double &result) {
  qint64 day = 0;
  qint64 ms = 0;
  if (!Split(value, day, ms)) return false;
  // No move within the range is longer than this, and the test keeps the addition below from
  // overflowing.
  if (days < kFirstDay - kLastDay || days > kLastDay - kFirstDay) return false;
  day += days;
  if (day < kFirstDay || day > kLastDay) return false;
  // Rebuilt from day and time because plain addition fails across day 0: -1.25 plus 2 would give
  // 0.75 (18:00) instead of 1.25 (06:00).
  result = Compose(day, ms);
  return true;
}

QDateTime DateTimeToQDateTime(double value) {
  DateTimeParts p;
  if (!TryDecodeDateTimeParts(value, p)) return QDateTime();
  return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}

double QDateTimeToDateTime(const QDateTime &dateTime) {
  if (!dateTime.isValid()) return 0;
  const QDate date = dateTime.date();
  const QTime time = dateTime.time();
  double value = 0;
  if (!TryEncodeDateTimeParts(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                              time.second(), time.msec(), value))
    return 0;
  return value;
}

double Now() {
  const std::function<double()> &clock = Clock();
  if (clock) return clock();
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

double Today() { return DateOfDateTime(Now()); }

void SetClock(std::function<double()> clock) { Clock() = std::move(clock); }

// Saves the clock in force, which may itself be a fixed one, so nested objects restore each other
// in turn.
ScopedClock::ScopedClock(double fixedNow) : saved_(Clock()) {
  Clock() = [fixedNow] { return fixedNow; };
}

ScopedClock::~ScopedClock() { Clock() = saved_; }
