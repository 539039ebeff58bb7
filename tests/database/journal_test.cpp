// The journal of SQLite registers: WAL on a local file system (readers and a
// save do not block each other, the WAL file is emptied into the register at
// close), the rollback journal on network file systems; and a register moved
// to a new SQLite file ends whole in that one file.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "common/messages/message_boxes.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "database/register_conversion.h"
#include "database/sqlite_journal.h"
#include "platform/file_system_kind.h"
#include "tests/support/register_generator.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

QString Sqlite(const QString &file) { return BuildConnectionString(file, {}, {}, {}); }

bool WalFilesBeside(const QString &file) {
  return QFile::exists(file + QStringLiteral("-wal")) || QFile::exists(file + QStringLiteral("-shm"));
}

class journal : public ::testing::Test {
 protected:
  void TearDown() override { ForceSQLiteRollbackJournal(false); }
  QTemporaryDir dir_;
  QString file_ = dir_.filePath(QStringLiteral("Morvik.sqlite"));
};

}  // namespace

TEST_F(journal, NetworkFileSystemsByType) {
  const struct {
    quint32 type;
    const char *name;
  } cases[] = {
      {0x6969u, "NFS"},         {0x517Bu, "SMB/CIFS"}, {0xFF534D42u, "SMB/CIFS"}, {0xFE534D42u, "SMB/CIFS"},
      {0x00C36400u, "Ceph"},    {0x01021997u, "9P"},   {0xEF53u, ""} /* ext2/3/4 */,
      {0x58465342u, ""} /* XFS */, {0x01021994u, ""} /* tmpfs */, {0x794C7630u, ""} /* overlayfs */,
  };
  for (const auto &c : cases)
    EXPECT_EQ(NetworkFileSystemOfType(c.type), QString::fromLatin1(c.name)) << std::hex << c.type;
  QTemporaryDir dir;
  EXPECT_EQ(NetworkFileSystemOf(dir.path()), QString());
  EXPECT_EQ(NetworkFileSystemOf(dir.filePath(QStringLiteral("not yet.sqlite"))), QString());
}

// A local register runs in WAL mode: a reader inside its read transaction
// neither blocks a save nor sees it until it reads anew; at close everything
// is in the register file and the WAL files are gone.
TEST_F(journal, LocalRegisterRunsInWal) {
  DbConnection writer;
  writer.open(Sqlite(file_), DbConnection::OpenMode::Create);
  EXPECT_EQ(SQLiteJournalMode(writer), QStringLiteral("wal"));
  EXPECT_EQ(writer.selectValue(QStringLiteral("PRAGMA synchronous")).toInt(), 1);  // NORMAL
  writer.execute(QStringLiteral("CREATE TABLE t (k INT)"));
  DbConnection reader;
  reader.open(Sqlite(file_));
  reader.setBusyWait(false);
  writer.setBusyWait(false);

  reader.execute(QStringLiteral("BEGIN"));
  EXPECT_EQ(reader.selectValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
  {
    WriteTransaction save(writer);
    writer.execute(QStringLiteral("INSERT INTO t (k) VALUES (1)"));
    EXPECT_NO_THROW(save.commit());
  }
  EXPECT_EQ(reader.selectValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 0);
  reader.execute(QStringLiteral("COMMIT"));
  EXPECT_EQ(reader.selectValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);

  reader.close();
  writer.close();
  EXPECT_FALSE(WalFilesBeside(file_));
  // The file alone, copied elsewhere, holds the save.
  const QString copy = dir_.filePath(QStringLiteral("Kopia.sqlite"));
  ASSERT_TRUE(QFile::copy(file_, copy));
  DbConnection copied;
  copied.open(Sqlite(copy));
  EXPECT_EQ(copied.selectValue(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 1);
}

// Asked for the rollback journal (as on a network share), a register that
// was in WAL mode goes back to it, and a reader blocks a COMMIT again.
TEST_F(journal, RollbackJournalWhenAskedFor) {
  {
    DbConnection first;
    first.open(Sqlite(file_), DbConnection::OpenMode::Create);
    first.execute(QStringLiteral("CREATE TABLE QzData (k INT)"));  // a register: its journal may change
    ASSERT_EQ(SQLiteJournalMode(first), QStringLiteral("wal"));
  }
  ForceSQLiteRollbackJournal(true);
  DbConnection writer;
  writer.open(Sqlite(file_));
  EXPECT_EQ(SQLiteJournalMode(writer), QStringLiteral("delete"));
  DbConnection reader;
  reader.open(Sqlite(file_));
  EXPECT_EQ(SQLiteJournalMode(reader), QStringLiteral("delete"));
  writer.setBusyWait(false);
  reader.execute(QStringLiteral("BEGIN"));
  reader.select(QStringLiteral("SELECT COUNT(*) FROM QzData"));
  writer.beginWrite();
  writer.execute(QStringLiteral("INSERT INTO QzData (k) VALUES (1)"));
  EXPECT_THROW(writer.commit(), DbError);
  reader.execute(QStringLiteral("COMMIT"));
  EXPECT_FALSE(WalFilesBeside(file_));
}

// A register kept in the rollback journal that another connection reads
// when the program opens it: the switch to WAL is refused at once (not
// after the busy wait), and the register keeps the rollback journal's safe
// synchronous FULL (NORMAL would let a power cut lose or spoil a save).
// Once the other connection has gone, the next opening switches to WAL with
// NORMAL. Before, the opening waited the whole busy time and set NORMAL.
TEST_F(journal, RefusedSwitchKeepsTheRollbackJournalSafe) {
  {
    ForceSQLiteRollbackJournal(true);
    DbConnection first;
    first.open(Sqlite(file_), DbConnection::OpenMode::Create);
    first.execute(QStringLiteral("CREATE TABLE QzData (k INT)"));  // a register: its journal may change
    ASSERT_EQ(SQLiteJournalMode(first), QStringLiteral("delete"));
    ForceSQLiteRollbackJournal(false);
  }
  {
    DbConnection reader;
    ForceSQLiteRollbackJournal(true);
    reader.open(Sqlite(file_));
    ForceSQLiteRollbackJournal(false);
    reader.execute(QStringLiteral("BEGIN"));
    reader.select(QStringLiteral("SELECT COUNT(*) FROM QzData"));

    QElapsedTimer opening;
    opening.start();
    DbConnection db;
    db.open(Sqlite(file_));
    // The busy wait is 10 s: an opening that waited for the switch takes
    // at least that long, one that did not takes milliseconds.
    EXPECT_LT(opening.elapsed(), DbConnection::kBusyWaitMs);
    EXPECT_EQ(SQLiteJournalMode(db), QStringLiteral("delete"));
    EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA synchronous")).toInt(), 2);  // FULL
    // Statements wait for locks again.
    EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA busy_timeout")).toInt(), DbConnection::kBusyWaitMs);
    reader.execute(QStringLiteral("COMMIT"));
  }
  DbConnection db;
  db.open(Sqlite(file_));
  EXPECT_EQ(SQLiteJournalMode(db), QStringLiteral("wal"));
  EXPECT_EQ(db.selectValue(QStringLiteral("PRAGMA synchronous")).toInt(), 1);  // NORMAL
}

// A register moved from an SQLite file whose latest saves are still in its
// WAL file (another connection keeps it open) to a new SQLite file: all rows
// arrive, and the new register is whole in its one file, with no WAL or
// "<name>.part" files left beside it.
TEST_F(journal, ConvertedRegisterIsWholeInItsFile) {
  DbConnection source;
  source.open(Sqlite(file_), DbConnection::OpenMode::Create);
  CreateRegister(source);
  DbConnection keeper;  // keeps the source's WAL file from being emptied
  keeper.open(Sqlite(file_));
  GenerateRegister(source, 300);
  ASSERT_TRUE(QFile::exists(file_ + QStringLiteral("-wal")));

  UiRecorder ui;
  ui.answerBox(IDYES);
  const QString target = dir_.filePath(QStringLiteral("Ny.sqlite"));
  ASSERT_TRUE(ConvertDatabase(source, target, {}, {}));
  for (const char *beside : {"-wal", "-shm", ".part", ".part-wal", ".part-shm", ".part-journal"})
    EXPECT_FALSE(QFile::exists(target + QLatin1String(beside))) << beside;
  const QString copy = dir_.filePath(QStringLiteral("Kopia.sqlite"));
  ASSERT_TRUE(QFile::copy(target, copy));
  DbConnection copied;
  copied.open(Sqlite(copy));
  EXPECT_EQ(copied.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 300);
  EXPECT_EQ(copied.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  // Opened again as a register, it runs in WAL mode.
  EXPECT_EQ(SQLiteJournalMode(copied), QStringLiteral("wal"));
}
