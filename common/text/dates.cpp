/*
 * Turns day-count values into text and text back into day counts. Writing decodes a value into
 * DateTimeParts, then either pads the fields into a fixed ISO shape or lets PictureWriter walk a
 * picture, re-entering itself for the locale's own pictures. Reading gathers plain integers by
 * fixed position, by picture token or in the locale's short date order, and leaves it to
 * TryEncodeDateTimeParts to decide whether they form a real moment. The ISO reader falls back on
 * the locale readers, and the typed-date test formats today's date to learn the expected shape.
 * Locale settings are fetched during the calls, not kept between them.
 */
#include "common/text/dates.h"

#include "common/text/date_time_value.h"
#include "common/text/locale_formats.h"
#include "common/text/text_helpers.h"

#include <optional>

namespace {

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

QChar AsciiLower(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'A' && u <= 'Z') ? QChar(u + 32) : c;
}

// Maps one character to one, so the length stays the same; a full Unicode upper-casing may
// lengthen a text. ParseDateByPicture cuts its text by counts of characters.
QString AsciiUpperCaseStr(const QString &s) {
  QString out = s;
  for (QChar &c : out)
    if (c.unicode() >= 'a' && c.unicode() <= 'z') c = QChar(c.unicode() - 32);
  return out;
}

// A decimal integer with optional leading blanks and sign; fallback for
// anything else, also for a number beyond 32 bits.
int NumberOr(const QString &s, int fallback) {
  qsizetype i = 0;
  while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
    negative = s[i] == QLatin1Char('-');
    ++i;
  }
  // Blanks alone or a bare sign hold no number. Trailing blanks are not skipped either: "5 " ends
  // in the fallback.
  if (i >= s.size()) return fallback;
  qint64 value = 0;
  for (; i < s.size(); ++i) {
    const char16_t u = s[i].unicode();
    if (u < '0' || u > '9') return fallback;
    value = value * 10 + (u - '0');
    // Leaving here keeps the qint64 from overflowing on a long row of digits. 2147483648 itself is
    // let through because its negative still fits an int; the positive one is refused after the
    // loop.
    if (value > 2147483648LL) return fallback;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return fallback;
  return static_cast<int>(value);
}

// The width is a minimum: 7 at width 2 gives "07", while 123 stays "123".
QString ZeroPad(int value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// An index outside the list gives an empty text, so a short list of names leaves a gap in the
// output instead of being read past its end.
QString NameAt(const QStringList &names, int index) {
  return index >= 0 && index < names.size() ? names[index] : QString();
}

// 0 for Sunday to 6 for Saturday.
int DayOfWeekIndex(const DateTimeParts &p) { return QDate(p.year, p.month, p.day).dayOfWeek() % 7; }

bool StartsWithNoCase(const QString &s, qsizetype at, const char *what) {
  return QStringView(s).mid(at).startsWith(QLatin1String(what), Qt::CaseInsensitive);
}

// Writes one value by a picture; nested locale pictures (c, ddddd, dddddd,
// t, tt) go two levels deep at most, so a locale picture that names itself
// cannot recurse without end.
class PictureWriter {
 public:
  // Both arguments are kept by reference and must outlive the writer.
  PictureWriter(const LocaleFormats &lf, const DateTimeParts &p) : lf_(lf), p_(p) {}

  void Write(const QString &picture, int depth, QString &out) const {
    // Tells whether the last specifier was an hour, which turns m or mm into minutes. Separators,
    // quoted text and other non-letters jump past the update at the loop's end, so in "hh:mm" the
    // flag survives the colon.
    bool afterHour = false;
    qsizetype i = 0;
    const qsizetype n = picture.size();
    while (i < n) {
      const QChar c = picture[i];
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        qsizetype close = picture.indexOf(c, i + 1);
        // An unclosed quote makes the rest of the picture literal text.
        if (close < 0) close = n;
        out += picture.mid(i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
      if (c == QLatin1Char('/')) {
        out += lf_.dateSeparator;
        ++i;
        continue;
      }
      if (c == QLatin1Char(':')) {
        out += lf_.timeSeparator;
        ++i;
        continue;
      }
      if (!IsAsciiLetter(c)) {
        out += c;
        ++i;
        continue;
      }
      const QChar lower = AsciiLower(c);
      // The run ignores case, and each specifier takes at most its longest form from it. What is
      // left starts a new specifier: "hhh" is read as hh and then h.
      qsizetype run = 1;
      while (i + run < n && AsciiLower(picture[i + run]) == lower) ++run;
      bool isHour = false;
      qsizetype used = 1;
      switch (lower.unicode()) {
        case 'c':
          Nested(lf_.shortDateFormat, depth, out);
          // At exactly midnight the time and its leading blank are both left out.
          if (p_.hour || p_.minute || p_.second || p_.millisecond) {
            out += QLatin1Char(' ');
            Nested(lf_.longTimeFormat, depth, out);
          }
          break;
        case 'd':
          used = std::min<qsizetype>(run, 6);
          switch (used) {
            case 1: out += QString::number(p_.day); break;
            case 2: out += ZeroPad(p_.day, 2); break;
            // Qt counts Monday as 1 to Sunday as 7; the remainder by 7 makes Sunday 0, so the day
            // name lists are read as starting with Sunday.
            case 3: out += NameAt(lf_.shortDayNames, DayOfWeekIndex(p_)); break;
            case 4: out += NameAt(lf_.longDayNames, DayOfWeekIndex(p_)); break;
            case 5: Nested(lf_.shortDateFormat, depth, out); break;
            default: Nested(lf_.longDateFormat, depth, out); break;
          }
          break;
        case 'm':
          // Only one or two letters can mean minutes. Three or four name the month even directly
          // after an hour, and the month is lowered by one because the name lists start at 0.
          used = std::min<qsizetype>(run, 4);
          if (used <= 2 && afterHour)
            out += used == 1 ? QString::number(p_.minute) : ZeroPad(p_.minute, 2);
          else if (used == 1)
            out += QString::number(p_.month);
          else if (used == 2)
            out += ZeroPad(p_.month, 2);
          else
            out += NameAt(used == 3 ? lf_.shortMonthNames : lf_.longMonthNames, p_.month - 1);
          break;
        case 'y':
          // Two digits come from the remainder, so 2005 gives "05". A lone y is no specifier and
          // is copied as a letter.
          if (run >= 4) {
            used = 4;
            out += ZeroPad(p_.year, 4);
          } else if (run >= 2) {
            used = 2;
            out += ZeroPad(p_.year % 100, 2);
          } else {
            out += c;
          }
          break;
        case 'h': {
          used = std::min<qsizetype>(run, 2);
          isHour = true;
          int hour = p_.hour;
          // The search starts behind this hour specifier. With an AM/PM specifier ahead, 0 becomes
          // 12, 13 becomes 1 and 12 stays 12.
          if (TwelveHourFollows(picture, i + used)) {
            hour %= 12;
            if (hour == 0) hour = 12;
          }
          out += used == 1 ? QString::number(hour) : ZeroPad(hour, 2);
          break;
        }
        case 'n':
          used = std::min<qsizetype>(run, 2);
          out += used == 1 ? QString::number(p_.minute) : ZeroPad(p_.minute, 2);
          break;
        case 's':
          used = std::min<qsizetype>(run, 2);
          out += used == 1 ? QString::number(p_.second) : ZeroPad(p_.second, 2);
          break;
        case 'z':
          used = run >= 3 ? 3 : 1;
          out += used == 1 ? QString::number(p_.millisecond) : ZeroPad(p_.millisecond, 3);
          break;
        case 't':
          used = std::min<qsizetype>(run, 2);
          Nested(used == 1 ? lf_.shortTimeFormat : lf_.longTimeFormat, depth, out);
          break;
        case 'a': {
          // Taken from the 24-hour value, as the reduction to twelve hours works on a copy.
          const bool pm = p_.hour >= 12;
          if (StartsWithNoCase(picture, i, "am/pm")) {
            used = 5;
            // The letters are cut from the picture itself, which keeps their case: at 14:00
            // "AM/PM" writes "PM" and "am/pm" writes "pm". Only ampm uses the locale's texts.
            out += picture.mid(pm ? i + 3 : i, 2);
          } else if (StartsWithNoCase(picture, i, "a/p")) {
            used = 3;
            out += picture.mid(pm ? i + 2 : i, 1);
          } else if (StartsWithNoCase(picture, i, "ampm")) {
            used = 4;
            out += pm ? lf_.timePmString : lf_.timeAmString;
          } else {
            out += c;
          }
          break;
        }
        default:
          out += c;
          break;
      }
      // Any specifier other than an hour clears the flag, so in "hh:nn mm" the mm is the month
      // again.
      afterHour = isHour;
      i += used;
    }
  }

 private:
  // The caller's picture runs at depth 0 and nested ones at 1 and 2. At depth 2 a further nested
  // specifier writes nothing, which ends a picture that refers to itself.
  void Nested(const QString &picture, int depth, QString &out) const {
    if (depth < 2) Write(picture, depth + 1, out);
  }

  // An AM/PM specifier after `from`, before the next hour specifier, outside
  // quoted text.
  static bool TwelveHourFollows(const QString &picture, qsizetype from) {
    for (qsizetype i = from; i < picture.size(); ++i) {
      const QChar c = picture[i];
      if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
        const qsizetype close = picture.indexOf(c, i + 1);
        // With the quote left open the rest is literal, so no specifier can follow.
        if (close < 0) return false;
        // The loop's own step then moves past the closing quote.
        i = close;
        continue;
      }
      // The marker belongs to the nearest hour before it: in "hh:nn (h am/pm)" the first hour
      // stays on 24 hours and the second uses 12.
      if (AsciiLower(c) == QLatin1Char('h')) return false;
      if (AsciiLower(c) == QLatin1Char('a') &&
          (StartsWithNoCase(picture, i, "am/pm") || StartsWithNoCase(picture, i, "a/p") ||
           StartsWithNoCase(picture, i, "ampm")))
        return true;
    }
    return false;
  }

  const LocaleFormats &lf_;
  const DateTimeParts &p_;
};

// The order of day, month and year in the short date format: 'd', 'm', 'y'.
bool ShortDateOrder(const QString &picture, char order[3]) {
  // The first place of each letter counts and its repeats are skipped, so "yyyy-mm-dd" gives y, m,
  // d. The order is complete only when the result is true; a picture lacking one of the three
  // letters gives false.
  int count = 0;
  bool seen[3] = {false, false, false};
  for (qsizetype i = 0; i < picture.size() && count < 3; ++i) {
    const QChar c = picture[i];
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      const qsizetype close = picture.indexOf(c, i + 1);
      if (close < 0) break;
      i = close;
      continue;
    }
    const char lower = static_cast<char>(AsciiLower(c).unicode());
    const int slot = lower == 'd' ? 0 : lower == 'm' ? 1 : lower == 'y' ? 2 : -1;
    if (slot < 0 || seen[slot]) continue;
    seen[slot] = true;
    order[count++] = lower;
  }
  return count == 3;
}

// Reads 1 to maxDigits digits at pos.
bool ReadDigits(const QString &s, qsizetype &pos, int maxDigits, int &value, int &digits) {
  // Stops after maxDigits without failing. Further digits stay at pos, where the caller's test for
  // a separator or the end of the text then refuses them.
  value = 0;
  digits = 0;
  while (pos < s.size() && digits < maxDigits && s[pos] >= QLatin1Char('0') &&
         s[pos] <= QLatin1Char('9')) {
    value = value * 10 + (s[pos].unicode() - '0');
    ++digits;
    ++pos;
  }
  return digits > 0;
}

// The date part of the locale readers, from the start of s; pos ends after it.
bool ReadLocaleDatePart(const QString &s, qsizetype &pos, int &year, int &month, int &day) {
  // The number order comes from the short date format, but the character between the numbers must
  // be dateSeparator whatever the picture itself holds there.
  const LocaleFormats &lf = CurrentLocaleFormats();
  char order[3];
  if (!ShortDateOrder(lf.shortDateFormat, order)) return false;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (pos >= s.size() || s[pos] != lf.dateSeparator) return false;
      ++pos;
    }
    int value = 0;
    int digits = 0;
    if (!ReadDigits(s, pos, order[k] == 'y' ? 4 : 2, value, digits)) return false;
    if (order[k] == 'd') day = value;
    if (order[k] == 'm') month = value;
    // The count of digits decides, not the size of the number: "24" goes through the
    // two-digit-year window, while "0024" is the year 24.
    if (order[k] == 'y') year = digits <= 2 ? PlaceTwoDigitYear(value) : value;
  }
  return true;
}

// The whole rest of s must equal the text, so anything after an AM or PM text is refused. An empty
// locale text matches nothing.
bool MatchesNoCase(const QString &s, qsizetype pos, const QString &what) {
  return !what.isEmpty() && QStringView(s).mid(pos).compare(what, Qt::CaseInsensitive) == 0;
}

}  // namespace

QString DateToIsoStr(double date) {
  DateTimeParts p;
  if (!TryDecodeDateTimeParts(date, p)) return QString();
  return ZeroPad(p.year, 4) + QLatin1Char('-') + ZeroPad(p.month, 2) + QLatin1Char('-') +
         ZeroPad(p.day, 2);
}

QString DateTimeToIsoSecond(double value) {
  DateTimeParts p;
  if (!TryDecodeDateTimeParts(value, p)) return QString();
  return DateToIsoStr(value) + QLatin1Char(' ') + ZeroPad(p.hour, 2) + QLatin1Char(':') +
         ZeroPad(p.minute, 2) + QLatin1Char(':') + ZeroPad(p.second, 2);
}

QString DateTimeToIsoShortTime(double value) {
  // Without this test a value that cannot be decoded would give a lone blank instead of an empty
  // text.
  if (DateToIsoStr(value).isEmpty()) return QString();
  return DateToIsoStr(value) + QLatin1Char(' ') + FormatDatePicture(QStringLiteral("t"), value);
}

QString TimeNowHhNn() {
  DateTimeParts p;
  if (!TryDecodeDateTimeParts(Now(), p)) return QString();
  return ZeroPad(p.hour, 2) + QLatin1Char(':') + ZeroPad(p.minute, 2);
}

QString TimeStampText() {
  DateTimeParts p;
  // The clock is read once, so the date and the time cannot come from different sides of midnight.
  if (!TryDecodeDateTimeParts(Now(), p)) return QString();
  return ZeroPad(p.year, 4) + ZeroPad(p.month, 2) + ZeroPad(p.day, 2) + QLatin1Char('.') +
         ZeroPad(p.hour, 2) + ZeroPad(p.minute, 2) + ZeroPad(p.second, 2) + QLatin1Char(',') +
         ZeroPad(p.millisecond, 3);
}

QString FormatDatePicture(const QString &picture, double value) {
  DateTimeParts p;
  if (!TryDecodeDateTimeParts(value, p)) return QString();
  QString out;
  // The writer lives only for this statement, which keeps its references to the local parts valid.
  PictureWriter(CurrentLocaleFormats(), p)
      .Write(picture.isEmpty() ? QStringLiteral("c") : picture, 0, out);
  return out;
}

double StrToDateTimeIso(const QString &text) {
  const QString s = TrimBlanks(text);
  const qsizetype length = s.size();
  // Lengths of a date alone, a date with minutes and a date with seconds. The characters between
  // the numbers are not looked at here, so "2024/03/05" reads like "2024-03-05".
  if (length != 10 && length != 16 && length != 19) return 0;
  const int year = NumberOr(s.mid(0, 4), 0);
  const int month = NumberOr(s.mid(5, 2), 0);
  const int day = NumberOr(s.mid(8, 2), 0);
  // 0 is no valid year, month or day, so it can mark a number that could not be read. "05.03.2024"
  // has "05.0" in the year's place, gives 0 and goes to the locale reader.
  const bool dateRead = year > 0 && month > 0 && day > 0;
  double value = 0;
  if (length == 10) {
    // Once all three numbers are read the locale reader is not tried: 2024-02-30 gives 0 when it
    // cannot be encoded.
    if (dateRead) return TryEncodeDateTimeParts(year, month, day, 0, 0, 0, 0, value) ? value : 0;
    return TryReadLocaleDate(s, value) ? value : 0;
  }
  // 0 is a real hour, minute and second, so the marks for an unreadable number lie outside the
  // clock's range. A text without seconds gets 0 and passes the test below.
  const int hour = NumberOr(s.mid(11, 2), 99);
  const int minute = NumberOr(s.mid(14, 2), 99);
  const int second = length == 19 ? NumberOr(s.mid(17, 2), 999) : 0;
  if (dateRead && hour != 99 && minute != 99 && second != 999)
    return TryEncodeDateTimeParts(year, month, day, hour, minute, second, 0, value) ? value : 0;
  return TryReadLocaleDateTime(s, value) ? value : 0;
}

double ParseDateByPicture(const QString &picture, const QString &text) {
  // Tokens grow one letter at a time, and only while the longer token is in this list. YYY and AMP
  // therefore have to be here though they read as little as YYY does: without them YYYY and AMPM
  // could not be reached.
  static const QStringList kTokens = {
      QStringLiteral("DD"), QStringLiteral("DDD"), QStringLiteral("DDDD"), QStringLiteral("MM"),
      QStringLiteral("MMM"), QStringLiteral("MMMM"), QStringLiteral("YY"), QStringLiteral("YYY"),
      QStringLiteral("YYYY"), QStringLiteral("HH"), QStringLiteral("NN"), QStringLiteral("SS"),
      QStringLiteral("ZZ"), QStringLiteral("ZZZ"), QStringLiteral("AP"), QStringLiteral("AM"),
      QStringLiteral("AMP"), QStringLiteral("AMPM")};
  const LocaleFormats &lf = CurrentLocaleFormats();
  const QString pic = AsciiUpperCaseStr(picture);
  QString t = AsciiUpperCaseStr(text);
  // Parts the picture does not name, or the text ends before, keep these values: "MM/YYYY" gives
  // the first day of the month at midnight.
  int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0, ms = 0;
  // Stays unset when no AM/PM token is met, and the hour is then taken as it stands.
  std::optional<bool> pm;

  // Index (0-based) of the long name whose first three letters begin t, or -1.
  auto matchName = [&t](const QStringList &names) {
    for (int k = 0; k < names.size(); ++k) {
      // Comparing three letters lets abbreviated and full names match alike. An empty name is
      // skipped because every text starts with the empty one. The lambda holds t by reference and
      // so sees what is left of it.
      const QString head = AsciiUpperCaseStr(names[k].left(3));
      if (!head.isEmpty() && t.startsWith(head)) return k;
    }
    return -1;
  };

  qsizetype i = 0;
  // Ends when either side runs out. "YYYY-MM-DD HH:NN" reads "2024-03-05" as midnight, and text
  // left over after the picture is ignored.
  while (i < pic.size() && !t.isEmpty()) {
    if (!QStringLiteral("ADHMNPSYZ").contains(pic[i])) {
      // The skipped character is not compared with the picture's. The last character is kept, so a
      // literal cannot use up the text before the next token sees it.
      if (t.size() > 1) t.remove(0, 1);
      ++i;
      continue;
    }
    QString token(pic[i++]);
    while (i < pic.size() && kTokens.contains(token + pic[i])) token += pic[i++];

    if (token == QLatin1String("DD") || token == QLatin1String("MM")) {
      QString part = TrimBlanks(t.left(2));
      // Accepts one-digit numbers: with "MM/DD/YYYY" and "5/3/2024", "5/" is cut to "5", one
      // character is removed, and the slash is left for the picture's own slash.
      if (part.size() == 2 && !IsDigitsOnly(part)) part.truncate(1);
      (token == QLatin1String("DD") ? day : month) = NumberOr(part, 0);
      t.remove(0, part.size());
    } else if (token == QLatin1String("DDD")) {
      // A short day name is dropped as three characters without being checked; the weekday does
      // not affect the date.
      t.remove(0, 3);
    } else if (token == QLatin1String("DDDD")) {
      const int k = matchName(lf.longDayNames);
      if (k >= 0) t.remove(0, lf.longDayNames[k].size());
    } else if (token == QLatin1String("MMM") || token == QLatin1String("MMMM")) {
      const int k = matchName(lf.longMonthNames);
      if (k >= 0) {
        month = k + 1;
        // MMM takes three characters off the text, MMMM the length of the locale's full name.
        t.remove(0, token.size() == 3 ? 3 : lf.longMonthNames[k].size());
      }
    } else if (token == QLatin1String("YY")) {
      year = PlaceTwoDigitYear(NumberOr(t.left(2), 0));
      t.remove(0, 2);
    } else if (token == QLatin1String("YYYY")) {
      // An unreadable year becomes 0 instead of keeping the default 1, so it does not pass for a
      // real year.
      year = NumberOr(t.left(4), 0);
      t.remove(0, 4);
    } else if (token == QLatin1String("HH") || token == QLatin1String("NN") ||
               token == QLatin1String("SS")) {
      const int v = NumberOr(TrimBlanks(t.left(2)), 0);
      (token[0] == QLatin1Char('H') ? hour : token[0] == QLatin1Char('N') ? minute : second) = v;
      t.remove(0, 2);
    } else if (token == QLatin1String("ZZ") || token == QLatin1String("ZZZ")) {
      ms = NumberOr(TrimBlanks(t.left(3)), 0);
      t.remove(0, 3);
    } else if (token == QLatin1String("AP")) {
      // Anything that does not begin with A counts as PM.
      pm = !t.startsWith(QLatin1Char('A'));
      t.remove(0, 1);
    } else if (token.startsWith(QLatin1String("AM"))) {
      pm = !t.startsWith(QLatin1String("AM"));
      t.remove(0, 2);
    }
    // Any other token (a lone letter, YYY) reads nothing.
  }
  if (pm.has_value()) {
    // Applied after the loop because the marker may stand before the hour in the picture. 3 PM
    // becomes 15, 12 PM stays 12 and 12 AM becomes 0; hours from 13 up are left alone.
    if (*pm && hour >= 1 && hour <= 11) hour += 12;
    if (!*pm && hour == 12) hour = 0;
  }
  double value = 0;
  return TryEncodeDateTimeParts(year, month, day, hour, minute, second, ms, value) ? value : 0;
}

double StrToDateTimeByPicture(const QString &text, const QString &picture) {
  // The two parameters change places in the call to ParseDateByPicture. Both are QString, so the
  // compiler does not notice a mix-up.
  return picture.isEmpty() ? StrToDateTimeIso(text) : ParseDateByPicture(picture, text);
}

bool IsValidDateByPicture(const QString &text, const QString &picture) {
  // 0 is the readers' answer for failure, so a date whose day count is 0 or less does not pass
  // either.
  return StrToDateTimeByPicture(text, picture) > 0;
}

int YearOfDate(double value) {
  DateTimeParts p;
  return TryDecodeDateTimeParts(value, p) ? p.year : 0;
}

QString NormalizeDateSeparators(const QString &text) {
  // One character replaces one, so the length that IsValidDateText compares is unchanged. Dots are
  // not converted.
  const QChar separator = CurrentLocaleFormats().dateSeparator;
  QString out = text;
  for (QChar &c : out)
    if (c == QLatin1Char('-') || c == QLatin1Char('/')) c = separator;
  return out;
}

QString DateSeparatorsToDashes(const QString &text) {
  QString out = text;
  for (QChar &c : out)
    if (c == QLatin1Char('.') || c == QLatin1Char('/')) c = QLatin1Char('-');
  return out;
}

int PlaceTwoDigitYear(int year) {
  // Integer division drops the last two digits, 2024 to 2000. With a window of 50, 24 then becomes
  // 2024 and 75 becomes 1975. The argument is expected to be 0 to 99.
  const int century = YearOfDate(Today()) / 100 * 100;
  return year < CurrentLocaleFormats().twoDigitYearCenturyWindow ? century + year
                                                                 : century - 100 + year;
}

bool TryReadLocaleDate(const QString &text, double &value) {
  const QString s = TrimBlanks(text);
  qsizetype pos = 0;
  int year = 0, month = 0, day = 0;
  // Text left after the date, such as a time, makes the reading fail.
  if (!ReadLocaleDatePart(s, pos, year, month, day) || pos != s.size()) return false;
  return TryEncodeDateTimeParts(year, month, day, 0, 0, 0, 0, value);
}

bool TryReadLocaleDateTime(const QString &text, double &value) {
  const LocaleFormats &lf = CurrentLocaleFormats();
  const QString s = TrimBlanks(text);
  qsizetype pos = 0;
  int year = 0, month = 0, day = 0;
  if (!ReadLocaleDatePart(s, pos, year, month, day)) return false;
  int hour = 0, minute = 0, second = 0;
  // A date alone is accepted and means midnight. Once anything follows, a blank, hours and minutes
  // are required.
  if (pos < s.size()) {
    if (s[pos] != QLatin1Char(' ')) return false;
    while (pos < s.size() && s[pos] == QLatin1Char(' ')) ++pos;
    int digits = 0;
    if (!ReadDigits(s, pos, 2, hour, digits)) return false;
    if (pos >= s.size() || s[pos] != lf.timeSeparator) return false;
    ++pos;
    if (!ReadDigits(s, pos, 2, minute, digits)) return false;
    if (pos < s.size() && s[pos] == lf.timeSeparator) {
      ++pos;
      if (!ReadDigits(s, pos, 2, second, digits)) return false;
    }
    while (pos < s.size() && s[pos] == QLatin1Char(' ')) ++pos;
    if (pos < s.size()) {
      const bool am = MatchesNoCase(s, pos, lf.timeAmString);
      const bool pm = !am && MatchesNoCase(s, pos, lf.timePmString);
      if (!am && !pm) return false;
      // With an AM or PM text the hour must fit a 12-hour clock. Setting 12 to 0 before adding
      // gives 0 for 12 AM and 12 for 12 PM, while 3 PM becomes 15.
      if (hour > 12) return false;
      if (hour == 12) hour = 0;
      if (pm) hour += 12;
    }
  }
  return TryEncodeDateTimeParts(year, month, day, hour, minute, second, 0, value);
}

double StrToDateLoose(const QString &text) {
  const QString normalised = NormalizeDateSeparators(text);
  double value = 0;
  // The strict test comes first because the reader alone would also take shorter forms, such as a
  // one-digit day or a two-digit year.
  if (IsValidDateText(normalised) && TryReadLocaleDate(normalised, value)) return value;
  return 0;
}

bool IsValidDateText(const QString &text) {
  const LocaleFormats &lf = CurrentLocaleFormats();
  // Today's date serves as the pattern, giving the length and the places of both separators.
  const QString sample = FormatDatePicture(lf.shortDateFormat, Today());
  if (text.size() != sample.size()) return false;
  const qsizetype first = sample.indexOf(lf.dateSeparator);
  const qsizetype second = first < 0 ? -1 : sample.indexOf(lf.dateSeparator, first + 1);
  // A short date format that does not write the separator twice lets no text pass.
  if (second < 0) return false;
  // Indexing is within bounds because the lengths were found equal above.
  if (text[first] != lf.dateSeparator || text[second] != lf.dateSeparator) return false;
  if (!IsDigitsOnly(text.left(first)) || !IsDigitsOnly(text.mid(first + 1, second - first - 1)) ||
      !IsDigitsOnly(text.mid(second + 1)))
    return false;
  double value = 0;
  // Digits in the right places can still be an impossible date, which the reader refuses.
  return TryReadLocaleDate(text, value);
}

bool IsValidDateTimeText(const QString &text) {
  double value = 0;
  // The locale reader answers with true or false, so dates at or before day 0 pass here; the two
  // other readers need a result above 0.
  if (TryReadLocaleDateTime(text, value)) return true;
  if (StrToDateTimeIso(text) > 0) return true;
  return ParseDateByPicture(QStringLiteral("MM/DD/YYYY"), text) > 0;
}

namespace {

// The reader for any text but the empty one, which passes with allowEmpty;
// blanks alone go to the reader.
bool AllowEmptyOr(bool (*reader)(const QString &, double &), const QString &text, bool allowEmpty) {
  if (text.isEmpty()) return allowEmpty;
  double value = 0;
  return reader(text, value);
}

}  // namespace

bool IsValidDateAllowEmpty(const QString &text, bool allowEmpty) {
  // Blanks alone fail even with allowEmpty, since the reader trims them and finds no digits.
  return AllowEmptyOr(TryReadLocaleDate, text, allowEmpty);
}

bool IsValidDateTimeAllowEmpty(const QString &text, bool allowEmpty) {
  return AllowEmptyOr(TryReadLocaleDateTime, text, allowEmpty);
}
