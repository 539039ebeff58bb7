/*
 * Builds tagged records of counts over QzData: one count query runs per tag, and SetTagValue folds
 * each result into a growing record text. The overloads without a connection take the register's
 * connection and dialect flag and hand them to the ones that do the work. CountCards compares
 * dates with a given day or today, GetYearStatistics with the bounds of a calendar year. A
 * database error in one of CountCards' counts becomes 0, so the other tags are still filled. When
 * the highest diary number cannot be read, FallbackDiaryNumber looks for one by walking a
 * RecordSet backwards.
 */
#include "database/queries/statistics.h"

#include <QStringList>

#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "database/db_connection.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"

namespace {

QString DayLiteral(double day, bool jet) { return SqlDateLiteral(DateToIsoStr(day), jet); }
QString TodayLiteral(bool jet) { return DayLiteral(Today(), jet); }

// The first field of the statement's first row as an integer; 0 on failure.
qint64 CountOrZero(DbConnection &connection, const QString &sql) {
  // DbError is the one exception turned into a number; anything else still leaves the function.
  try {
    return connection.selectValue(sql).toLongLong();
  } catch (const DbError &) {
    return 0;
  }
}

}  // namespace

QString FallbackDiaryNumber(DbConnection &connection, bool jet) {
  std::unique_ptr<RecordSet> query;
  const QString sql = QStringLiteral("SELECT DiarieNr FROM QzData Where DiarieNr <> '' and skapat <= ") +
                      TodayLiteral(jet);
  if (!OpenQuery(sql, connection, true, query)) return QStringLiteral("0");
  query->Last();
  // RecNo counts from 1 and is 0 in an empty set, which therefore goes straight to the "0" below.
  // With the rows "A", "17", "x" the walk starts at "x", steps back and returns "17".
  while (!query->Bof() && query->RecNo() > 1) {
    const QString number = query->Field(0)->AsString();
    if (IsIntegerStr(number)) return number;
    query->Prior();
  }
  return QStringLiteral("0");
}

QString CountCards(DbConnection &connection, bool jet) { return CountCards(connection, jet, Today()); }

QString CountCards(DbConnection &connection, bool jet, double day) {
  // The literal is made once, so the conditions below compare with the same day even if midnight
  // passes while the counts run.
  const QString today = DayLiteral(day, jet);
  const QString from = QStringLiteral("SELECT Count(*) FROM QzData");
  // A card in state 1, 3 or 4 is split by its end date: with 2024-05-10 as the day, a Status 3
  // card ending that day is "Spärrade", and one ending 2024-05-09 is "Utgångna".
  const std::pair<const char *, QString> counts[] = {
      {"Kort", from},
      {"Personer", from + QStringLiteral(" Where PFilter = 1")},
      {"Kvinnor", from + QStringLiteral(" Where PFilter = 1 and Kon = 0")},
      {"Män", from + QStringLiteral(" Where PFilter = 1 and Kon = 1")},
      {"Passagerare", from + QStringLiteral(" Where PFilter = 1 and Passage = 1")},
      {"Förare", from + QStringLiteral(" Where PFilter = 1 and Passage = 2")},
      {"Giltiga", from + QStringLiteral(" Where Status = 1 AND GiltigtTom >= ") + today},
      {"Klara", from + QStringLiteral(" Where Status = 2")},
      {"Spärrade", from + QStringLiteral(" Where Status = 3 AND GiltigtTom >= ") + today},
      {"Makulerade", from + QStringLiteral(" Where Status = 4 AND GiltigtTom >= ") + today},
      {"Ansökningar", from + QStringLiteral(" Where Status = 5")},
      {"Avslag", from + QStringLiteral(" Where Status = 6")},
      {"Utgångna",
       from + QStringLiteral(" Where (Status = 1 or Status = 3 or Status = 4) AND GiltigtTom < ") + today},
  };
  QString record;
  // SetTagValue returns the extended record, so each turn must pass on the result of the one
  // before. The keys hold Swedish letters and need fromUtf8.
  for (const auto &[key, sql] : counts)
    record = SetTagValue(QString::fromUtf8(key), QString::number(CountOrZero(connection, sql)), record);

  QString diary;
  try {
    // Max over no rows gives a row with NULL, which becomes an empty text here; the fallback is
    // for a query that fails.
    const QVariant max =
        connection.selectValue(QStringLiteral("SELECT Max(DiarieNr) FROM QzData where skapat <= ") + today);
    diary = max.isNull() ? QString() : max.toString();
  } catch (const DbError &) {
    diary = FallbackDiaryNumber(connection, jet);
  }
  return SetTagValue(QStringLiteral("Diarienr"), diary, record);
}

// The conditions are composed as texts and then counted one by one: five groups with a total and
// four breakdowns, and two counts after them, make 27 queries per call.
QString GetYearStatistics(DbConnection &connection, bool jet, int year) {
  const QString first = SqlDateLiteral(QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0')), jet);
  // The upper bound is the first day of the next year and is itself left out, so a text such as
  // "2023-12-31 14:00" still falls within 2023.
  const QString next = SqlDateLiteral(QStringLiteral("%1-01-01").arg(year + 1, 4, 10, QLatin1Char('0')), jet);
  const QString last = SqlDateLiteral(QStringLiteral("%1-12-31").arg(year, 4, 10, QLatin1Char('0')), jet);
  const QString applied = QStringLiteral("(Utfardat >= %1) and (Utfardat < %2)").arg(first, next);
  const QString approved = QStringLiteral("(Status <> 5) and (Status <> 6)");
  const QString made = QStringLiteral("(GiltigtFrm >= %1) and (GiltigtFrm < %2)").arg(first, next);
  // Both places marked %2 get the year's last day, and both comparisons include it: a permit that
  // starts or ends on 31 December counts.
  const QString validAtEnd =
      QStringLiteral("%1 and (GiltigtTom >= %2) and (GiltigtFrm <= %2)").arg(approved, last);

  const auto count = [&connection](const QString &where) {
    return QString::number(CountRows(QStringLiteral("QzData"), where, connection));
  };
  const std::pair<const char *, QString> breakdowns[] = {
      {"F", QStringLiteral("(Passage = 2)")},
      {"P", QStringLiteral("(Passage = 1)")},
      {"K", QStringLiteral("(Kon = 0)")},
      {"M", QStringLiteral("(Kon = 1)")},
  };
  const std::pair<const char *, QString> groups[] = {
      {"AnsThisYear", applied},
      {"AvsThisYear", QStringLiteral("(Status = 6) and ") + applied},
      {"GodThisYear", approved + QStringLiteral(" and ") + applied},
      {"TillThisYear", approved + QStringLiteral(" and ") + made},
      {"LastNewYearEve", validAtEnd},
  };
  QString record;
  for (const auto &[key, condition] : groups) {
    const QString name = QString::fromUtf8(key);
    record = SetTagValue(name, count(condition), record);
    const bool madeGroup = name == QLatin1String("TillThisYear");
    for (const auto &[letter, extra] : breakdowns) {
      // The manufactured cards' breakdowns name their own condition first.
      const QString where = madeGroup ? QStringLiteral("%1 and %2").arg(extra, condition)
                                      : QStringLiteral("%1 and %2").arg(condition, extra);
      record = SetTagValue(name + QString::fromUtf8(letter), count(where), record);
    }
  }
  // These two narrow validAtEnd, so their cards are also part of "LastNewYearEve", whose condition
  // leaves out states 5 and 6 alone.
  record = SetTagValue(QStringLiteral("LastNewYearEveSparr"),
                       count(QStringLiteral("%1 and (Status = 3)").arg(validAtEnd)), record);
  return SetTagValue(QStringLiteral("LastNewYearEveMak"),
                     count(QStringLiteral("%1 and (Status = 4)").arg(validAtEnd)), record);
}

namespace {

// The register's connection; before the first OpenDatabase one that is not
// open, on which every count fails.
DbConnection &RegisterConnection() {
  if (TfrmDB *module = frmDB()) return module->ADOConnection1;
  static DbConnection closed;
  return closed;
}

}  // namespace

QString CountCards() { return CountCards(RegisterConnection(), RegisterUnit().JetDialect); }

QString GetYearStatistics(int year) {
  return GetYearStatistics(RegisterConnection(), RegisterUnit().JetDialect, year);
}
