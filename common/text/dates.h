// Dates as text: the stored ISO texts ("yyyy-mm-dd", "yyyy-mm-dd hh:nn",
// "yyyy-mm-dd hh:nn:ss"), date pictures for writing and reading, and the
// tests of a typed date. Values are the day counts of date_time_value.h; the
// locale conventions come from CurrentLocaleFormats().
//
// Nothing here throws: a text that cannot be read gives 0 or false.
#pragma once

#include <QString>

// "yyyy-mm-dd" of the value's day (empty outside the years 1 to 9999).
QString DateToIsoStr(double date);
// "yyyy-mm-dd hh:nn:ss", the time stamp of logs and records.
QString DateTimeToIsoSecond(double value);
// The ISO date, a blank and the time in the locale's short time format.
QString DateTimeToIsoShortTime(double value);
// "hh:nn" of the clock's current time.
QString TimeNowHhNn();
// "yyyymmdd.hhnnss,zzz" of the clock's current moment.
QString TimeStampText();

// Writes a value by a date picture. Specifiers, without regard to case, the
// longest at each place: c (short date, a blank and long time, the time left
// out at midnight; also the empty picture), d dd ddd dddd ddddd dddddd, m mm
// (minutes directly after an hour) mmm mmmm, yy yyyy, h hh (12-hour when an
// AM/PM specifier follows), n nn, s ss, z zzz, t tt, am/pm a/p ampm, "/" (date
// separator) and ":" (time separator). Text in double or single quotes is
// copied without its quotes; anything else is copied. Empty for a value
// outside the years 1 to 9999.
QString FormatDatePicture(const QString &picture, double value);

// Reads a stored ISO text (trimmed of blanks) at its fixed positions, handing
// a text whose numbers cannot be taken to the locale readers; 0 when not
// readable.
double StrToDateTimeIso(const QString &text);
// Reads a text by a picture of the tokens DD DDD DDDD MM MMM MMMM YY YYY YYYY
// HH NN SS ZZ ZZZ AP AM AMP AMPM (any case); any other picture character
// stands for one character of the text. 0 when the parts do not form a valid
// date and time; a picture without date tokens reads the date 0001-01-01.
double ParseDateByPicture(const QString &picture, const QString &text);
// ParseDateByPicture for a non-empty picture, else StrToDateTimeIso.
double StrToDateTimeByPicture(const QString &text, const QString &picture);
bool IsValidDateByPicture(const QString &text, const QString &picture);

int YearOfDate(double value);

// Every "-" and "/" replaced by the locale's date separator.
QString NormalizeDateSeparators(const QString &text);
// Every "." and "/" replaced by "-".
QString DateSeparatorsToDashes(const QString &text);

// The locale readers: three numbers in the order of the short date format,
// separated by the date separator, a year of one or two digits placed by the
// two-digit-year window. The date-time reader also takes, after a blank,
// hours and minutes, optionally seconds, with the time separator and an
// optional AM or PM text of the locale. Blanks around the text are skipped.
bool TryReadLocaleDate(const QString &text, double &value);
bool TryReadLocaleDateTime(const QString &text, double &value);
// A year of two digits placed by the two-digit-year window and the clock's
// current century.
int PlaceTwoDigitYear(int year);

// A typed date: the locale reader when IsValidDateText accepts the text with
// its separators normalised, else 0.
double StrToDateLoose(const QString &text);
// The strict test of a typed date: the shape of today's date in the short
// date format (length and separator places), digit groups, and the reader.
bool IsValidDateText(const QString &text);
// The locale date-time reader, else a stored ISO text, else "MM/DD/YYYY".
bool IsValidDateTimeText(const QString &text);
// The locale readers, with the empty text accepted when allowEmpty is set.
bool IsValidDateAllowEmpty(const QString &text, bool allowEmpty);
bool IsValidDateTimeAllowEmpty(const QString &text, bool allowEmpty);
