// Database failures as a caseworker meets them: every box says in Swedish
// what kind of failure it was (a full disk, a read-only register, a busy
// register, a value too large, a damaged register, a server that went
// away), under the program's title; the engine's own text goes to the log.
// Each failure is a real one of the engine.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/messages/message_boxes.h"
#include "common/messages/ui_guard.h"
#include "database/card_data/card_numbers.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "database/register/register_schema.h"
#include "database/sql_helpers.h"
#include "pg_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

const QString kFull = QStringLiteral("Disken är full: registret kan inte skrivas.");
const QString kReadOnly = QStringLiteral("Registret är skrivskyddat: ändringar kan inte sparas.");
const QString kBusy = QStringLiteral("Registret är upptaget av en annan arbetsstation. Försök igen om en stund.");
const QString kTooLarge = QStringLiteral("Ett värde är för stort för registret.");
const QString kDamaged = QStringLiteral("Registret är skadat och behöver kontrolleras och repareras.");
const QString kServerGone = QStringLiteral("Databasservern svarar inte, eller förbindelsen med den bröts.");

class dbfailure : public PgFixture {
 protected:
  void SetUp() override {
    log_ = QDir(TestProgramFolder()).filePath(QStringLiteral("log.txt"));
    WriteFileBytes(log_, QByteArray());  // the program logs into a log file that exists
    file_ = dir_.filePath(QStringLiteral("Morvik.sqlite"));
    DbConnection db;
    db.open(BuildConnectionString(file_, {}, {}, {}), DbConnection::OpenMode::Create);
    ASSERT_TRUE(CreateRegister(db));
  }
  void TearDown() override { QFile::remove(log_); }

  QString Sqlite() const { return BuildConnectionString(file_, {}, {}, {}); }
  QString logged() const { return QString::fromLatin1(ReadFileBytes(log_)); }

  // The statement run as a command runs it (not silent): the one box it
  // shows, which must carry the program's title and an error icon.
  static QString BoxOf(DbConnection &db, const QString &sql) {
    UiRecorder ui;
    ui.answerBox(IDOK);
    std::unique_ptr<RecordSet> query;
    if (sql.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
      EXPECT_FALSE(OpenQuery(sql, db, false, query));
    else
      EXPECT_EQ(ExecSql(sql, db, false), -1);
    if (ui.boxes().size() != 1u) return QStringLiteral("(%1 boxes)").arg(ui.boxes().size());
    EXPECT_EQ(ui.boxes().front().caption, ApplicationTitle());
    EXPECT_TRUE(ui.boxes().front().flags & MB_ICONERROR);
    return ui.boxes().front().text;
  }

  QTemporaryDir dir_;
  QString file_;
  QString log_;
};

}  // namespace

TEST_F(dbfailure, SQLiteFailuresByKind) {
  const QString insert = QStringLiteral("INSERT INTO Notes (NoteType, id, Data) VALUES (1, 1, zeroblob(400000))");
  {
    DbConnection db;
    db.open(Sqlite());
    db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(db.selectValue(QStringLiteral("PRAGMA page_count")).toInt()));
    EXPECT_EQ(BoxOf(db, insert), kFull);
    EXPECT_TRUE(logged().contains(QStringLiteral("database or disk is full"))) << logged().toStdString();
    EXPECT_TRUE(logged().contains(insert));
  }
  {
    DbConnection db;
    db.open(Sqlite(), DbConnection::OpenMode::ReadOnly);
    EXPECT_EQ(BoxOf(db, insert), kReadOnly);
    EXPECT_EQ(BoxOf(db, QStringLiteral("select zeroblob(1500000000)")), kTooLarge);
  }
  {
    DbConnection holder, db;
    holder.open(Sqlite());
    holder.beginWrite();
    db.open(Sqlite());
    db.setBusyWait(false);
    EXPECT_EQ(BoxOf(db, insert), kBusy);
    holder.rollback();
  }
  // The card table's root page overwritten (no connection open): the
  // table reads as damaged.
  {
    qint64 root = 0, pageSize = 0;
    {
      DbConnection db;
      db.open(Sqlite());
      root = db.selectValue(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'QzData'")).toLongLong();
      pageSize = db.selectValue(QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    ASSERT_FALSE(QFile::exists(file_ + QStringLiteral("-wal")));
    QFile file(file_);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(root > 1 && file.seek((root - 1) * pageSize));
    file.write(QByteArray(pageSize, '\x5a'));
  }
  DbConnection db;
  db.open(Sqlite());
  EXPECT_EQ(BoxOf(db, QStringLiteral("select * from QzData")), kDamaged);
  EXPECT_TRUE(logged().contains(QStringLiteral("malformed"))) << logged().toStdString();
}

namespace {

// The register a run of SQLiteIoErrorOfAFullDisk under the full disk opens.
const char *const kFullDiskRegister = "MORVIK_TEST_FULL_DISK_REGISTER";

}  // namespace

// The disk fills before the program opens its register in WAL mode: SQLite
// cannot make the WAL index beside it, an I/O error (SQLITE_IOERR_SHMSIZE)
// whose system error is ENOSPC, and the message says the disk is full, not
// that the disk could not be read. The full disk is the tests' preload
// library (full-disk.so): this test runs again in a process that has it.
TEST_F(dbfailure, SQLiteIoErrorOfAFullDisk) {
  const QString inner = qEnvironmentVariable(kFullDiskRegister);
  if (!inner.isEmpty()) {
    RegisterUnit() = RegisterUnitState{};
    RegisterUnit().DatabaseDescription = inner;
    UiRecorder ui;
    ui.answerBox(IDOK);
    EXPECT_FALSE(OpenDatabase());
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes().front().text, QStringLiteral("Kunde inte öppna databasen\r\n\r\n") + kFull);
    CloseDatabase();
    RegisterUnit() = RegisterUnitState{};
    return;
  }
  // No WAL index yet: the last connection removed it.
  ASSERT_FALSE(QFile::exists(file_ + QStringLiteral("-shm")));
  QTemporaryDir flagDir;
  const QString flag = flagDir.filePath(QStringLiteral("disk-full"));
  ASSERT_TRUE(WriteFileBytes(flag, QByteArray()));

  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kFullDiskRegister), file_);
  environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(MORVIK_FULL_DISK_PRELOAD));
  environment.insert(QStringLiteral("MORVIK_FULL_DISK_FOLDER"), dir_.path());
  environment.insert(QStringLiteral("MORVIK_FULL_DISK_FLAG"), flag);
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  run.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
            {QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                         QLatin1String(test->name()))});
  ASSERT_TRUE(run.waitForFinished(ScaledMs(120000)));
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.exitCode(), 0);
  // What it wrote to the register's folder was refused: the register is as
  // it was.
  QFile::remove(flag);
  DbConnection db;
  db.open(Sqlite());
  EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The guard of every command says a database error that reaches it in the
// same words, and no box is titled "String".
TEST_F(dbfailure, CommandGuardSaysTheKind) {
  DbConnection db;
  db.open(Sqlite(), DbConnection::OpenMode::ReadOnly);
  UiRecorder ui;
  ui.answerBox(IDOK);
  EXPECT_FALSE(GuardUiCall([&] { db.execute(QStringLiteral("DELETE FROM QzData")); }));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, kReadOnly);
  EXPECT_EQ(ui.boxes().front().caption, ApplicationTitle());
  EXPECT_TRUE(logged().contains(QStringLiteral("readonly"))) << logged().toStdString();
}

// The server ends the session (as when it is stopped or restarted), another
// session holds the lock a statement needs, a read-only session writes, a
// value is too large. "Ny person" draws on the counter first: with the
// server gone it says so, not the driver's "Databasen är inte öppen".
TEST_F(dbfailure, PgFailuresByKind) {
  MORVIK_REQUIRE_PG();
  ASSERT_TRUE(CreateRegister(pg()));
  {
    DbConnection holder, db;
    holder.open(scratchConnectionString());
    holder.beginWrite();
    holder.execute(QStringLiteral("LOCK TABLE QzData IN EXCLUSIVE MODE"));
    db.open(scratchConnectionString());
    db.setBusyWait(false);
    EXPECT_EQ(BoxOf(db, QStringLiteral("UPDATE QzData SET ENAMN = 'x'")), kBusy);
    holder.rollback();
  }
  {
    DbConnection db;
    db.open(scratchConnectionString(), DbConnection::OpenMode::ReadOnly);
    EXPECT_EQ(BoxOf(db, QStringLiteral("UPDATE QzData SET ENAMN = 'x'")), kReadOnly);
    EXPECT_EQ(BoxOf(db, QStringLiteral("select repeat('x', 1100000000)")), kTooLarge);
  }
  DbConnection db;
  db.open(scratchConnectionString());
  const QVariant pid = db.selectValue(QStringLiteral("SELECT pg_backend_pid()"));
  pg().selectValue(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
  EXPECT_EQ(BoxOf(db, QStringLiteral("UPDATE QzData SET ENAMN = 'x'")), kServerGone);
  // The failed statement closed the lost connection; the next one finds it
  // closed (its server gone) before it reconnects.
  UiRecorder ui;
  ui.answerBox(IDOK);
  pg().selectValue(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid <> "
                                  "pg_backend_pid() AND datname = current_database()"));
  db.close();
  EXPECT_FALSE(GuardUiCall([&] { PeekNextPermitNumber(db); }));
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, kServerGone);
}
