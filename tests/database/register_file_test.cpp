// The register file beside the program's own connections: another process
// (Debian's sqlite3 with the program's extension) reading and writing it
// while the program has connections open, opening and closing more of them
// as it does at work, loses no save and leaves the file whole.
#include <gtest/gtest.h>

#include <sqlite3.h>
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
#include "tests/support/time_scale.h"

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
  if (!shell.waitForFinished(ScaledMs(60000))) return {-1, QStringLiteral("sqlite3 did not end")};
  return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardError())};
}

// The register a run of ReadOnlyRegister, or of HalfWrittenRegisterIsRefused,
// as another user checks.
const char *const kReadOnlyRegister = "MORVIK_TEST_READONLY_REGISTER";
const char *const kRefusedRegister = "MORVIK_TEST_REFUSED_REGISTER";

// Runs the current test again in a process of the user "nobody", for whom
// write protection holds (this process is root, for whom no file is
// write-protected), with the register named in the variable; its exit code.
int RunAsOtherUser(const QString &registerFile, const QString &home, const char *variable = kReadOnlyRegister) {
  const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(variable), registerFile);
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
  if (!run.waitForFinished(ScaledMs(120000))) return -1;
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

namespace {

// Debian's sqlite3 with the extension runs the statements and is killed
// once it has printed "ready" after them: a program that dies at work,
// before it has closed the register. What it wrote stays as it was, its
// journal beside the register.
bool DieInsideSave(const QString &file, const QString &sql) {
  QProcess shell;
  shell.start(QStringLiteral(MORVIK_SQLITE3),
              {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-cmd"),
               QStringLiteral(".load " MORVIK_SQLITE_EXTENSION_FILE), file});
  if (!shell.waitForStarted(ScaledMs(60000))) return false;
  shell.write((sql + QStringLiteral("\nSELECT 'ready';\n")).toUtf8());
  // Waits for the word printed after the statements (the input stays open,
  // so sqlite3 waits for more).
  QByteArray said;
  while (!said.contains("ready")) {
    if (!shell.waitForReadyRead(ScaledMs(60000))) return false;
    said += shell.readAllStandardOutput();
  }
  shell.kill();
  return shell.waitForFinished(ScaledMs(60000));
}

// What a reader that ignores every journal (SQLite's immutable file) finds:
// the number of cards named name; -1 when it cannot read the file.
int CardsReadIgnoringJournals(const QString &file, const QString &name) {
  sqlite3 *db = nullptr;
  const QByteArray uri = "file:" + QFile::encodeName(file) + "?mode=ro&immutable=1";
  int count = -1;
  sqlite3_stmt *statement = nullptr;
  if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM QzData NOT INDEXED WHERE ENAMN = ?", -1, &statement, nullptr) ==
          SQLITE_OK) {
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

const QString kNotReadableYet = QStringLiteral(
    " kan inte läsas här: mappen det ligger i är skrivskyddad, och registret används av ett annat program eller "
    "stängdes inte ordentligt. Det kan läsas först när en arbetsstation som får skriva i mappen har öppnat det.");

// The register named by its description with "\" before the file name, as
// the program's own default is stored: it is refused, in a message that
// names the file as the system writes it, and nothing of it is shown.
void CheckRefusedRegister(const QString &description) {
  RegisterUnit() = RegisterUnitState{};
  RegisterUnit().DatabaseDescription = description;
  UiRecorder ui;
  ui.answerBox(IDOK);
  EXPECT_FALSE(OpenDatabase());
  ASSERT_EQ(ui.boxes().size(), 1u);
  QString file = description;
  file.replace(QLatin1Char('\\'), QLatin1Char('/'));
  EXPECT_EQ(ui.boxes().front().text,
            QStringLiteral("Kunde inte öppna databasen\r\n\r\nRegistret ") + file + kNotReadableYet);
  EXPECT_FALSE(frmDB()->ADOConnection1.isOpen());
  CloseDatabase();
  RegisterUnit() = RegisterUnitState{};
}

}  // namespace

// A register in a write-protected folder whose journal holds what its file
// does not show: a rollback-journal register whose last writer died inside
// its save (a hot "-journal": the file holds the save half-written), the
// same beside a file whose header says WAL mode (bytes 18 and 19 are 2, as
// the save that turns a register to WAL mode leaves them when its writer
// dies before its journal is gone; set here by hand), and a register in WAL
// mode whose "-wal" file holds a save the file does not (carried without
// its "-shm" index, as a copy of the two files is). Each is refused until a
// workstation that may write opens it, which plays the journal back
// (nothing of the unfinished save) or takes the save in. Before, each was
// read as its file alone: the first with most of the unfinished changes
// shown as cards, the last without the save. A WAL register is otherwise
// read as its file alone there, so the second shows that a hot journal
// beside it is looked for too.
TEST_F(registerfile, HalfWrittenRegisterIsRefused) {
  const QString inner = qEnvironmentVariable(kRefusedRegister);
  if (!inner.isEmpty()) {
    CheckRefusedRegister(inner);
    return;
  }
  const int cards = 3000;
  const struct {
    const char *what;
    QString journal;
    QString unfinished;  // the statements of the writer that dies
    QString name;        // the cards it names ...
    int ignoringJournal;  // ... that the file alone shows (-1: most of the cards)
    int afterwards;       // ... that a writable opening shows
    bool walHeader;       // the file's header then says WAL mode
  } cases[] = {
      {"hot rollback journal", QStringLiteral("-journal"),
       QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN; "
                      "UPDATE QzData SET ENAMN = 'Osparad';"),
       QStringLiteral("Osparad"), -1, 0, false},
      {"hot rollback journal beside a WAL header", QStringLiteral("-journal"),
       QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN; "
                      "UPDATE QzData SET ENAMN = 'Osparad';"),
       QStringLiteral("Osparad"), -1, 0, true},
      {"WAL file holding a save", QStringLiteral("-wal"),
       QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN) "
                      "VALUES (9999, 9999, 1, 1, 'Sparad i WAL');"),
       QStringLiteral("Sparad i WAL"), 0, 1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Morvik.sqlite"));
    {
      DbConnection db;
      db.open(Sqlite(file), DbConnection::OpenMode::Create);
      ASSERT_TRUE(CreateRegister(db));
      WriteTransaction transaction(db);
      for (int id = 1; id <= cards; ++id)
        db.execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN) "
                                  "VALUES (?, ?, 1, 1, ?)"),
                   {id, id, QStringLiteral("Kort %1").arg(id)});
      transaction.commit();
    }
    ASSERT_TRUE(DieInsideSave(file, c.unfinished));
    QFile::remove(file + QStringLiteral("-shm"));
    if (c.walHeader) {
      QFile header(file);
      ASSERT_TRUE(header.open(QIODevice::ReadWrite));
      ASSERT_TRUE(header.seek(18));
      ASSERT_EQ(header.write("\x02\x02", 2), 2);
    }
    ASSERT_GT(QFileInfo(file + c.journal).size(), 0);
    // The file alone: most of the unfinished update, or none of the save.
    const int ignoring = CardsReadIgnoringJournals(file, c.name);
    if (c.ignoringJournal < 0)
      EXPECT_GT(ignoring, cards / 2);
    else
      EXPECT_EQ(ignoring, c.ignoringJournal);

    const QString folder = dir.path();
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                                  QFile::ExeOther));
    const QString description = folder + QStringLiteral("\\Morvik.sqlite");
    if (geteuid() == 0)
      EXPECT_EQ(RunAsOtherUser(description, QDir::tempPath(), kRefusedRegister), 0);
    else
      CheckRefusedRegister(description);
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    DbConnection writable;
    writable.open(Sqlite(file));
    EXPECT_EQ(writable.selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData WHERE ENAMN = ?"), {c.name}).toInt(),
              c.afterwards);
    EXPECT_EQ(writable.selectValue(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
  }
}
