// The register file beside the program's own connections: another process
// (Debian's sqlite3 with the program's extension) reading and writing it
// while the program has connections open, opening and closing more of them
// as it does at work, loses no save and leaves the file whole.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "tests/support/test_support.h"

namespace {

QString Sqlite(const QString &file) { return BuildConnectionString(file, {}, {}, {}); }

// Debian's sqlite3 with the program's extension: the statements, then its
// end. The exit code (-1 when it did not end within a minute) and what it
// said on its error output.
std::pair<int, QString> Shell(const QString &file, const QString &sql) {
  QProcess shell;
  shell.start(QStringLiteral(MORVIK_SQLITE3),
              {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-cmd"),
               QStringLiteral(".load " MORVIK_SQLITE_EXTENSION_FILE), QStringLiteral("-cmd"),
               QStringLiteral(".timeout 10000"), file, sql});
  if (!shell.waitForFinished(60000)) return {-1, QStringLiteral("sqlite3 did not end")};
  return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardError())};
}

class registerfile : public ::testing::Test {
 protected:
  void SetUp() override {
    DbConnection db;
    db.open(Sqlite(file_), DbConnection::OpenMode::Create);
    ASSERT_TRUE(CreateRegister(db));
  }

  static void SaveCard(DbConnection &db, int id) {
    WriteTransaction transaction(db);
    db.execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN) VALUES (?, ?, 1, 1, ?)"),
               {id, id, QStringLiteral("Kort %1").arg(id)});
    transaction.commit();
  }

  QTemporaryDir dir_;
  QString file_ = dir_.filePath(QStringLiteral("Morvik.sqlite"));
};

}  // namespace

// The program keeps its register connection open while it opens others
// beside it (the info panel's, the list's counts) and closes them again;
// meanwhile sqlite3 reads and writes the register and ends. Every save the
// program made after that is in the file, the file passes its integrity
// check, and sqlite3's own row is there too.
TEST_F(registerfile, SecondProcessBesideTheProgramsConnections) {
  DbConnection main;
  main.open(Sqlite(file_));
  SaveCard(main, 1);
  for (int round = 0; round < 3; ++round) {
    {
      DbConnection panel;  // opened and closed beside the main connection
      panel.open(Sqlite(file_));
      EXPECT_EQ(panel.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 1 + round * 2);
    }
    const auto [code, said] =
        Shell(file_, QStringLiteral("INSERT INTO Settings (Workstation, Section, Name, Value) "
                                    "VALUES ('sqlite3', '', 'rad %1', 'x'); SELECT COUNT(*) FROM QzData;")
                         .arg(round));
    ASSERT_EQ(code, 0) << said.toStdString();
    SaveCard(main, 2 + round * 2);
    SaveCard(main, 3 + round * 2);
  }
  main.close();

  DbConnection check;
  check.open(Sqlite(file_));
  EXPECT_EQ(check.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  EXPECT_EQ(check.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(), 7);
  EXPECT_EQ(check.selectValue(QStringLiteral("SELECT COUNT(*) FROM Settings WHERE Workstation = 'sqlite3'")).toInt(),
            3);
}
