// Date arithmetic shared by the date dialog and the units that compute
// periods: years and months of dates, month lengths, the program's own week
// numbering and moving dates held as text.
//
// Week numbering (not ISO 8601): week 1 of a year begins on the first Monday
// of January; the days before it belong to the last week of the year before;
// a year has 53 weeks when it has 53 Mondays, else 52.
#pragma once

#include <QString>

int DateYear(double date);
int DateMonth(double date);
bool IsLeapYear(int year);
// The month's length, February 29 days in leap years; 0 for a month outside
// 1 to 12.
int DaysInYearMonth(int year, int month);
int DaysInMonthOfDate(double date);

int WeeksInYear(int year);
// The week of a date taken to the nearest whole day.
int WeekOfDate(double date);
// The same week numbering under the name the register's callers use.
inline int IsoWeekOfYear(double date) { return WeekOfDate(date); }
// The Monday that begins the week.
double DateOfYearWeek(int year, int week);

// The date (0: today) plus whole months, as a short date text. A day that
// does not exist in the new month becomes the month's last day. A negative
// count counts as 0; empty when the result lies beyond the year 9999.
QString AddMonthsToDateText(int months, double date);
// The date (0: today) plus days, as a short date text. A negative count
// counts as 0; empty when the result lies beyond the year 9999.
QString AddDaysToDateText(int days, double date);
// A date and time read by the locale date-time reader, moved by whole days
// (negative moves back) and written as the locale's date-and-time text (the
// "c" picture). Throws ConversionError for a text that cannot be read or a
// result outside the years 1 to 9999.
QString AddDaysToDateTimeText(const QString &text, int days);
