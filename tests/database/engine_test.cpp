// The same statements, in the program's Jet/T-SQL idiom, on a real SQLite
// file and on PostgreSQL.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <QTimeZone>
#include <atomic>
#include <ctime>
#include <thread>

#include "backend_fixture.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/sqlite_functions.h"

namespace {

// The client runs in another zone than the test server (UTC).
const bool kClientInStockholm = [] {
  // Runs during static initialisation, before main starts a test. tzset makes the C library take
  // up the new TZ. With client and server both in UTC, a missing conversion would go unnoticed.
  qputenv("TZ", "Europe/Stockholm");
  tzset();
  return true;
}();

class engine : public BackendTest {
 protected:
  // The base class goes first, since it provides db_; when the backend is not ready nothing here
  // may touch the connection.
  void SetUp() override {
    BackendTest::SetUp();
    if (!ready()) return;
    // Datum holds text, so a #2018-06-12# literal, rewritten as '2018-06-12', compares as an equal
    // string on both engines.
    db_->execute(QStringLiteral(
        "CREATE TABLE QzData (ID integer PRIMARY KEY, Enamn varchar(50), Status integer, "
        "Datum varchar(10), Tid timestamp)"));
    // The counts expected below rest on these four rows. Öberg and öberg differ only in case,
    // Oberg in the letter itself, and the last name holds a backslash and a percent sign,
    // characters that LIKE may treat specially. Changing a row means recounting the cases.
    const QVariantList rows[] = {
        {1, QStringLiteral("Öberg"), 1, QStringLiteral("2018-06-12")},
        {2, QStringLiteral("öberg"), 2, QStringLiteral("2018-06-13")},
        {3, QStringLiteral("Oberg"), 1, QStringLiteral("2018-05-01")},
        {4, QStringLiteral("C:\\x%"), 3, QStringLiteral("2018-06-12")},
    };
    // Tid is left out of the insert and stays NULL until the timestamp test sets it.
    for (const QVariantList &row : rows)
      db_->execute(QStringLiteral("INSERT INTO [QzData] ([ID], [Enamn], [Status], [Datum]) VALUES (?, ?, ?, ?)"),
                   row);
  }

  int count() { return db_->selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt(); }
};

}  // namespace

TEST_P(engine, StatementsInTheProgramsIdiom) {
  // Worked from the rows: 'ö%' finds Öberg and öberg but not Oberg, so 2, and NOT LIKE 'Ö%' finds
  // the other 2. '_BERG' finds three. UCASE([Status]) compares a number as text and meets rows 1
  // and 3. For DISTINCT TOP 2 only the first value is looked at, the earliest date.
  const struct {
    const char *sql;
    const char *expected;  // nullptr: NULL
  } cases[] = {
      {"SELECT UPPER('växjö')", "VÄXJÖ"},
      {"SELECT LCASE('ÅÄÖ')", "åäö"},
      {"SELECT UCASE(NULL)", nullptr},
      {"SELECT count(*) FROM QzData WHERE Enamn LIKE 'ö%'", "2"},
      {"SELECT count(*) FROM QzData WHERE Enamn NOT LIKE 'Ö%'", "2"},
      {"SELECT count(*) FROM QzData WHERE [Enamn] LIKE '_BERG'", "3"},
      {"SELECT count(*) FROM QzData WHERE Enamn LIKE 'C:\\x%'", "1"},
      {"SELECT count(*) FROM QzData WHERE UCASE([Status]) = '1'", "2"},
      {"SELECT TOP 1 Enamn FROM QzData ORDER BY ID DESC", "C:\\x%"},
      {"SELECT DISTINCT TOP 2 Datum FROM QzData ORDER BY Datum", "2018-05-01"},
      {"SELECT count(*) FROM QzData WHERE Datum = #2018-06-12#", "2"},
      {"SELECT count(*) FROM QzData WHERE ID IN (SELECT TOP 2 ID FROM QzData ORDER BY ID)", "2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sql);
    const QVariant value = db_->selectValue(QString::fromUtf8(c.sql));
    if (c.expected) {
      EXPECT_EQ(value.toString(), QString::fromUtf8(c.expected));
    } else {
      // isNull is asked because toString gives an empty text for NULL as well as for an empty
      // string.
      EXPECT_TRUE(value.isNull()) << value.toString().toStdString();
    }
  }
  // Comes after the loop, whose counts need all four rows. The pattern ignores case and removes
  // the three berg names, leaving the one with ID 4.
  EXPECT_EQ(db_->execute(QStringLiteral("delete * from QzData where Enamn like ?"), {QStringLiteral("%BERG")}), 3);
  EXPECT_EQ(count(), 1);
}

TEST_P(engine, TimestampReadsBackInClientTime) {
  // Stops the test if the zone was not taken up, as the comparison below would then prove little.
  ASSERT_EQ(QString::fromUtf8(QTimeZone::systemTimeZoneId()), QStringLiteral("Europe/Stockholm"));
  // In June Stockholm is two hours ahead of UTC, so a conversion made in one direction only would
  // read back two hours off 10:15:30.
  const QDateTime written(QDate(2018, 6, 12), QTime(10, 15, 30));
  EXPECT_EQ(db_->execute(QStringLiteral("UPDATE QzData SET Tid = ? WHERE ID = ?"), {written, 1}), 1);
  const QVariant read = db_->selectValue(QStringLiteral("SELECT Tid FROM QzData WHERE ID = 1"));
  EXPECT_EQ(read.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            QStringLiteral("2018-06-12 10:15:30"));
}

TEST_P(engine, WriteTransactions) {
  // A nested transaction joins the open one; a nested rollback undoes all.
  db_->beginWrite();
  db_->execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (10, 'a')"));
  db_->beginWrite();
  db_->execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (11, 'b')"));
  db_->rollback();
  // The inner rollback has already ended the whole transaction, so the outer commit must throw
  // rather than let the caller believe its rows were saved. Count stays at 4: rows 10 and 11 are
  // both gone.
  EXPECT_THROW(db_->commit(), DbError);
  EXPECT_FALSE(db_->inTransaction());
  EXPECT_EQ(count(), 4);

  {
    // The guard leaves its scope without commit, which rolls row 12 back.
    WriteTransaction guard(*db_);
    db_->execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (12, 'c')"));
  }
  EXPECT_EQ(count(), 4);
  {
    WriteTransaction guard(*db_);
    db_->execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (13, 'd')"));
    // With the commit, row 13 outlives the guard, and the count rises from 4 to 5.
    guard.commit();
  }
  EXPECT_EQ(count(), 5);

  if (GetParam() != DbBackend::SQLite) return;
  // Two writers on one SQLite file: the second waits for the first to commit.
  std::atomic<bool> secondReady{false};
  // Stays at -1 if the second writer never got as far as counting.
  int seenBySecond = -1;
  // Carries a database error out of the thread; an exception that escapes a std::thread function
  // terminates the program.
  QString secondError;
  db_->beginWrite();
  db_->execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (20, 'first')"));
  std::thread second([&] {
    try {
      DbConnection other;
      other.open(BuildConnectionString(sqliteFile_, {}, {}, {}));
      // Set after the open but before the guard asks for the write lock, so that the first writer
      // goes on while the second is about to wait.
      secondReady = true;
      WriteTransaction guard(other);
      seenBySecond = other.selectValue(QStringLiteral("SELECT count(*) FROM QzData")).toInt();
      other.execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (30, 'second')"));
      guard.commit();
    } catch (const DbError &e) {
      secondError = e.message();
    }
  });
  while (!secondReady) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let the second writer queue
  // Written while the second writer should be waiting. If that one got in early, it would miss
  // this row and count fewer than 7.
  db_->execute(QStringLiteral("INSERT INTO QzData (ID, Enamn) VALUES (21, 'first')"));
  db_->commit();
  // The join must come before the two results are read: they are plain variables written by the
  // other thread.
  second.join();
  EXPECT_EQ(secondError, QString());
  // The 5 rows from before plus 20 and 21 make 7, so the second writer began after the commit. Its
  // own row 30 then makes 8.
  EXPECT_EQ(seenBySecond, 7);
  EXPECT_EQ(count(), 8);
}

INSTANTIATE_TEST_SUITE_P(, engine, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL),
                         BackendName);

// SQLite's like() keeps a statement's pattern made into match items for as
// long as the pattern stays the same: a pattern or an escape that changes
// from row to row is matched afresh, as the one-off match has it.
TEST(like, PatternAndEscapeChangingFromRowToRow) {
  QTemporaryDir dir;
  DbConnection db;
  db.open(BuildConnectionString(dir.filePath(QStringLiteral("like.sqlite")), {}, {}, {}),
          DbConnection::OpenMode::Create);
  db.execute(QStringLiteral("CREATE TABLE pairs (id integer PRIMARY KEY, t text, p text, e text)"));
  // Text, pattern, escape. Neighbouring rows often change just one of them: a!b against a!!b
  // matches with ! as escape, where !! means one !, but not with #, where both marks are literal.
  // A pattern kept too long would give the previous row's answer.
  const QStringList rows[] = {
      {"Berg", "ber%", "!"}, {"Öberg", "ber%", "!"}, {"Öberg", "ö_erg", "!"}, {"Oberg", "ö_erg", "!"},
      {"a!b", "a!!b", "!"},  {"a!b", "a!!b", "#"},   {"a!!b", "a!!b", "#"},   {"50%", "50!%", "!"},
      {"50%", "50!%", "#"},  {"50!%", "50!%", "#"},  {"500", "50!%", "!"},    {"Berg", "%g_", "!"},
  };
  // The ids follow the array, and the select orders by them, so results and expectations line up
  // by position.
  int id = 0;
  for (const QStringList &row : rows)
    db.execute(QStringLiteral("INSERT INTO pairs VALUES (?, ?, ?, ?)"), {++id, row[0], row[1], row[2]});
  // The pattern from the row, and a fixed pattern with the row's escape.
  const QString fixed = QStringLiteral("50!%");
  // Both lists hold three entries for each row: no escape, the row's escape, and the fixed pattern
  // with the row's escape.
  QList<bool> got, expected;
  for (const QVariantList &row :
       db.select(QStringLiteral("SELECT t LIKE p, t LIKE p ESCAPE e, t LIKE '50!%' ESCAPE e FROM pairs ORDER BY id"))
           .rows)
    got << row.at(0).toBool() << row.at(1).toBool() << row.at(2).toBool();
  for (const QStringList &row : rows)
    expected << SqlLikeMatch(row[0], row[1], QString()) << SqlLikeMatch(row[0], row[1], row[2])
             << SqlLikeMatch(row[0], fixed, row[2]);
  EXPECT_EQ(got, expected);
  // The cases mean what they say: the escaped matches, row by row.
  QList<bool> escaped;
  // Starts at 1 and steps by 3, picking the middle entry of each triple, the row's pattern with
  // its escape.
  for (qsizetype i = 1; i < expected.size(); i += 3) escaped << expected.at(i);
  // Written out by hand, since the comparison above would also pass if both ways of matching were
  // wrong alike.
  EXPECT_EQ(escaped, (QList<bool>{true, false, true, false, true, false, true, true, false, true, false, false}));
}
