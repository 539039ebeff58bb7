// The program's date-time value: a double holding whole days since
// 1899-12-30 plus the time as the fraction of the day; 0 stands for "no date".
// For a value below 0 the whole part is the day and the fraction is always a
// positive time of day: -1.25 is 1899-12-29 06:00. Only the years 1 to 9999
// exist.
//
// Also the program's one clock: Now() and Today() read it, and tests replace
// it with ScopedClock so that "today" is a fixed day.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

struct DateTimeParts {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// True when the parts form a valid date (years 1 to 9999) and time of day
// (hour 0-23, minute and second 0-59, millisecond 0-999); value is then the
// date plus the time.
bool TryEncodeDateTimeParts(int year, int month, int day, int hour, int minute, int second,
                            int millisecond, double &value);
// The parts of a value, the time rounded to whole milliseconds. False for a
// value outside the years 1 to 9999 (or not a number).
bool TryDecodeDateTimeParts(double value, DateTimeParts &parts);

// The whole days of a value, as a date value without time.
double DateOfDateTime(double value);
// The value moved by whole days, keeping its time of day. False when the
// value or the result lies outside the years 1 to 9999.
bool TryAddDaysToDateTime(double value, qint64 days, double &result);

// The wall-clock date and time of a value as a local-time QDateTime (0 is
// 1899-12-30 00:00; callers that treat 0 as "no date" test for it first). An
// invalid QDateTime for a value outside the years 1 to 9999.
QDateTime DateTimeToQDateTime(double value);
// The value of a QDateTime's own date and time of day, rounded to whole
// milliseconds; 0 for an invalid QDateTime or one outside the years 1 to 9999.
double QDateTimeToDateTime(const QDateTime &dateTime);

// The current moment and today's date (no time) from the program's clock.
double Now();
double Today();

// Replaces the clock; an empty function restores the system clock.
void SetClock(std::function<double()> clock);

// A clock fixed at one moment for the lifetime of the object; the clock in
// force before is restored afterwards.
class ScopedClock {
 public:
  explicit ScopedClock(double fixedNow);
  ~ScopedClock();
  ScopedClock(const ScopedClock &) = delete;
  ScopedClock &operator=(const ScopedClock &) = delete;

 private:
  std::function<double()> saved_;
};
