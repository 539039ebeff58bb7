#include "tests/reports/statistics_fixture.h"

#include "reports/statistics.h"

namespace {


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

INSTANTIATE_TEST_SUITE_P(, statistics, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
