#include "reports/statistics.h"

#include <QRegularExpression>
#include <array>

#include "database/db_connection.h"

namespace {

QString ColumnOf(StatisticsField field) {
  switch (field) {
    case StatisticsField::Utfardat: return QStringLiteral("UTFARDAT");
    case StatisticsField::Giltigtfrm: return QStringLiteral("GILTIGTFRM");
    case StatisticsField::Giltigttom: return QStringLiteral("GILTIGTTOM");
  }
  return QString();
}

// The years (1 to 9999) that begin values of the column.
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

}  // namespace

QString CountPerMonth(DbConnection &connection, int year, StatisticsField field) {
  const QString column = ColumnOf(field);
  std::array<qint64, 12> counts{};
  const DbRows rows = connection.select(
      QStringLiteral("SELECT SUBSTR(%1, 6, 2), COUNT(*) FROM QzData WHERE %1 LIKE ? GROUP BY SUBSTR(%1, 6, 2)")
          .arg(column),
      {QStringLiteral("%1-%").arg(year, 4, 10, QLatin1Char('0'))});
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
  QList<int> firsts = YearsOf(connection, QStringLiteral("UTFARDAT")) + YearsOf(connection, QStringLiteral("GILTIGTFRM"));
  const QList<int> lasts = YearsOf(connection, QStringLiteral("GILTIGTTOM"));
  StatisticsYears range;
  range.first = firsts.isEmpty() ? currentYear : *std::min_element(firsts.begin(), firsts.end());
  range.last = lasts.isEmpty() ? currentYear : *std::max_element(lasts.begin(), lasts.end());
  if (range.last < currentYear) range.last = currentYear;
  if (range.last < range.first) range.last = range.first;
  return range;
}
