#include "tests/reports/statistics_fixture.h"

#include <QMap>
#include <QRegularExpression>

#include "reports/statistics.h"

namespace {

// The window's counts as its first statements gave them: each month of a
// year from a LIKE over the stored date texts, grouped by characters 6-7,
// and the years from the first four characters of every value. The
// statements the window runs now must give exactly these counts.
QString CountPerMonthAsBefore(DbConnection &db, int year, const QString &column) {
  QMap<QString, qint64> byMonth;
  for (const QVariantList &row :
       db.select(QStringLiteral("SELECT SUBSTR(%1, 6, 2), COUNT(*) FROM QzData WHERE %1 LIKE ? GROUP BY SUBSTR(%1, 6, 2)")
                     .arg(column),
                 {QStringLiteral("%1-%").arg(year, 4, 10, QLatin1Char('0'))})
           .rows)
    byMonth[row.value(0).toString()] += row.value(1).toLongLong();
  // Months 01 to 12; any other text counts nowhere.
  QString counts;
  for (int month = 1; month <= 12; ++month)
    counts += QString::number(byMonth.value(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')))) + QLatin1Char('\t');
  return counts;
}

QList<int> YearsAsBefore(DbConnection &db, const QString &column) {
  static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
  QList<int> years;
  for (const QVariantList &row :
       db.select(QStringLiteral("SELECT SUBSTR(%1, 1, 4) FROM QzData WHERE %1 IS NOT NULL GROUP BY SUBSTR(%1, 1, 4)")
                     .arg(column))
           .rows) {
    const QString text = row.value(0).toString();
    if (year.match(text).hasMatch() && text.toInt() >= 1) years.append(text.toInt());
  }
  return years;
}

StatisticsYears YearRangeAsBefore(DbConnection &db, int currentYear) {
  const QList<int> firsts = YearsAsBefore(db, QStringLiteral("UTFARDAT")) + YearsAsBefore(db, QStringLiteral("GILTIGTFRM"));
  const QList<int> lasts = YearsAsBefore(db, QStringLiteral("GILTIGTTOM"));
  StatisticsYears range;
  range.first = firsts.isEmpty() ? currentYear : *std::min_element(firsts.begin(), firsts.end());
  range.last = lasts.isEmpty() ? currentYear : *std::max_element(lasts.begin(), lasts.end());
  if (range.last < currentYear) range.last = currentYear;
  if (range.last < range.first) range.last = range.first;
  return range;
}


TEST_P(statistics, CountPerMonth) {
  if (!ready()) return;
  EXPECT_EQ(CountPerMonth(*db_, 2018, StatisticsField::Utfardat), "0\t0\t0\t0\t1\t3\t0\t0\t0\t0\t0\t0\t");
  EXPECT_EQ(CountPerMonth(*db_, 2018, StatisticsField::Giltigtfrm), "0\t0\t0\t0\t1\t2\t0\t0\t0\t0\t0\t0\t");
  EXPECT_EQ(CountPerMonth(*db_, 2018, StatisticsField::Giltigttom), "0\t0\t0\t0\t1\t2\t0\t0\t0\t0\t0\t0\t");
  // The removed card counts like any other.
  EXPECT_EQ(CountPerMonth(*db_, 2015, StatisticsField::Utfardat), "0\t0\t1\t0\t1\t0\t0\t0\t0\t0\t0\t1\t");
  EXPECT_EQ(CountPerMonth(*db_, 2030, StatisticsField::Utfardat), QString("0\t").repeated(12));
  // Values that are no month count nowhere.
  insertCard(100, "2018-13-01", "2018-6-01", QVariant());
  insertCard(101, "2018-", "2018", "2018-00-01");
  EXPECT_EQ(CountPerMonth(*db_, 2018, StatisticsField::Utfardat), "0\t0\t0\t0\t1\t3\t0\t0\t0\t0\t0\t0\t");
  EXPECT_EQ(CountPerMonth(*db_, 2018, StatisticsField::Giltigtfrm), "0\t0\t0\t0\t1\t2\t0\t0\t0\t0\t0\t0\t");
  EXPECT_EQ(CountPerMonth(*db_, 2018, StatisticsField::Giltigttom), "0\t0\t0\t0\t1\t2\t0\t0\t0\t0\t0\t0\t");
}

TEST_P(statistics, YearRange) {
  if (!ready()) return;
  StatisticsYears years = StatisticsYearRange(*db_, 2018);
  EXPECT_EQ(years.first, 2010);
  EXPECT_EQ(years.last, 2023);
  years = StatisticsYearRange(*db_, 2025);
  EXPECT_EQ(years.first, 2010);
  EXPECT_EQ(years.last, 2025);
  // Values beginning with no year do not count.
  insertCard(100, "abcd-01-01", "", "abcd-01-01");
  insertCard(101, "0000-01-01", "20x9", "99x9-01-01");
  years = StatisticsYearRange(*db_, 2018);
  EXPECT_EQ(years.first, 2010);
  EXPECT_EQ(years.last, 2023);

  db_->execute(QStringLiteral("DELETE FROM QzData"));
  years = StatisticsYearRange(*db_, 2018);
  EXPECT_EQ(years.first, 2018);
  EXPECT_EQ(years.last, 2018);
}

// The first year comes from whichever of UTFARDAT and GILTIGTFRM holds
// one: a column with no year at all (NULL, empty, no date) gives none, not
// this year, and the other column's smallest year stands.
TEST_P(statistics, FirstYearFromTheColumnThatHasOne) {
  if (!ready()) return;
  struct Case {
    const char *name;
    QVariant utfardat[3];
    QVariant giltigtfrm[3];
    int first;
  };
  const Case cases[] = {
      {"no GILTIGTFRM", {"2015-03-01", "2012-11-30", "2016-01-01"}, {QVariant(), "", "ingen"}, 2012},
      {"no UTFARDAT", {QVariant(), "", "x"}, {"2016-05-05", "2013-02-01", "2014-12-31"}, 2013},
      {"the smaller in UTFARDAT", {"2011-01-01", QVariant(), ""}, {"2014-01-01", "2013-01-01", QVariant()}, 2011},
      {"the smaller in GILTIGTFRM", {"2017-01-01", "2016-06-01", QVariant()}, {QVariant(), "abcd", "2015-09-09"}, 2015},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    db_->execute(QStringLiteral("DELETE FROM QzData"));
    for (int i = 0; i < 3; ++i) insertCard(100 + i, c.utfardat[i], c.giltigtfrm[i], "2024-01-01");
    const StatisticsYears years = StatisticsYearRange(*db_, 2018);
    EXPECT_EQ(years.first, c.first);
    EXPECT_EQ(years.last, 2024);
  }
}

// Every count of the window, on a register of edge dates in every status,
// is the count of the statements it was first written with: month ends, the
// leap day, the turn of the year, the first and last years there are, empty
// and NULL dates, and texts that are no date or only begin like one.
TEST_P(statistics, CountsAsTheFirstStatementsGaveThem) {
  if (!ready()) return;
  const QStringList dates = {
      "2024-01-31", "2024-02-29", "2023-02-28", "2024-03-01", "2024-04-30", "2024-06-30", "2024-12-31",
      "2025-01-01", "2023-12-31", "2024-09-30", "2024-10-01", "2024-11-30", "2024-1-05",  "2024-13-01",
      "2024-00-15", "2024-",      "2024",       "20240301",   "2024/03/01", " 2024-03-0", "2024-03-0 ",
      "24-03-01",   "",           "abcd-01-01", "0000-01-01", "0001-01-01", "0999-12-31", "9999-12-31",
      "2024-ab-01", "2024-1",     "2024-1a",    "2o24-05-05", "２０２４-05-01", "2024-05-0Z", "2024_05_01",
      "2024%05-01", "ÅÄÖ-05-01",  "2024-05",    "2024--05",   "2024-7-7",   "2024-08-1",  "2024-02-30"};
  const QList<QVariant> statuses = {-7, -4, -1, 0, 1, 2, 3, 4, 5, 6, 7, QVariant()};
  int id = 1000;
  // Each date in each column, beside other dates in the other two, and
  // NULL in one column of every third card.
  for (int i = 0; i < dates.size(); ++i) {
    for (int column = 0; column < 3; ++column) {
      QVariantList values = {dates.at(i), dates.at((i + 7) % dates.size()), dates.at((i + 19) % dates.size())};
      std::rotate(values.begin(), values.begin() + column, values.end());
      if (id % 3 == 0) values[(column + 1) % 3] = QVariant();
      db_->execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, STATUS, UTFARDAT, GILTIGTFRM, GILTIGTTOM) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {id, id, statuses.at(id % statuses.size()), values.at(0), values.at(1), values.at(2)});
      ++id;
    }
  }
  const std::pair<StatisticsField, QString> fields[] = {{StatisticsField::Utfardat, QStringLiteral("UTFARDAT")},
                                                        {StatisticsField::Giltigtfrm, QStringLiteral("GILTIGTFRM")},
                                                        {StatisticsField::Giltigttom, QStringLiteral("GILTIGTTOM")}};
  for (const int year : {0, 1, 2, 24, 999, 1000, 2010, 2015, 2018, 2019, 2023, 2024, 2025, 2026, 9998, 9999}) {
    for (const auto &[field, column] : fields) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(column).arg(year).toStdString());
      EXPECT_EQ(CountPerMonth(*db_, year, field), CountPerMonthAsBefore(*db_, year, column));
    }
  }
  EXPECT_NE(CountPerMonth(*db_, 2024, StatisticsField::Utfardat), QStringLiteral("0\t").repeated(12));
  const auto sameRange = [this](int current) {
    const StatisticsYears now = StatisticsYearRange(*db_, current);
    const StatisticsYears before = YearRangeAsBefore(*db_, current);
    EXPECT_EQ(QStringLiteral("%1-%2").arg(now.first).arg(now.last), QStringLiteral("%1-%2").arg(before.first).arg(before.last))
        << "this year " << current;
  };
  for (const int current : {1, 2018, 2024, 2030, 9999}) sameRange(current);
  EXPECT_EQ(StatisticsYearRange(*db_, 2018).first, 1);
  EXPECT_EQ(StatisticsYearRange(*db_, 2018).last, 9999);
  // Without the first and last years, the years of the register's own cards.
  db_->execute(QStringLiteral("UPDATE QzData SET UTFARDAT = NULL WHERE UTFARDAT LIKE '0%' OR UTFARDAT LIKE '9%'"));
  db_->execute(QStringLiteral("UPDATE QzData SET GILTIGTFRM = '' WHERE GILTIGTFRM LIKE '0%'"));
  db_->execute(QStringLiteral("UPDATE QzData SET GILTIGTTOM = 'x' WHERE GILTIGTTOM LIKE '9%'"));
  for (const int current : {1, 2018, 2024, 2030, 9999}) sameRange(current);
  EXPECT_EQ(StatisticsYearRange(*db_, 2018).first, 2010);
  EXPECT_EQ(StatisticsYearRange(*db_, 2018).last, 2025);
}

INSTANTIATE_TEST_SUITE_P(, statistics, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
