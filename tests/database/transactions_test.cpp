// Write transactions whose COMMIT fails: the connection ends outside any
// transaction, nothing of the failed save stays, and the next save works.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "database/sqlite_journal.h"
#include "pg_fixture.h"

namespace {

// Runs a save on the connection: one row into the table, committed.
void SaveRow(DbConnection &db, int key) {
  WriteTransaction transaction(db);
  db.execute(QStringLiteral("INSERT INTO t (k) VALUES (?)"), {key});
  transaction.commit();
}

QList<int> Keys(DbConnection &db) {
  QList<int> keys;
  for (const QVariantList &row : db.select(QStringLiteral("SELECT k FROM t ORDER BY k")).rows) keys << row.at(0).toInt();
  return keys;
}

class transactions : public PgFixture {};

}  // namespace

// Another connection holds a read transaction past the busy time-out (the
// rollback journal, as on a network share: a reader blocks the writer's
// COMMIT).
TEST_F(transactions, FailedCommitWhileAnotherConnectionReads) {
  ForceSQLiteRollbackJournal(true);
  struct Back {
    ~Back() { ForceSQLiteRollbackJournal(false); }
  } back;
  QTemporaryDir dir;
  const QString connection = BuildConnectionString(dir.filePath(QStringLiteral("t.sqlite")), {}, {}, {});
  DbConnection writer;
  writer.open(connection, DbConnection::OpenMode::Create);
  writer.execute(QStringLiteral("CREATE TABLE t (k INT)"));
  DbConnection reader;
  reader.open(connection);

  reader.execute(QStringLiteral("BEGIN"));
  reader.select(QStringLiteral("SELECT COUNT(*) FROM t"));  // holds its shared lock
  writer.beginWrite();
  writer.execute(QStringLiteral("INSERT INTO t (k) VALUES (1)"));
  EXPECT_THROW(writer.commit(), DbError);
  EXPECT_FALSE(writer.inTransaction());
  reader.execute(QStringLiteral("COMMIT"));

  // The failed save left nothing and no lock: the next save works, and the
  // other connection can write too.
  EXPECT_NO_THROW(SaveRow(writer, 2));
  EXPECT_NO_THROW(SaveRow(reader, 3));
  EXPECT_EQ(Keys(writer), (QList<int>{2, 3}));
}

// A COMMIT refused by a deferred constraint on PostgreSQL.
TEST_F(transactions, PgFailedCommitOfADeferredConstraint) {
  MORVIK_REQUIRE_PG();
  DbConnection &db = pg();
  db.execute(QStringLiteral("CREATE TABLE t (k INT UNIQUE DEFERRABLE INITIALLY DEFERRED)"));
  db.beginWrite();
  db.execute(QStringLiteral("INSERT INTO t (k) VALUES (1)"));
  db.execute(QStringLiteral("INSERT INTO t (k) VALUES (1)"));
  EXPECT_THROW(db.commit(), DbError);
  EXPECT_FALSE(db.inTransaction());
  EXPECT_NO_THROW(SaveRow(db, 2));
  EXPECT_EQ(Keys(db), (QList<int>{2}));
}

// A statement of the transaction failed and its caller went on as if not
// (an error swallowed on the way): PostgreSQL has failed the transaction
// and answers COMMIT with ROLLBACK, without an error. The commit must not
// pass for a saved transaction: it throws, with the failure that made the
// transaction fail, and nothing of the transaction is there.
TEST_F(transactions, PgCommitOfAFailedTransactionThrows) {
  MORVIK_REQUIRE_PG();
  DbConnection &db = pg();
  db.execute(QStringLiteral("CREATE TABLE t (k INT PRIMARY KEY)"));
  db.beginWrite();
  db.execute(QStringLiteral("INSERT INTO t (k) VALUES (1)"));
  EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO t (k) VALUES (1)")), DbError);  // swallowed
  try {
    db.commit();
    ADD_FAILURE() << "the commit of a failed transaction passed";
  } catch (const DbError &error) {
    ASSERT_FALSE(error.entries().isEmpty());
    EXPECT_TRUE(error.entries().first().source.endsWith(QLatin1String("23505"))) << error.what();
  }
  EXPECT_FALSE(db.inTransaction());
  EXPECT_FALSE(db.commitAnswerLost());
  EXPECT_EQ(Keys(db), QList<int>{});
  EXPECT_NO_THROW(SaveRow(db, 2));
  EXPECT_EQ(Keys(db), (QList<int>{2}));
}
