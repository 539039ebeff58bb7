#include "reports/statistics.h"

#include <QRegularExpression>
#include <array>

#include "database/db_connection.h"
#include "database/filter_clauses.h"
#include "database/register/register_schema.h"

namespace {

QString ColumnOf(StatisticsField field) {
  switch (field) {
    case StatisticsField::Utfardat: return QStringLiteral("UTFARDAT");
    case StatisticsField::Giltigtfrm: return QStringLiteral("GILTIGTFRM");
    case StatisticsField::Giltigttom: return QStringLiteral("GILTIGTTOM");
  }
  return QString();
}

// The range of the column's sort index (its collation: SWEDISH on SQLite,
// the database's own on PostgreSQL where that sorts in Swedish) that holds
// every value beginning with the text, for the engine to seek in; empty
// where the engine cannot be given one. The range holds more than those
// values: the exact condition goes beside it.
QString IndexRange(DbConnection &connection, const QString &column, const QString &start) {
  if (connection.backend() == DbBackend::SQLite) return database::BuildPrefixRangeCondition(column, start, QStringLiteral("SWEDISH"));
  if (connection.backend() == DbBackend::PostgreSQL && CardListRangeSeek(connection))
    return database::BuildPrefixRangeCondition(column, start, QString());
  return QString();
}

// A value of the column that begins with a year, 0001 to 9999: four ASCII
// digits, not all of them 0.
QString BeginsWithYear(DbConnection &connection, const QString &column) {
  const QString year = QStringLiteral("SUBSTR(%1, 1, 4)").arg(column);
  const QString digits = connection.backend() == DbBackend::PostgreSQL
                             ? QStringLiteral("%1 ~ '^[0-9]{4}$'").arg(year)
                             : QStringLiteral("%1 GLOB '[0-9][0-9][0-9][0-9]'").arg(year);
  return QStringLiteral("%1 AND %2 <> '0000'").arg(digits, year);
}

// The order of the column's sort index, either way.
QString IndexOrder(DbConnection &connection, const QString &column, bool descending) {
  if (connection.backend() == DbBackend::SQLite)
    return QStringLiteral("%1 COLLATE SWEDISH %2").arg(column, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
  return QStringLiteral("%1 %2").arg(column, descending ? QStringLiteral("DESC NULLS LAST") : QStringLiteral("ASC NULLS FIRST"));
}

// The smallest or the largest year (1 to 9999) beginning a value of the
// column; 0 for none. Values that begin with a year are in the order of
// their years in any collation whose digits have a weight each, in the
// order of their values: the first such value of the sort index, read from
// the end where the years lie, has the year asked for. Values between that
// begin with none are passed over.
int YearAtEnd(DbConnection &connection, const QString &column, bool largest) {
  // No value that begins with a year sorts before "0001".
  QString where = QStringLiteral("%1 IS NOT NULL AND %2").arg(column, BeginsWithYear(connection, column));
  if (!largest) {
    where += connection.backend() == DbBackend::SQLite ? QStringLiteral(" AND %1 COLLATE SWEDISH >= '0001'").arg(column)
                                                        : QStringLiteral(" AND %1 >= '0001'").arg(column);
  }
  const DbRows rows = connection.select(QStringLiteral("SELECT SUBSTR(%1, 1, 4) FROM QzData WHERE %2 ORDER BY %3 LIMIT 1")
                                            .arg(column, where, IndexOrder(connection, column, largest)));
  return rows.rows.isEmpty() ? 0 : rows.rows.first().value(0).toString().toInt();
}

// The years (1 to 9999) that begin values of the column, read from every
// value: on engines that are given neither the sort index's order nor its
// ranges.
QList<int> YearsOf(DbConnection &connection, const QString &column) {
  static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
  QList<int> years;
  const DbRows rows = connection.select(
      QStringLiteral("SELECT SUBSTR(%1, 1, 4) FROM QzData WHERE %1 IS NOT NULL GROUP BY SUBSTR(%1, 1, 4)").arg(column));
  for (const QVariantList &row : rows.rows) {
    const QString text = row.value(0).toString();
    if (year.match(text).hasMatch() && text.toInt() >= 1) years.append(text.toInt());
  }
  return years;
}

// The smallest or largest of the years of the columns; 0 for none.
int YearOf(DbConnection &connection, const QStringList &columns, bool largest) {
  int found = 0;
  for (const QString &column : columns) {
    const bool indexed = connection.backend() == DbBackend::SQLite || connection.backend() == DbBackend::PostgreSQL;
    QList<int> years = indexed ? QList<int>{YearAtEnd(connection, column, largest)} : YearsOf(connection, column);
    years.removeAll(0);
    for (const int year : years)
      if (found == 0 || (largest ? year > found : year < found)) found = year;
  }
  return found;
}

}  // namespace

QString CountPerMonth(DbConnection &connection, int year, StatisticsField field) {
  const QString column = ColumnOf(field);
  const QString start = QStringLiteral("%1-").arg(year, 4, 10, QLatin1Char('0'));
  // The values beginning with the year and "-" (as LIKE 'yyyy-%' finds them:
  // digits and "-" have no case), sought in the column's sort index where
  // the engine can.
  QString where = QStringLiteral("SUBSTR(%1, 1, %2) = ?").arg(column).arg(start.size());
  const QString range = IndexRange(connection, column, start);
  if (!range.isEmpty()) where = QStringLiteral("(%1) AND %2").arg(range, where);
  std::array<qint64, 12> counts{};
  const DbRows rows = connection.select(
      QStringLiteral("SELECT SUBSTR(%1, 6, 2), COUNT(*) FROM QzData WHERE %2 GROUP BY SUBSTR(%1, 6, 2)").arg(column, where),
      {start});
  static const QRegularExpression month(QStringLiteral("^(0[1-9]|1[0-2])$"));
  for (const QVariantList &row : rows.rows) {
    const QString text = row.value(0).toString();
    if (month.match(text).hasMatch()) counts[size_t(text.toInt() - 1)] += row.value(1).toLongLong();
  }
  QString result;
  for (const qint64 count : counts) result += QString::number(count) + QLatin1Char('\t');
  return result;
}

StatisticsYears StatisticsYearRange(DbConnection &connection, int currentYear) {
  const int first = YearOf(connection, {QStringLiteral("UTFARDAT"), QStringLiteral("GILTIGTFRM")}, false);
  const int last = YearOf(connection, {QStringLiteral("GILTIGTTOM")}, true);
  StatisticsYears range;
  range.first = first == 0 ? currentYear : first;
  range.last = last == 0 ? currentYear : last;
  if (range.last < currentYear) range.last = currentYear;
  if (range.last < range.first) range.last = range.first;
  return range;
}
