/*
 * Builds short display texts from a card row or a typed text, and looks values up in the card
 * table. The row readers go through FieldText, so a column the set lacks reads as the empty text,
 * and hand the result to plain string functions that need no database. Both look-ups give the
 * empty text when their query fails, so a caller cannot tell a failure from no match.
 */
#include "database/card_data/card_values.h"

#include <QSet>

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "database/table_catalogue.h"

namespace {

const QString kCardTable = QStringLiteral("QzData");

QString FieldText(const RecordSet &set, const QString &name) {
  const RecordField *field = set.FindField(name);
  return field ? field->AsString() : QString();
}

bool AllDigits(const QString &text) {
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return !text.isEmpty();
}

// The latest year ending in the two digits TwoDigits that is not after
// Latest.
int LatestYearEndingIn(int twoDigits, int latest) {
  // The + 100 keeps the left side of % from going negative, where C++ would give a negative
  // remainder. With Latest 2024, 18 gives 2024 - 6 = 2018 and 30 gives 2024 - 94 = 1930.
  return latest - ((latest % 100 - twoDigits + 100) % 100);
}

}  // namespace

QString JoinFirstLastName(const QString &firstName, const QString &lastName) {
  QString result;
  if (!firstName.isEmpty()) result = firstName + QLatin1Char(' ');
  if (!lastName.isEmpty()) result += lastName;
  return result;
}

QString GetFullName(const RecordSet &cards) {
  return JoinFirstLastName(FieldText(cards, QStringLiteral("fnamn")),
                           FieldText(cards, QStringLiteral("enamn")));
}

QString BirthYearFromPersonnr(const QString &personnr) {
  if (personnr.isEmpty() || personnr.size() == 4) return personnr;
  // Must be asked before the signs are cut below, or the hundred-year mark is lost.
  const bool hundredPlus = personnr.contains(QLatin1Char('+'));
  QString rest = personnr;
  rest.remove(QLatin1Char('-'));
  rest.remove(QLatin1Char('+'));
  if (rest.size() == 2 || rest.size() == 6 || rest.size() == 10) {
    const QString twoDigits = rest.left(2);
    // Without two digits there is no year to reckon with, so the text just gets "19" in front:
    // "A5" gives "19A5".
    if (!AllDigits(twoDigits)) return (QStringLiteral("19") + rest).left(4);
    // In 2024, "180503+1234" is reckoned from 1924 and gives 1918; with "-" it gives 2018.
    const int latest = YearOfDate(Now()) - (hundredPlus ? 100 : 0);
    return QString::number(LatestYearEndingIn(twoDigits.toInt(), latest)).rightJustified(4, QLatin1Char('0'));
  }
  return rest.left(4);
}

QString GetBirthYear(const RecordSet &cards) {
  return BirthYearFromPersonnr(FieldText(cards, QStringLiteral("personnr")));
}

QString FormatDateMonthAbbrev(const QString &dateText) {
  static const char *const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAJ", "JUN",
                                        "JUL", "AUG", "SEP", "OKT", "NOV", "DEC"};
  int year = 0, month = 0, day = 0;
  if (dateText.size() == 10) {
    const double value = StrToDateTimeIso(dateText);
    DateTimeParts parts;
    if (value == 0 || !TryDecodeDateTimeParts(value, parts)) return QString();
    year = parts.year, month = parts.month, day = parts.day;
  } else if (dateText.size() == 8 && AllDigits(dateText)) {
    double value = 0;
    year = dateText.left(4).toInt(), month = dateText.mid(4, 2).toInt(), day = dateText.mid(6, 2).toInt();
    if (!TryEncodeDateTimeParts(year, month, day, 0, 0, 0, 0, value)) return QString();
  } else {
    return QString();
  }
  // The month indexes kMonths, so both branches above must have refused an impossible date by now.
  // The day is not padded, the year is filled to four digits.
  return QStringLiteral("%1-%2-%3")
      .arg(day)
      .arg(QLatin1String(kMonths[month - 1]))
      .arg(year, 4, 10, QLatin1Char('0'));
}

QString GetPostNrOrtList(DbConnection &connection) {
  std::unique_ptr<RecordSet> query;
  if (!OpenQuery(QStringLiteral("SELECT DISTINCT PostNrOrt FROM QzData"), connection, true, query))
    return QString();
  const QString tidy = TidyLines(DataSetToText(*query), true, false);
  // Values that differ only in trailing blanks are one line once tidied.
  QString result;
  // The set only filters; the result is built in line order, which keeps the order of the query.
  QSet<QString> seen;
  const QStringList lines = tidy.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  for (const QString &line : lines) {
    if (seen.contains(line)) continue;
    seen.insert(line);
    result += line + QStringLiteral("\r\n");
  }
  return result;
}

QString AutoCompleteValue(DbConnection &connection, const QString &column, const QString &typed) {
  // A column name cannot be a query parameter and goes into the SQL text itself, so it must be a
  // known column first. The typed text goes as a parameter.
  if (!IsKnownTableField(connection, kCardTable, column)) return QString();
  try {
    const QString sql = QStringLiteral("Select Top 1 [%1] From [QzData] where [%1] like ? order by [%1]")
                            .arg(column);
    return connection.selectValue(sql, {typed + QLatin1Char('%')}).toString();
  } catch (const DbError &) {
    return QString();
  }
}
