/*
 * Checks the conversions between date parts, doubles, QDateTime and text, in both directions and
 * under Swedish and English formats. A date is a double that counts days from 1899-12-30 with the
 * time as its fraction, and several readers answer 0 for text they cannot read. Show turns such a
 * double into a fixed text, so that the tables can state results as strings. The functions take
 * the locale formats and the clock from the surroundings, not as arguments, so the scoped object
 * that sets them must be alive at the call.
 */
#include <gtest/gtest.h>

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/locale_formats.h"
#include "tests/common/dates_locales.h"
#include "tests/support/test_support.h"

namespace {

// The value as "yyyy-mm-dd hh:nn:ss.zzz", "0" (no date) or "invalid", for
// readable failures.
QString Show(double value) {
  // Tested first, because 0 would also decode as 1899-12-30 00:00. Only an exact 0 counts as no
  // date; a value that merely rounds to day 0 is shown as that date.
  if (value == 0) return QStringLiteral("0");
  DateTimeParts p;
  if (!TryDecodeDateTimeParts(value, p)) return QStringLiteral("invalid");
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour,
                           p.minute, p.second, p.millisecond);
}

}  // namespace

TEST(dates, EncodeAndDecodeParts) {
  // Known day counts, and times before day 0 counting as a positive time of day.
  struct Case { int y, mo, d, h, mi, s, ms; double value; };
  // Before day 0 the whole part counts backwards while the fraction still runs forwards: -1.25 is
  // one day back and 6 hours on, so 29 December 06:00 and not 28 December 18:00. The first and
  // last rows of whole days are the limits, years 1 and 9999.
  const Case known[] = {
      {1899, 12, 30, 0, 0, 0, 0, 0.0},         {1899, 12, 30, 12, 0, 0, 0, 0.5},
      {1899, 12, 29, 6, 0, 0, 0, -1.25},       {1900, 1, 1, 0, 0, 0, 0, 2.0},
      {2024, 5, 17, 0, 0, 0, 0, 45429.0},      {1, 1, 1, 0, 0, 0, 0, -693593.0},
      {9999, 12, 31, 0, 0, 0, 0, 2958465.0},   {2024, 2, 29, 18, 0, 0, 0, 45351.75},
  };
  for (const Case &c : known) {
    // A start value that is in no row, so an encoder that returned true without writing its result
    // would be noticed.
    double value = 12345;
    ASSERT_TRUE(TryEncodeDateTimeParts(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms, value)) << c.value;
    EXPECT_DOUBLE_EQ(value, c.value);
    DateTimeParts p;
    // Decodes the table's value, not the one just encoded, so an error shared by both directions
    // cannot cancel itself out.
    ASSERT_TRUE(TryDecodeDateTimeParts(c.value, p)) << c.value;
    EXPECT_EQ(QList<int>({p.year, p.month, p.day, p.hour, p.minute, p.second, p.millisecond}),
              QList<int>({c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms}))
        << c.value;
  }

  struct Bad { int y, mo, d, h, mi, s, ms; };
  // Each row breaks one field, mostly by a single step. Nothing is carried over: hour 24 is
  // refused and not read as the next midnight, and 31 April does not become 1 May.
  const Bad bad[] = {{0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0},
                     {2024, 13, 1, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},
                     {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0},
                     {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, -1, 0, 0, 0}};
  for (const Bad &b : bad) {
    double value = 0;
    EXPECT_FALSE(TryEncodeDateTimeParts(b.y, b.mo, b.d, b.h, b.mi, b.s, b.ms, value))
        << b.y << '-' << b.mo << '-' << b.d << ' ' << b.h << ':' << b.mi << ':' << b.s;
  }

  // A time that rounds to the next midnight moves to the next day; values
  // beyond the years 1 to 9999 cannot be taken apart.
  EXPECT_EQ(Show(1.9999999999), QStringLiteral("1900-01-01 00:00:00.000"));
  // The fraction is 1e-10 of a day short of midnight, about 0.009 ms, and rounds up. The day after
  // day -1 is day 0, and the fraction must not leave the date one day behind.
  EXPECT_EQ(Show(-1.9999999999), QStringLiteral("1899-12-30 00:00:00.000"));
  // 2958465 is 9999-12-31 and -693593 is 0001-01-01; these two values lie one day outside on
  // either side.
  EXPECT_EQ(Show(2958466.0), QStringLiteral("invalid"));
  EXPECT_EQ(Show(-693594.0), QStringLiteral("invalid"));
  // NaN is not equal to 0, so it passes the first test in Show and the decoder itself has to
  // refuse it.
  EXPECT_EQ(Show(std::nan("")), QStringLiteral("invalid"));
}

TEST(dates, QDateTimeConversions) {
  struct Case { double value; QDateTime dateTime; };
  // 0.354166 of a day is 30599.9424 seconds, a little less than 08:30, so the last row must give
  // 08:29:59.942 and not a time rounded to the second.
  const Case cases[] = {
      {-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
      {0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
      {0.5, QDateTime(QDate(1899, 12, 30), QTime(12, 0))},
      {45429.354166, QDateTime(QDate(2024, 5, 17), QTime(8, 29, 59, 942))},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(DateTimeToQDateTime(c.value), c.dateTime) << c.value;
    // 1e-8 of a day is about 0.86 ms, which leaves room for the part of a millisecond that
    // QDateTime cannot hold.
    EXPECT_NEAR(QDateTimeToDateTime(c.dateTime), c.value, 1e-8) << c.value;
  }
  EXPECT_FALSE(DateTimeToQDateTime(3e6).isValid());
  EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0.0);
  // QDateTime can hold the year 10000 but the double form ends at 9999, so a valid object past
  // that limit gives 0, just like an invalid one.
  EXPECT_EQ(QDateTimeToDateTime(QDateTime(QDate(10000, 1, 1), QTime(0, 0))), 0.0);
}

TEST(dates, ClockAndIsoWriters) {
  SwedishAtFixedNow fixed;
  EXPECT_EQ(Show(Now()), QStringLiteral("2024-05-17 08:30:05.123"));
  // The same moment as Now without its time: the whole day number alone.
  EXPECT_EQ(Today(), 45429.0);
  EXPECT_EQ(TimeStampText(), QStringLiteral("20240517.083005,123"));
  EXPECT_EQ(TimeNowHhNn(), QStringLiteral("08:30"));
  EXPECT_EQ(DateToIsoStr(Now()), QStringLiteral("2024-05-17"));
  EXPECT_EQ(DateTimeToIsoSecond(Now()), QStringLiteral("2024-05-17 08:30:05"));
  EXPECT_EQ(DateTimeToIsoShortTime(Now()), QStringLiteral("2024-05-17 08:30"));
  EXPECT_EQ(DateTimeToIsoSecond(-1.25), QStringLiteral("1899-12-29 06:00:00"));
  // 1e7 days lie far past the year 9999; the writer answers with an empty text.
  EXPECT_EQ(DateToIsoStr(1e7), QString());

  // The ISO texts keep their own separators whatever the locale; only the
  // short-time part follows it.
  ScopedLocaleFormats english(EnglishDateFormats());
  EXPECT_EQ(DateTimeToIsoSecond(Dt(2024, 5, 17, 20, 5, 9)), QStringLiteral("2024-05-17 20:05:09"));
  // The English short time has no leading zero, a dot and a PM mark, so 20:05 becomes 8.05 PM
  // behind an unchanged ISO date.
  EXPECT_EQ(DateTimeToIsoShortTime(Dt(2024, 5, 17, 20, 5, 9)), QStringLiteral("2024-05-17 8.05 PM"));
}

TEST(dates, StrToDateTimeIso) {
  SwedishAtFixedNow fixed;
  struct Case { const char *text; QString expected; };
  // Blanks at the ends do not count. "24-05-17 8:30:05" has 16 characters, like an ISO date with a
  // short time, but its first four, "24-0", are no number, so the locale's reader takes it and the
  // fixed clock makes 24 into 2024. Days, months and times that do not exist give 0 and are not
  // moved to a neighbouring date.
  const Case cases[] = {
      {"2024-02-29", "2024-02-29 00:00:00.000"},
      {"2024-02-30", "0"},
      {"2024-2-9", "0"},
      {"2024-5-17", "0"},
      {"2024-05-17 08:30", "2024-05-17 08:30:00.000"},
      {"2024-05-17 08:30:45", "2024-05-17 08:30:45.000"},
      {"2024/05/17", "2024-05-17 00:00:00.000"},  // separators are not checked
      {"2024-05-17 08.30", "2024-05-17 08:30:00.000"},
      {"2024/05/17 08.30.45", "2024-05-17 08:30:45.000"},
      {"2024.05.17T08-30-45", "2024-05-17 08:30:45.000"},
      {"  2024-05-17 ", "2024-05-17 00:00:00.000"},
      {"2024-13-01", "0"},
      {"2024-05-17 25:00", "0"},
      {"2024-05-17 08:61:00", "0"},
      {"0000-05-17", "0"},
      {"24-05-17 8:30:05", "2024-05-17 08:30:05.000"},  // year not a number: locale reader
      {"abcdefghij", "0"},
      {"", "0"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Show(StrToDateTimeIso(QString::fromUtf8(c.text))), c.expected) << c.text;

  // A 16-character text whose numbers are not at the ISO places goes to the
  // locale date-time reader.
  ScopedLocaleFormats english(EnglishDateFormats());
  EXPECT_EQ(Show(StrToDateTimeIso(QStringLiteral("05/17/24 8.30 PM"))),
            QStringLiteral("2024-05-17 20:30:00.000"));
  // Still read as ISO, although the short date is now mm/dd/yyyy.
  EXPECT_EQ(Show(StrToDateTimeIso(QStringLiteral("2024-05-17"))),
            QStringLiteral("2024-05-17 00:00:00.000"));
  // The numbers stand at fixed places whatever separates them, in any
  // locale: no text of that form is left to the locale's reader.
  const Case otherSeparators[] = {
      {"2024/05/17", "2024-05-17 00:00:00.000"},
      {"2024-05-17 08.30", "2024-05-17 08:30:00.000"},
      {"2024/05/17 08.30.45", "2024-05-17 08:30:45.000"},
      {"2024.05.17T08-30-45", "2024-05-17 08:30:45.000"},
  };
  for (const Case &c : otherSeparators)
    EXPECT_EQ(Show(StrToDateTimeIso(QString::fromUtf8(c.text))), c.expected) << c.text << " (English)";
}

TEST(dates, FormatDatePicture) {
  SwedishAtFixedNow fixed;
  const double friday = Dt(2024, 5, 17, 8, 30, 5, 123);
  // One-digit minutes and seconds and 7 ms make padding visible: h:n:s.z gives 15:4:9.7, while zzz
  // gives 007.
  const double afternoon = Dt(2024, 5, 17, 15, 4, 9, 7);
  const double midnight = Dt(2024, 5, 17);
  struct Case { const char *picture; double value; const char *expected; };
  // A slash in a picture stands for the locale's date separator, so d/m prints 17-5 in Swedish.
  // The longest specifier is taken first: ddddddd is the long date followed by a single d, hence
  // "den 17 maj 2024" and "17". An unquoted am/pm mark makes the hour run from 1 to 12, so 15
  // becomes 3 and 00:15 becomes 12. Only ampm uses the locale's own words, fm and em.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss", friday, "2024-05-17 08:30:05"},
      {"d/m yy", friday, "17-5 24"},
      {"d mmmm yyyy", friday, "17 maj 2024"},
      {"ddd dddd mmm", friday, "fre fredag maj"},
      {"ddddd|dddddd", friday, "2024-05-17|den 17 maj 2024"},
      {"DDDD MMMM YYYY", friday, "fredag maj 2024"},  // specifiers ignore case
      {"hh:mm", friday, "08:30"},                     // m after an hour is minutes
      {"h.m", afternoon, "15.4"},
      {"hh:mm dd/mm", friday, "08:30 17-05"},         // ... only directly after it
      {"h:n:s.z zzz", afternoon, "15:4:9.7 007"},
      {"t|tt", afternoon, "15:04|15:04:09"},
      {"c", friday, "2024-05-17 08:30:05"},
      {"", midnight, "2024-05-17"},                   // c leaves midnight out
      {"\"dd\"-'mm' yyyyy", friday, "dd-mm 2024y"},   // quotes copied, longest specifier
      {"ddddddd", friday, "den 17 maj 202417"},
      {"h ampm|hh am/pm|h a/p|h AM/PM", afternoon, "3 em|03 pm|3 p|3 PM"},
      {"h ampm", Dt(2024, 5, 17, 0, 15), "12 fm"},
      {"h 'ampm' x", afternoon, "15 ampm x"},         // quoted mark is not a specifier
      {"Kl. hh", friday, "Kl. 08"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(FormatDatePicture(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected))
        << c.picture;
  // A value past year 9999 gives an empty text even for a picture that asks for the year alone.
  EXPECT_EQ(FormatDatePicture(QStringLiteral("yyyy"), 3e6), QString());

  ScopedLocaleFormats english(EnglishDateFormats());
  // The same specifiers under other formats: c is the short date plus the long time, so 15:04:09
  // comes out as 3.04.09 PM, with the locale's dot in place of the colon.
  const Case englishCases[] = {
      {"d mmm yyyy", friday, "17 May 2024"},
      {"dddd|ddddd", friday, "Friday|05/17/2024"},
      {"dddddd", friday, "Friday, May 17, 2024"},
      {"hh:nn ampm", afternoon, "03.04 PM"},
      {"t", Dt(2024, 5, 17, 12, 0), "12.00 PM"},
      {"c", afternoon, "05/17/2024 3.04.09 PM"},
  };
  for (const Case &c : englishCases)
    EXPECT_EQ(FormatDatePicture(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected))
        << c.picture;
}

TEST(dates, FormatDatePictureSelfNamingLocale) {
  // A locale picture that names itself ends instead of recursing.
  LocaleFormats lf = LocaleFormats::Swedish();
  // The short date now contains ddddd, which stands for the short date itself. Two expansions
  // happen and the third ddddd yields nothing, so each of the two leaves one " 2024" in the
  // result.
  lf.shortDateFormat = QStringLiteral("ddddd yyyy");
  ScopedLocaleFormats scope(lf);
  EXPECT_EQ(FormatDatePicture(QStringLiteral("ddddd"), Dt(2024, 5, 17)), QStringLiteral(" 2024 2024"));
}

TEST(dates, ParseDateByPicture) {
  SwedishAtFixedNow fixed;
  struct Case { const char *picture; const char *text; const char *expected; };
  // Parts the picture does not name default to 1 January of year 1 at midnight, which is why a
  // time alone lands on 0001-01-01. One-digit numbers are accepted for DD and MM when a separator
  // ends them. 12 PM stays 12, 12 AM becomes 0 and 1 PM becomes 13. Names match in upper or lower
  // case, as with "MAJ". A day or month that does not exist gives 0.
  const Case cases[] = {
      {"DD.MM.YYYY", "5.3.2020", "2020-03-05 00:00:00.000"},
      {"dd.mm.yyyy", "05.03.2020", "2020-03-05 00:00:00.000"},
      {"YYYYMMDD", "20200305", "2020-03-05 00:00:00.000"},
      {"YY", "49", "2049-01-01 00:00:00.000"},
      {"YY", "50", "1950-01-01 00:00:00.000"},
      {"HH:NN AMPM", "12:30 PM", "0001-01-01 12:30:00.000"},
      {"HH:NN AMPM", "12:30 AM", "0001-01-01 00:30:00.000"},
      {"HH:NN AMPM", "01:15 PM", "0001-01-01 13:15:00.000"},
      {"HH:NN AP", "01:15 P", "0001-01-01 13:15:00.000"},
      {"YYYY-MM-DD HH:NN:SS.ZZZ", "2024-05-17 08:30:05.123", "2024-05-17 08:30:05.123"},
      {"DD/MM/YYYY", "31/04/2020", "0"},
      {"DD/MM/YYYY", "31/13/2020", "0"},
      {"DDD DD MMMM YYYY", "fre 17 maj 2024", "2024-05-17 00:00:00.000"},
      {"DDDD DD MMMM YYYY", "fredag 17 MAJ 2024", "2024-05-17 00:00:00.000"},
      {"MMMM YYYY", "september 2024", "2024-09-01 00:00:00.000"},
      {"MMM YYYY", "xyz 2024", "0"},  // no name: nothing dropped, the year misread
      {"YYYY", "20x4", "0"},
      {"", "2024", "0001-01-01 00:00:00.000"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(Show(ParseDateByPicture(QString::fromUtf8(c.picture), QString::fromUtf8(c.text))),
              QString::fromUtf8(c.expected))
        << c.picture << " on " << c.text;

  // Month names follow the locale: three letters match the long name.
  ScopedLocaleFormats english(EnglishDateFormats());
  EXPECT_EQ(Show(ParseDateByPicture(QStringLiteral("DD MMM YYYY"), QStringLiteral("05 MAR 2020"))),
            QStringLiteral("2020-03-05 00:00:00.000"));
  EXPECT_EQ(Show(ParseDateByPicture(QStringLiteral("MMMM DD YYYY"), QStringLiteral("March 05 2020"))),
            QStringLiteral("2020-03-05 00:00:00.000"));
}

TEST(dates, TwoDigitYearFollowsTheClock) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  // Replaces the usual fixed moment with one in another century. 49 takes the clock's century and
  // becomes 2149, while 50 takes the one before and becomes 2050; with a clock in 2024 the same
  // texts give 2049 and 1950.
  ScopedClock clock(Dt(2130, 1, 1));
  EXPECT_EQ(YearOfDate(ParseDateByPicture(QStringLiteral("YY"), QStringLiteral("49"))), 2149);
  EXPECT_EQ(YearOfDate(ParseDateByPicture(QStringLiteral("YY"), QStringLiteral("50"))), 2050);
  EXPECT_EQ(StrToDateLoose(QStringLiteral("24-05-17")), 0.0);  // not the shape of today's date
  double value = 0;
  // The locale reader accepts the short form that StrToDateLoose refuses, and it too takes the
  // century from the clock: 24 becomes 2124.
  ASSERT_TRUE(TryReadLocaleDate(QStringLiteral("24-05-17"), value));
  EXPECT_EQ(YearOfDate(value), 2124);
}

TEST(dates, ByPictureAndYear) {
  SwedishAtFixedNow fixed;
  EXPECT_EQ(Show(StrToDateTimeByPicture(QStringLiteral("17.05.2024"), QStringLiteral("DD.MM.YYYY"))),
            QStringLiteral("2024-05-17 00:00:00.000"));
  // Without a picture the ordinary date-time text is read, including its time.
  EXPECT_EQ(Show(StrToDateTimeByPicture(QStringLiteral("2024-05-17 08:30"), QString())),
            QStringLiteral("2024-05-17 08:30:00.000"));
  EXPECT_TRUE(IsValidDateByPicture(QStringLiteral("17.05.2024"), QStringLiteral("DD.MM.YYYY")));
  // The time is read without trouble, but the date part stays at year 1, and the validity check
  // does not accept that as a date.
  EXPECT_FALSE(IsValidDateByPicture(QStringLiteral("08:30"), QStringLiteral("HH:NN")));  // 0001-01-01
  EXPECT_FALSE(IsValidDateByPicture(QStringLiteral("17/05/2024"), QString()));
  EXPECT_EQ(YearOfDate(Dt(2024, 12, 31, 23, 59)), 2024);
  EXPECT_EQ(YearOfDate(-1.25), 1899);
}

TEST(dates, SeparatorHelpers) {
  ScopedLocaleFormats english(EnglishDateFormats());
  // Dashes and slashes become the locale's separator and dots are left alone, while the function
  // below turns dots into dashes as well.
  EXPECT_EQ(NormalizeDateSeparators(QStringLiteral("2024-05/17.x")), QStringLiteral("2024/05/17.x"));
  EXPECT_EQ(DateSeparatorsToDashes(QStringLiteral("17.05/2024-x")), QStringLiteral("17-05-2024-x"));
}

TEST(dates, TypedDates) {
  SwedishAtFixedNow fixed;
  struct Case { const char *text; bool valid; const char *loose; };
  // The strict check wants the length, the digits and the separators of the locale's short date,
  // and then a date that exists. "2024/05/17" sets the two columns apart: its slashes fail the
  // strict check but become dashes for the loose reader. Dots are not converted, so "2024.05.17"
  // fails both.
  const Case cases[] = {
      {"2024-05-17", true, "2024-05-17 00:00:00.000"},
      {"2024-5-17", false, "0"},   // length
      {"2024-05-1x", false, "0"},  // digits
      {"2024-13-01", false, "0"},  // reader
      {"2024-02-30", false, "0"},
      {"17/05/2024", false, "0"},
      {"2024/05/17", false, "2024-05-17 00:00:00.000"},  // separators normalised first
      {"2024.05.17", false, "0"},
      {"20240517  ", false, "0"},
      {"          ", false, "0"},
      {"", false, "0"},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(IsValidDateText(text), c.valid) << c.text;
    EXPECT_EQ(Show(StrToDateLoose(text)), QString::fromUtf8(c.loose)) << c.text;
  }

  // The shape comes from the locale's short date format.
  ScopedLocaleFormats english(EnglishDateFormats());
  EXPECT_TRUE(IsValidDateText(QStringLiteral("05/17/2024")));
  // As long as an English short date, but with a digit where that format has its first slash.
  EXPECT_FALSE(IsValidDateText(QStringLiteral("2024-05-17")));
  // The dashes turn into the English slashes first, and only then is the text compared with
  // mm/dd/yyyy.
  EXPECT_EQ(Show(StrToDateLoose(QStringLiteral("05-17-2024"))), QStringLiteral("2024-05-17 00:00:00.000"));
}

TEST(dates, TypedDateTimes) {
  SwedishAtFixedNow fixed;
  // reader: the locale date-time reader; dateReader: the date reader;
  // dateTime: IsValidDateTimeText with its ISO and "MM/DD/YYYY" fallbacks.
  struct Case { const char *text; bool reader; bool dateReader; bool dateTime; };
  // "05/17/2024" passes only in the last column, through the MM/DD/YYYY fallback. The date reader
  // refuses a text with a time behind it, while the date-time reader accepts a date alone. An hour
  // without minutes is not a time.
  const Case cases[] = {
      {"2024-05-17 08:30", true, false, true},
      {"2024-05-17 8:30:05", true, false, true},
      {"2024-05-17", true, true, true},
      {"05/17/2024", false, false, true},
      {"2024-05-17 08:30 em", true, false, true},
      {"2024-05-17 25:30", false, false, false},
      {"2024-05-17 08", false, false, false},
      {"17/05/2024", false, false, false},
      {"2024-13-01", false, false, false},
      {"idag", false, false, false},
  };
  for (const Case &c : cases) {
    const QString text = QString::fromUtf8(c.text);
    // No text in the table is empty, so the flag, true here and false in the next call, has no
    // influence on these results.
    EXPECT_EQ(IsValidDateTimeAllowEmpty(text, true), c.reader) << c.text;
    EXPECT_EQ(IsValidDateAllowEmpty(text, false), c.dateReader) << c.text;
    EXPECT_EQ(IsValidDateTimeText(text), c.dateTime) << c.text;
  }
  double value = 0;
  // The Swedish afternoon mark is honoured even behind a two-digit hour, so 08:30 becomes 20:30.
  ASSERT_TRUE(TryReadLocaleDateTime(QStringLiteral("2024-05-17 08:30 em"), value));
  EXPECT_EQ(Show(value), QStringLiteral("2024-05-17 20:30:00.000"));

  // The empty text passes only with AllowEmpty; blanks are handed to the reader.
  for (bool allow : {false, true}) {
    EXPECT_EQ(IsValidDateAllowEmpty(QString(), allow), allow);
    EXPECT_EQ(IsValidDateTimeAllowEmpty(QString(), allow), allow);
    EXPECT_FALSE(IsValidDateAllowEmpty(QStringLiteral("   "), allow));
    EXPECT_FALSE(IsValidDateTimeAllowEmpty(QStringLiteral("   "), allow));
  }
  // This function has no flag for empty text and refuses it.
  EXPECT_FALSE(IsValidDateTimeText(QString()));
}

TEST(dates, EnglishLocaleReaders) {
  ScopedLocaleFormats english(EnglishDateFormats());
  // Needed for "5/17/24", whose century comes from the clock.
  ScopedClock clock(FixedNow());
  struct Case { const char *text; const char *expected; };
  // The mark is read in either case: 12.05 am is five minutes past midnight and 12.00.30 PM stays
  // at noon. An hour of 13 beside PM is refused, not corrected.
  const Case cases[] = {
      {"05/17/2024 8.30 PM", "2024-05-17 20:30:00.000"},
      {"5/17/24 12.05 am", "2024-05-17 00:05:00.000"},
      {"05/17/2024 12.00.30 PM", "2024-05-17 12:00:30.000"},
      {"05/17/2024 13.00 PM", "fails"},
      {"05/17/2024 8:30", "fails"},  // the locale's time separator only
      {"17/05/2024", "fails"},
  };
  for (const Case &c : cases) {
    double value = 0;
    const bool ok = TryReadLocaleDateTime(QString::fromUtf8(c.text), value);
    // The value is shown only after a successful read, so a refused text cannot be mistaken for
    // the date 0.
    EXPECT_EQ(ok ? Show(value) : QStringLiteral("fails"), QString::fromUtf8(c.expected)) << c.text;
  }
}
