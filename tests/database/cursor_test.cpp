#include "backend_fixture.h"

#include "tests/support/card_register.h"

namespace {

class cursor : public BackendTest {};

TEST_P(cursor, ReadsRowsInOrderAndHoldsItsConnection) {
  if (!ready()) return;
  LoadCardRegister(*db_);
  {
    std::unique_ptr<DbCursor> rows =
        db_->openCursor(QStringLiteral("SELECT ID_KORT, ENAMN FROM QzData WHERE ID_KORT > ? ORDER BY ID_KORT"), {12});
    EXPECT_EQ(rows->columns().size(), 2);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(0).toInt(), 13);
    EXPECT_EQ(rows->value(1).toString(), QStringLiteral("Lind"));
    // Any other statement on the connection would cut the read short.
    EXPECT_THROW(db_->select(QStringLiteral("SELECT COUNT(*) FROM QzData")), DbError);
    EXPECT_THROW(db_->execute(QStringLiteral("DELETE FROM QzData")), DbError);
    EXPECT_THROW(db_->beginWrite(), DbError);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(0).toInt(), 14);
    ASSERT_TRUE(rows->next());
    EXPECT_EQ(rows->value(0).toInt(), 15);
    EXPECT_TRUE(rows->value(1).toString() == QStringLiteral("Lind"));
    EXPECT_FALSE(rows->next());
    // Read to its end, it holds the connection until closed.
    EXPECT_THROW(db_->select(QStringLiteral("SELECT 1")), DbError);
    rows->close();
    EXPECT_FALSE(rows->isOpen());
    EXPECT_FALSE(rows->next());
  }
  // The finished cursor freed the connection; nothing was deleted.
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 15);

  std::unique_ptr<DbCursor> early = db_->openCursor(QStringLiteral("SELECT ID_KORT FROM QzData"));
  ASSERT_TRUE(early->next());
  early.reset();
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 15);
}

TEST_P(cursor, ReadOnlyConnectionRefusesWrites) {
  if (!ready()) return;
  LoadCardRegister(*db_);
  DbConnection reader;
  reader.open(db_->connectionString(), DbConnection::OpenMode::ReadOnly);
  EXPECT_EQ(reader.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 15);
  EXPECT_THROW(reader.execute(QStringLiteral("DELETE FROM QzData")), DbError);
  EXPECT_THROW(reader.execute(QStringLiteral("UPDATE QzData SET ENAMN = ? WHERE ID_KORT = 1"), {QStringLiteral("x")}),
               DbError);
  EXPECT_EQ(db_->selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 15);

  // On the server the register's own connection writes on while the reader
  // reads (an SQLite file is locked for writing until the read ends).
  if (db_->backend() != DbBackend::PostgreSQL) return;
  std::unique_ptr<DbCursor> rows = reader.openCursor(QStringLiteral("SELECT ID_KORT FROM QzData ORDER BY ID_KORT"));
  ASSERT_TRUE(rows->next());
  db_->execute(QStringLiteral("UPDATE QzData SET ENAMN = ? WHERE ID_KORT = 15"), {QStringLiteral("Ny")});
  int count = 1;
  while (rows->next()) ++count;
  EXPECT_EQ(count, 15);
}

INSTANTIATE_TEST_SUITE_P(, cursor, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

}  // namespace
