// The register file beside the program's own connections: another process
// (Debian's sqlite3 with the program's extension) reading and writing it
// while the program has connections open, opening and closing more of them
// as it does at work, loses no save and leaves the file whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "common/messages/message_boxes.h"
#include "database/connection_string.h"
#include "database/db_connection.h"
#include "database/register/data_module.h"
#include "database/register/register_schema.h"
#include "database/register/register_unit.h"
#include "database/sql_helpers.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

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

// The register a run of ReadOnlyRegister as another user checks.
const char *const kReadOnlyRegister = "MORVIK_TEST_READONLY_REGISTER";

// Runs the current test again in a process of the user "nobody", for whom
// write protection holds (this process is root, for whom no file is
// write-protected), with the register named; its exit code.
int RunAsOtherUser(const QString &registerFile, const QString &home) {
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kReadOnlyRegister), registerFile);
  environment.insert(QStringLiteral("HOME"), home);
  environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  environment.remove(QStringLiteral("MORVIK_PROGRAM_FOLDER"));
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  run.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
             QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
             QStringLiteral("--gtest_filter=%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                         QLatin1String(test->name()))});
  if (!run.waitForFinished(120000)) return -1;
  return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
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

namespace {

// What a caseworker meets with the register write-protected: it opens, the
// program says once that changes cannot be saved, the cards list, and a
// save is refused in the same words with nothing written.
void CheckReadOnlyRegister(const QString &file) {
  RegisterUnit() = RegisterUnitState{};
  RegisterUnit().DatabaseDescription = file;
  UiRecorder ui;
  ui.answerBox(IDOK);
  ASSERT_TRUE(OpenDatabase());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, QStringLiteral("Registret är skrivskyddat: ändringar kan inte sparas."));
  DbConnection &db = frmDB()->ADOConnection1;
  EXPECT_EQ(db.selectValue(QStringLiteral("SELECT ENAMN FROM QzData")).toString(), QStringLiteral("Kort 1"));
  ui.clear();
  ui.answerBox(IDOK);
  EXPECT_EQ(ExecSql(QStringLiteral("UPDATE QzData SET ENAMN = 'Ny'"), db, false), -1);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().front().text, QStringLiteral("Registret är skrivskyddat: ändringar kan inte sparas."));
  CloseDatabase();
  RegisterUnit() = RegisterUnitState{};
}

}  // namespace

// A valid register in a write-protected folder (where a register in WAL
// mode cannot even be read by SQLite's ordinary means), and a
// write-protected register file in a folder that may be written. Before,
// the first gave only "Kunde inte öppna databasen", nothing logged. The
// file stays as it was.
TEST_F(registerfile, ReadOnlyRegister) {
  const QString inner = qEnvironmentVariable(kReadOnlyRegister);
  if (!inner.isEmpty()) {
    CheckReadOnlyRegister(inner);
    return;
  }
  {
    DbConnection db;
    db.open(Sqlite(file_));
    SaveCard(db, 1);
  }
  ASSERT_FALSE(QFile::exists(file_ + QStringLiteral("-wal")));
  const QByteArray bytes = ReadFileBytes(file_);
  const QString folder = QFileInfo(file_).absolutePath();
  const struct {
    const char *what;
    QFile::Permissions folder;
    QFile::Permissions file;
  } cases[] = {
      {"write-protected folder", QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther,
       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther},
      {"write-protected file", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                   QFile::WriteOther | QFile::ExeOther,
       QFile::ReadOwner | QFile::ReadOther},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QFile::setPermissions(folder, c.folder));
    ASSERT_TRUE(QFile::setPermissions(file_, c.file));
    if (geteuid() == 0)
      EXPECT_EQ(RunAsOtherUser(file_, QDir::tempPath()), 0);
    else
      CheckReadOnlyRegister(file_);
    for (const char *suffix : {"-wal", "-shm"}) QFile::remove(file_ + QLatin1String(suffix));
  }
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(file_, QFile::ReadOwner | QFile::WriteOwner);
  EXPECT_TRUE(ReadFileBytes(file_) == bytes);
}
