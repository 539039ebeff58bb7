// Packing an SQLite register: checked, the latest-card marks rebuilt, the
// file compacted in place, never while another connection holds it and
// never when the check finds a fault.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <thread>

#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "database/card_data/person_sync.h"
#include "database/card_data/register_pack.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "database/sqlite_journal.h"
#include "pg_fixture.h"
#include "tests/support/card_register.h"
#include "tests/support/pg_relay.h"
#include "tests/support/table_checksum.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"
#include "tests/support/ui_recorder.h"

namespace {

QByteArray Sha256(const QString &path) {
  return QCryptographicHash::hash(ReadFileBytes(path), QCryptographicHash::Sha256).toHex();
}

const QString kAdvicePrefix = QStringLiteral("\r\n\r\nStäng programmet på alla datorer");
const QString kBusy = QStringLiteral("Registret är upptaget av en annan arbetsstation. Försök igen om en stund.");

class pack : public PgFixture {
 protected:
  void SetUp() override {
    file_ = dir_.filePath(QStringLiteral("Morvik.sqlite"));
    db_.open(BuildConnectionString(file_, {}, {}, {}), DbConnection::OpenMode::Create);
    LoadCardRegister(db_);
  }
  void TearDown() override {
    ForceSQLiteRollbackJournal(false);
    PgFixture::TearDown();
  }

  // Changes a statement of the stored schema behind the engine's back, as a
  // damaged file or a careless tool does, and opens the register afresh.
  void rewriteSchema(const QString &name, const QString &sql) {
    db_.execute(QStringLiteral("PRAGMA writable_schema = ON"));
    db_.execute(QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE name = ?"), {sql, name});
    db_.execute(QStringLiteral("PRAGMA writable_schema = OFF"));
    db_.close();
    db_.open(BuildConnectionString(file_, {}, {}, {}));
  }

  // A table of count rows holding NULL that the schema then declares NOT
  // NULL: each check reports each row, one line each.
  void addNullFaults(int count) {
    db_.execute(QStringLiteral("CREATE TABLE Faulty (x INT)"));
    for (int i = 0; i < count; ++i) db_.execute(QStringLiteral("INSERT INTO Faulty VALUES (NULL)"));
    rewriteSchema(QStringLiteral("Faulty"), QStringLiteral("CREATE TABLE Faulty (x INT NOT NULL)"));
  }

  // The fault lines of a pack message: between its first blank line and the
  // advice.
  static QStringList FaultLines(const QString &text) {
    const qsizetype from = text.indexOf(QStringLiteral("\r\n\r\n")) + 4;
    const qsizetype to = text.indexOf(kAdvicePrefix);
    if (from < 4 || to < from) return {QStringLiteral("(no fault list in) ") + text};
    return text.mid(from, to - from).split(QStringLiteral("\r\n"));
  }
  QTemporaryDir dir_;
  QString file_;
  DbConnection db_;
  UiRecorder ui_;
};

}  // namespace

TEST_F(pack, RefusedWhileAnotherConnectionHoldsTheFile) {
  db_.execute(QStringLiteral("update QzData set PFILTER = 0"));
  DbConnection other;
  other.open(BuildConnectionString(file_, {}, {}, {}));
  other.beginWrite();  // BEGIN IMMEDIATE
  const QByteArray before = Sha256(file_);
  ui_.answerBox(1);
  EXPECT_FALSE(DoPackTables(db_));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(QStringLiteral("Kunde inte få exklusiv tillgång till databasen\r\n")))
      << ui_.boxes().front().text.toStdString();
  EXPECT_EQ(Sha256(file_), before);
  other.rollback();
  // The connection waits for locks again afterwards.
  EXPECT_EQ(db_.selectValue(QStringLiteral("PRAGMA busy_timeout")).toInt(), 10000);
}

// Another program holds the register (kept in the rollback journal) past
// the busy wait while the check reads it: the register is busy, not
// damaged, and the message says so in the words a save uses; nothing is
// changed. Before, the check's "database is locked" was listed as a fault
// with the advice to read back the latest backup.
TEST_F(pack, BusyDuringTheCheckIsNoFault) {
  db_.close();
  ForceSQLiteRollbackJournal(true);
  db_.open(BuildConnectionString(file_, {}, {}, {}));
  DbConnection other;
  other.open(BuildConnectionString(file_, {}, {}, {}));
  ForceSQLiteRollbackJournal(false);
  ASSERT_EQ(SQLiteJournalMode(db_), QStringLiteral("delete"));
  db_.execute(QStringLiteral("update QzData set PFILTER = 0"));
  other.execute(QStringLiteral("BEGIN EXCLUSIVE"));
  const QByteArray before = Sha256(file_);
  db_.setBusyWait(false);  // the busy wait over at once
  // The check finds nothing it could report: the engine's refusal is thrown.
  EXPECT_THROW(FullRegisterCheck(db_), DbError);
  ui_.answerBox(1);
  EXPECT_FALSE(DoPackTables(db_));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, kBusy);
  EXPECT_EQ(ui_.boxes().front().flags & 0xF0u, unsigned(MB_ICONWARNING));
  other.execute(QStringLiteral("ROLLBACK"));
  EXPECT_EQ(Sha256(file_), before);
  EXPECT_EQ(db_.selectValue(QStringLiteral("select count(*) from QzData where PFILTER = 1")).toInt(), 0);
}

// On PostgreSQL another session holds a lock on the card table past the
// lock wait: the same words, not the server's English text and statement;
// the marks stay as they were.
TEST_F(pack, PgLockedTableIsToldAsBusy) {
  MORVIK_REQUIRE_PG();
  LoadCardRegister(pg());
  pg().execute(QStringLiteral("update QzData set PFILTER = 0"));
  DbConnection other;
  other.open(scratchConnectionString());
  other.beginWrite();
  other.execute(QStringLiteral("LOCK TABLE QzData IN EXCLUSIVE MODE"));
  pg().setBusyWait(false);  // the lock wait over at once
  ui_.answerBox(1);
  EXPECT_FALSE(DoPackTables(pg()));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ui_.boxes().front().text, kBusy);
  other.rollback();
  EXPECT_EQ(pg().selectValue(QStringLiteral("select count(*) from QzData where PFILTER = 1")).toInt(), 0);
}

TEST_F(pack, Compacts) {
  db_.execute(QStringLiteral("update QzData set PFILTER = 0"));
  {
    WriteTransaction transaction(db_);
    for (int i = 0; i < 2000; ++i)
      db_.execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, ENAMN, UTADRESS) values (?, ?, "
                                 "'Fyllnad', 'Ett ganska långt värde för att ta plats')"),
                  {1000 + i, 1000 + i});
    transaction.commit();
  }
  db_.execute(QStringLiteral("delete from QzData where ID_KORT >= 1000"));
  // The register's size with everything of the WAL file in it.
  db_.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const qint64 before = QFileInfo(file_).size();

  ui_.answerBox(1);
  EXPECT_TRUE(DoPackTables(db_));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(QStringLiteral("Databasen är kontrollerad och packad.")));
  EXPECT_LT(QFileInfo(file_).size(), before);
  EXPECT_EQ(db_.select(QStringLiteral("select ID_KORT from QzData where PFILTER = 1 order by ID_KORT")).rows,
            (QList<QVariantList>{{2}, {4}, {5}, {7}, {8}, {10}, {12}, {15}}));
  db_.close();

  DbConnection fresh;
  fresh.open(BuildConnectionString(file_, {}, {}, {}));
  EXPECT_EQ(fresh.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  fresh.close();
  const QString kept = QStringLiteral(MORVIK_TEST_OUTPUT_DIR "/database.pack.Compacts/Morvik.sqlite");
  QDir().mkpath(QFileInfo(kept).path());
  QFile::remove(kept);
  EXPECT_TRUE(QFile::copy(file_, kept));
}

TEST_F(pack, DamagedFileIsLeftAlone) {
  // Every page but the schema's becomes noise.
  QSet<qint64> schemaPages;
  for (const QVariantList &row :
       db_.select(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'sqlite_schema'")).rows)
    schemaPages.insert(row.at(0).toLongLong());
  const qint64 pageSize = db_.selectValue(QStringLiteral("PRAGMA page_size")).toLongLong();
  ASSERT_GT(pageSize, 0);
  db_.close();
  QByteArray bytes = ReadFileBytes(file_);
  ASSERT_GT(bytes.size(), 2 * pageSize);
  for (qsizetype i = pageSize; i < bytes.size(); ++i)
    if (!schemaPages.contains(i / pageSize + 1)) bytes[i] = char(0x5a ^ (i & 0xff));
  ASSERT_TRUE(WriteFileBytes(file_, bytes));
  const QByteArray before = Sha256(file_);
  db_.open(BuildConnectionString(file_, {}, {}, {}));
  ui_.answerBox(1);
  EXPECT_FALSE(DoPackTables(db_));
  ASSERT_EQ(ui_.boxes().size(), 1u);
  EXPECT_TRUE(ui_.boxes().front().text.startsWith(
      QStringLiteral("Databasen har fel och har inte packats; inget har ändrats.\r\n\r\n")))
      << ui_.boxes().front().text.toStdString();
  db_.close();
  EXPECT_EQ(Sha256(file_), before);
}

// The message lists ten faults in full: with exactly ten it shows all of
// them and no count of more, with one more it ends with that count.
TEST_F(pack, FaultListShowsTenInFull) {
  for (const int faults : {1, 10, 11, 25}) {
    SCOPED_TRACE(faults);
    db_.execute(QStringLiteral("DROP TABLE IF EXISTS Faulty"));
    addNullFaults(faults);
    const QByteArray before = Sha256(file_);
    ui_.clear();
    ui_.answerBox(1);
    EXPECT_FALSE(DoPackTables(db_));
    ASSERT_EQ(ui_.boxes().size(), 1u);
    const QString text = ui_.boxes().front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Databasen har fel och har inte packats; inget har ändrats.\r\n\r\n")))
        << text.toStdString();
    QStringList expected(std::min(faults, 10), QStringLiteral("NULL value in Faulty.x"));
    if (faults > 10) expected << QStringLiteral("... och %1 fel till").arg(faults - 10);
    EXPECT_EQ(FaultLines(text), expected);
    EXPECT_EQ(Sha256(file_), before);
    // Writable again for the next round.
    rewriteSchema(QStringLiteral("Faulty"), QStringLiteral("CREATE TABLE Faulty (x INT)"));
  }
}

// A fault that only the check after the compaction finds: the register was
// compacted, and the message says so with the fault and the advice, as a
// warning; the command counts the register as compacted (the list is read
// again).
TEST_F(pack, FaultFoundOnlyAfterCompacting) {
  db_.execute(QStringLiteral("update QzData set PFILTER = 0"));
  int checked = 0;
  qint64 cardsChecked = -1;
  const RegisterCheck afterward = [&](DbConnection &connection) {
    ++checked;
    cardsChecked = connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE PFILTER = 1")).toLongLong();
    return QStringList{QStringLiteral("row 7 missing from index idx_sort_enamn")};
  };
  ui_.answerBox(1);
  EXPECT_TRUE(DoPackTables(db_, afterward));
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(cardsChecked, 8);  // checked once the marks were rebuilt
  ASSERT_EQ(ui_.boxes().size(), 1u);
  const UiRecorder::Call box = ui_.boxes().front();
  EXPECT_TRUE(box.text.startsWith(QStringLiteral("Databasen packades, men kontrollen efteråt hittade fel:\r\n\r\n")))
      << box.text.toStdString();
  EXPECT_EQ(FaultLines(box.text), QStringList{QStringLiteral("row 7 missing from index idx_sort_enamn")});
  EXPECT_TRUE(box.text.contains(file_)) << box.text.toStdString();
  EXPECT_EQ(box.flags & 0xF0u, unsigned(MB_ICONWARNING));
  const PackReport report = PackAndRepairRegister(db_, afterward);
  EXPECT_EQ(report.outcome, PackReport::Outcome::FaultsAfter);
  EXPECT_TRUE(report.marked);
}

// What each check finds: both the rows that break the schema; only the full
// one an index whose entries no longer match their rows (the check before
// the compaction), which the quick one (after it) leaves alone.
TEST_F(pack, FullAndQuickChecks) {
  EXPECT_EQ(FullRegisterCheck(db_), QStringList());
  EXPECT_EQ(QuickRegisterCheck(db_), QStringList());
  addNullFaults(2);
  EXPECT_EQ(FullRegisterCheck(db_), QStringList(2, QStringLiteral("NULL value in Faulty.x")));
  EXPECT_EQ(QuickRegisterCheck(db_), QStringList(2, QStringLiteral("NULL value in Faulty.x")));
  rewriteSchema(QStringLiteral("Faulty"), QStringLiteral("CREATE TABLE Faulty (x INT)"));
  // The surname index now claims to hold the first names.
  const QString index = db_.selectValue(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = 'idx_sort_enamn'")).toString();
  ASSERT_TRUE(index.contains(QStringLiteral("(ENAMN COLLATE SWEDISH,"))) << index.toStdString();
  rewriteSchema(QStringLiteral("idx_sort_enamn"),
                QString(index).replace(QStringLiteral("(ENAMN COLLATE SWEDISH,"), QStringLiteral("(FNAMN COLLATE SWEDISH,")));
  const QStringList full = FullRegisterCheck(db_);
  ASSERT_FALSE(full.isEmpty());
  EXPECT_TRUE(full.first().contains(QStringLiteral("missing from index idx_sort_enamn"))) << full.join('\n').toStdString();
  EXPECT_EQ(QuickRegisterCheck(db_), QStringList());
  // So the pack stops before changing anything.
  const QByteArray before = Sha256(file_);
  ui_.answerBox(1);
  EXPECT_FALSE(DoPackTables(db_));
  EXPECT_EQ(Sha256(file_), before);
}

namespace {

// A logout during the pack: the end is asked for as the pack hands the
// named statement to the engine, so the statement runs with the end already
// asked for (one under way is broken off the same way, from the signal's
// thread). Each case runs in a process of its own: an end asked for is not
// taken back.
struct EndCase {
  const char *statement;  // the statement the end comes with
  bool marked;            // the latest-card marks were rebuilt before it
};

void PrintTo(const EndCase &end, std::ostream *out) { *out << end.statement; }

class packEnd : public pack, public ::testing::WithParamInterface<EndCase> {};

}  // namespace

TEST_P(packEnd, LeavesTheRegisterAsItWas) {
  // Free pages to compact away, and marks to rebuild: enough rows that every
  // statement runs long enough for the engine to look at the end between
  // its steps.
  {
    WriteTransaction transaction(db_);
    for (int i = 0; i < 5000; ++i)
      db_.execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, ENAMN, UTADRESS) values (?, ?, "
                                 "'Fyllnad', 'Ett ganska långt värde för att ta plats')"),
                  {1000 + i, 1000 + i});
    transaction.commit();
  }
  // Half of them in one run, so that whole pages come free.
  db_.execute(QStringLiteral("delete from QzData where ID_KORT >= 1000 and ID_KORT < 3500"));
  db_.execute(QStringLiteral("update QzData set PFILTER = 0"));
  // An end after the marking finds the marks as that step left them: right.
  if (GetParam().marked) FixLatestCardFlags(db_);
  db_.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
  const QString cards = TableChecksum(db_, QStringLiteral("QzData"), QStringLiteral("ID_KORT"));
  const qint64 freePages = db_.selectValue(QStringLiteral("PRAGMA freelist_count")).toLongLong();
  ASSERT_GT(freePages, 0);

  const QString at = QString::fromLatin1(GetParam().statement);
  bool asked = false;
  db_.setStatementObserver([&](const QString &sql, const QVariantList &) {
    if (!asked && sql.startsWith(at, Qt::CaseInsensitive)) {
      asked = true;
      RequestEnd();
    }
  });
  EXPECT_FALSE(DoPackTables(db_));
  EXPECT_TRUE(asked);
  // The program is ending: no message.
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().front().text.toStdString();
  db_.setStatementObserver({});
  EXPECT_EQ(TableChecksum(db_, QStringLiteral("QzData"), QStringLiteral("ID_KORT")), cards);
  db_.close();

  DbConnection fresh;
  fresh.open(BuildConnectionString(file_, {}, {}, {}));
  EXPECT_EQ(fresh.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(fresh.selectValue(QStringLiteral("PRAGMA freelist_count")).toLongLong(), freePages);
  EXPECT_EQ(TableChecksum(fresh, QStringLiteral("QzData"), QStringLiteral("ID_KORT")), cards);
}

INSTANTIATE_TEST_SUITE_P(pack, packEnd,
                         ::testing::Values(EndCase{"PRAGMA integrity_check", false},
                                           EndCase{"UPDATE QzData SET PFILTER", false}, EndCase{"VACUUM", true}));

namespace {

// A logout during a pack of a PostgreSQL register: the end is asked for as
// the pack hands the named statement to the server, and that statement is
// held there for many seconds (by HoldStatement). The statement is cancelled,
// the pack stops well before it could end, nothing is told and the cards are
// as they were. One case per process: an end asked for is not taken back.
class packPgEnd : public pack {
 protected:
  void endDuring(const QString &at, bool marked, const std::function<void()> &holdStatement) {
    LoadCardRegister(pg());
    pg().execute(QStringLiteral("update QzData set PFILTER = 0"));
    // One card of each holder changed by the marks, a second each: many seconds.
    ASSERT_GE(pg().selectValue(QStringLiteral("select count(distinct ID_PERSON) from QzData")).toInt(), 8);
    if (marked) FixLatestCardFlags(pg());
    holdStatement();
    const QString cards = TableChecksum(pg(), QStringLiteral("QzData"), QStringLiteral("ID_KORT"));
    bool asked = false;
    pg().setStatementObserver([&](const QString &sql, const QVariantList &) {
      if (!asked && sql.startsWith(at, Qt::CaseInsensitive)) {
        asked = true;
        RequestEnd();
      }
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(DoPackTables(pg()));
    const qint64 elapsed = timer.elapsed();
    pg().setStatementObserver({});
    EXPECT_TRUE(asked);
    EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().front().text.toStdString();
    EXPECT_LT(elapsed, 5000);
    // The session is outside any transaction, and reads.
    EXPECT_FALSE(pg().inTransaction());
    EXPECT_EQ(TableChecksum(pg(), QStringLiteral("QzData"), QStringLiteral("ID_KORT")), cards);
  }
};

}  // namespace

// The marks' statement, each card's change slowed to a second: cancelled and
// rolled back, every mark as it was.
TEST_F(packPgEnd, PgEndDuringTheMarks) {
  MORVIK_REQUIRE_PG();
  endDuring(QStringLiteral("UPDATE QzData SET PFILTER"), false, [this] {
    pg().execute(QStringLiteral("CREATE FUNCTION slow_change() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(1); "
                                "RETURN NEW; END $$ LANGUAGE plpgsql"));
    pg().execute(QStringLiteral(
        "CREATE TRIGGER slow_change BEFORE UPDATE ON QzData FOR EACH ROW EXECUTE FUNCTION slow_change()"));
  });
  EXPECT_EQ(pg().selectValue(QStringLiteral("select count(*) from QzData where PFILTER = 1")).toInt(), 0);
}

// A table's vacuum, held by another session's lock on every table until the
// lock wait is over: cancelled at once instead, and not told as busy.
TEST_F(packPgEnd, PgEndDuringTheVacuum) {
  MORVIK_REQUIRE_PG();
  DbConnection other;
  endDuring(QStringLiteral("VACUUM"), true, [this, &other] {
    other.open(scratchConnectionString());
    other.beginWrite();
    for (const QVariantList &row :
         other.select(QStringLiteral("select tablename from pg_tables where schemaname = current_schema()")).rows)
      other.execute(QStringLiteral("LOCK TABLE %1 IN SHARE UPDATE EXCLUSIVE MODE").arg(row.value(0).toString()));
  });
  other.rollback();
}

// The marks' UPDATE done by the server, its answer on the way back (held by
// a relay) when the end is asked for: the pack stops before the marks'
// commit, and they are rolled back, as an end during the statement leaves
// them.
TEST_F(packPgEnd, PgEndWhileTheMarksAnswerIsOnItsWay) {
  MORVIK_REQUIRE_PG();
  LoadCardRegister(pg());
  pg().execute(QStringLiteral("update QzData set PFILTER = 0"));
  const QString cards = TableChecksum(pg(), QStringLiteral("QzData"), QStringLiteral("ID_KORT"));
  PgRelay relay(PgRelay::TestServerSocket());
  ASSERT_TRUE(relay.start());
  DbConnection db;
  db.open(relayConnectionString(relay.port()));
  relay.holdAnswerTo("UPDATE QzData SET PFILTER = 1");
  bool held = false;
  std::thread ender([&relay, &held] {
    QElapsedTimer waited;
    waited.start();
    while (!relay.answerHeld() && waited.elapsed() < ScaledMs(60000))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    held = relay.answerHeld();
    RequestEnd();
    relay.passHeldAnswer();
  });
  EXPECT_FALSE(DoPackTables(db));
  ender.join();
  EXPECT_TRUE(held) << "the marks' answer never came to the relay";
  EXPECT_TRUE(ui_.boxes().empty()) << ui_.boxes().front().text.toStdString();
  EXPECT_FALSE(db.inTransaction());
  EXPECT_EQ(pg().selectValue(QStringLiteral("select count(*) from QzData where PFILTER = 1")).toInt(), 0)
      << "the marks were committed after the end was asked for";
  EXPECT_EQ(TableChecksum(pg(), QStringLiteral("QzData"), QStringLiteral("ID_KORT")), cards);
}
