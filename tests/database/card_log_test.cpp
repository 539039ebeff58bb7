// The card log: rows written for a card's events, and the log rebuilt from
// the cards' dates.
#include <gtest/gtest.h>

#include "card_data_fixture.h"
#include "tests/support/recording_progress.h"
#include "database/card_data/card_log.h"
#include "database/record_set.h"

namespace {

// The log's rows in LogID order, as "type id pid status data user date" with
// NULL written as "-".
QStringList LogRows(DbConnection &db) {
  QStringList rows;
  const DbRows read = db.select(QStringLiteral(
      "select LogType, id, pid, status, data, LogUser, LogDate from Log order by LogID"));
  for (const QVariantList &row : read.rows) {
    QStringList values;
    for (const QVariant &v : row) values.append(v.isNull() ? QStringLiteral("-") : v.toString());
    rows.append(values.join(QLatin1Char('|')));
  }
  return rows;
}

}  // namespace

MORVIK_CARD_DATA_SUITE(cardlog);

TEST_P(cardlog, WriteCardLog) {
  cardRegister();
  const ScopedLocaleFormats us(UsFormats());
  const ScopedClock clock(FixedMoment());
  RecordSet cards(db_);
  cards.SetSql(QStringLiteral("select * from QzData where ID_KORT in (4, 7) order by ID_KORT"));
  cards.Open();
  EXPECT_TRUE(WriteCardLog(kLogPrinted, cards));  // card 4, status 2
  cards.Next();                                   // card 7, status 0, no number
  EXPECT_TRUE(WriteCardLog(kLogRemoved, cards));
  EXPECT_TRUE(WriteCardLog(0, cards));
  EXPECT_EQ(LogRows(*db_), (QStringList{
                               QStringLiteral("4|4|2|2|-|lisa|2018-06-12 10:15:30"),
                               QStringLiteral("9|7|4|-|1234--39M-F|lisa|2018-06-12 10:15:30"),
                               QStringLiteral("0|-|-|-|-|lisa|2018-06-12 10:15:30"),
                           }));
}

TEST_P(cardlog, InsertLogRecord) {
  emptyRegister();
  const ScopedClock clock(FixedMoment());
  SetCurrentLogin(QStringLiteral("o'Neil \"x\" \\"));
  EXPECT_TRUE(InsertLogRecord(*db_, kLogBlockService, 12, 0, nullptr, QString(), QString(),
                              QStringLiteral("svar 'ok' \"200\" C:\\tmp"), -1));
  EXPECT_TRUE(InsertLogRecord(*db_, kLogChanged, 0, 3, nullptr, QStringLiteral("2001-02-03"),
                              QStringLiteral("kalle"), QString(), 4));
  // Into a log set in insert state, which the caller posts.
  RecordSet log(db_);
  log.SetSql(QStringLiteral("select * from Log where 1 = 2"));
  log.Open();
  log.Append();
  InsertLogRecord(*db_, kLogCreated, 5, 6, &log, QStringLiteral("2010-01-01"), QStringLiteral("lisa"),
                  QStringLiteral("d"), 1);
  EXPECT_EQ(count(QStringLiteral("Log")), 2);
  log.Post();
  EXPECT_EQ(LogRows(*db_), (QStringList{
                               QStringLiteral("6|12|-|-|svar 'ok' \"200\" C:\\tmp|o'Neil \"x\" \\|2018-06-12 10:15:30"),
                               QStringLiteral("3|-|3|4|-|kalle|2001-02-03"),
                               QStringLiteral("1|5|6|1|d|lisa|2010-01-01"),
                           }));
  // Without the table nothing is inserted.
  db_->execute(QStringLiteral("drop table Log"));
  EXPECT_FALSE(InsertLogRecord(*db_, kLogCreated, 1, 1, nullptr, QString(), QString(), QString(), 1));
}

TEST_P(cardlog, RebuildCardLog) {
  emptyRegister();
  db_->execute(QStringLiteral(
      "insert into QzData (ID_KORT, ID_PERSON, STATUS, SKAPAT, SENAST, UTSKRIVET, SIGNATUR) values "
      "(1, 10, 1, '2018-01-05', NULL, '2018-01-07', 'kalle'), "
      "(2, 11, 2, '2018-01-06', '2018-01-06', NULL, 'lisa'), "
      "(3, 11, 0, NULL, NULL, NULL, 'lisa')"));
  db_->execute(QStringLiteral("insert into Log (LogType, id, LogUser, LogDate) values (4, 99, 'x', 'y')"));
  RecordingReporter progress;
  RebuildCardLog(*db_);
  // A step per event, then one for the latest statuses, each pass closed.
  EXPECT_EQ(progress.calls, (QStringList{QStringLiteral("Skapar logg... /4"), QStringLiteral("step"),
                                         QStringLiteral("step"), QStringLiteral("step"), QStringLiteral("step"),
                                         QStringLiteral("end"), QStringLiteral("Sätter status på senaste logning... /1"),
                                         QStringLiteral("step"), QStringLiteral("end")}));
  // Date order, then type; the latest row of each card carries its status.
  EXPECT_EQ(LogRows(*db_), (QStringList{
                               QStringLiteral("1|1|10|-|-|kalle|2018-01-05"),
                               QStringLiteral("1|2|11|-|-|lisa|2018-01-06"),
                               QStringLiteral("3|2|11|2|-|lisa|2018-01-06"),
                               QStringLiteral("4|1|10|1|-|kalle|2018-01-07"),
                           }));
}

TEST_P(cardlog, RebuildCardLogOfTheCardSet) {
  cardRegister();
  RebuildCardLog(*db_);
  EXPECT_EQ(value(QStringLiteral("select count(*) from Log")).toInt(),
            value(QStringLiteral("select count(SKAPAT) + count(SENAST) + count(UTSKRIVET) from QzData")).toInt());
  // Every card's latest row has the card's status (a status of 0 or below
  // is written as it is).
  const DbRows latest = db_->select(QStringLiteral(
      "select l.status, q.STATUS from Log l join QzData q on q.ID_KORT = l.id "
      "where l.LogID in (select max(LogID) from Log group by id)"));
  EXPECT_EQ(latest.rows.size(), 15);
  for (const QVariantList &row : latest.rows) EXPECT_EQ(row.at(0).toInt(), row.at(1).toInt());
  EXPECT_EQ(value(QStringLiteral("select count(*) from Log where status is not null")).toInt(), 15);
}
