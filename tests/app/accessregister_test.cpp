// A register still kept in the Windows generation's Access file: the start
// tells that it can only be read, and "Databas..." moves it to a new SQLite
// file or a PostgreSQL database, on which the program then works.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>

#include "app/main_window.h"
#include "app/startup.h"
#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "database/connection_string.h"
#include "database/register/data_module.h"
#include "database/ui/select_database.h"
#include "tests/database/pg_fixture.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/access_fixtures.h"
#include "tests/support/table_checksum.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Compared whole with the text of the box, so a changed word or line break in the program's
// message fails both tests.
const QString kAccessMessage = QStringLiteral(
    "Kunde inte öppna databasen\r\n\r\nRegistret är en Access-fil, som programmet bara kan läsa. Välj Databas... "
    "och flytta registret till en SQLite-fil eller en PostgreSQL-databas.");

// Both tests go the same way: start() leaves the program running on the Access file, move() takes
// the register to its new home, and expectMovedAndListed() compares the two.
class accessregister : public PgFixture {
 protected:
  // Starts the program on "Db\Morvik.mdb" of the Windows generation; the
  // message is checked.
  void start() {
    const QString folder = PrepareStartFolder();
    WriteProgramIni(QStringLiteral("[Databas]\r\nNamn=Db\\Morvik.mdb\r\n[Kund]\r\nKommunkod=0180\r\n"
                                   "Kommunnamn=Testkommun\r\n"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Db")));
    access_ = folder + QStringLiteral("/Db/Morvik.mdb");
    jet4::WriteFile(access_, WindowsRegisterTables());
    // The answers are queued before StartProgram, since the login and the message come up while it
    // runs.
    AnswerLogin(ui_, QStringLiteral("anna"));
    ui_.answerBox(IDOK);
    start_ = StartProgram(StartOptions{});
    ASSERT_EQ(start_.outcome, StartOutcome::Running);
    ASSERT_EQ(ui_.boxes().size(), 1u);
    EXPECT_EQ(ui_.boxes().at(0).text, kAccessMessage);
    EXPECT_FALSE(frmDB()->ADOConnection1.isOpen());
    // Drops the message of the start, so that the tests count only the boxes of the move.
    ui_.clear();
  }

  // "Databas..." with the dialog filled by Fill.
  void move(std::function<void(TdlgSelectDatabase &)> fill) {
    // Queued before the trigger below, which brings up the dialog. The cast is to a reference, so
    // a dialog of another type throws instead of being filled wrongly.
    ui_.answerDialog([fill](QDialog *dialog) {
      auto &select = dynamic_cast<TdlgSelectDatabase &>(*dialog);
      fill(select);
      return int(QDialog::Accepted);
    });
    start_.window->Command(QStringLiteral("Databas1"))->trigger();
  }

  // The register is open on the new database with the moved tables, and the
  // main list shows the 300 cards.
  void expectMovedAndListed() {
    ASSERT_TRUE(frmDB()->ADOConnection1.isOpen());
    DbConnection source;
    // The Access file is opened again, read-only, as the original to compare with; it must
    // therefore still be there after the move.
    source.open(BuildConnectionString(access_, {}, {}, {}), DbConnection::OpenMode::ReadOnly);
    ExpectAccessRegisterMoved(source, frmDB()->ADOConnection1);
    RecordSet &cards = frmDB()->TKort;
    EXPECT_EQ(cards.RecordCount(), 300);
  }

  // The value of the first line that begins with the key, whatever its section, or an empty
  // string. For "Namn" the line "Namn=Db\Morvik.mdb" is cut after 4 + 1 characters and gives
  // "Db\Morvik.mdb"; trimming takes away the "\r" left by the split.
  static QString iniLine(const QString &key) {
    const QString text = QString::fromUtf8(ReadFileBytes(GetProgramIniFileName()));
    for (const QString &line : text.split(QLatin1Char('\n')))
      if (line.trimmed().startsWith(key + QLatin1Char('='))) return line.trimmed().mid(key.size() + 1);
    return {};
  }

  // The window goes before the database it works on is closed. It is null when start() failed
  // early.
  void TearDown() override {
    if (start_.window) start_.window->close();
    start_.window.reset();
    CloseDatabase();
    PgFixture::TearDown();
  }

  UiRecorder ui_;
  QString access_;
  ProgramStart start_;
};

TEST_F(accessregister, ToSQLite) {
  start();
  // An ASSERT in start() only leaves start() itself, so the test has to stop here on its own.
  if (HasFatalFailure()) return;
  const QString target = GetProgramFolder() + QStringLiteral("Db/Morvik.sqlite");
  ui_.answerBox(IDYES);
  move([target](TdlgSelectDatabase &select) {
    select.lbMethod->setCurrentRow(TdlgSelectDatabase::kFile);
    select.edFil->setText(target);
  });
  EXPECT_EQ(ui_.boxes().size(), 1u);
  EXPECT_EQ(ConnectionStringValue(frmDB()->ADOConnection1.connectionString(), QStringLiteral("Data Source")), target);
  expectMovedAndListed();
  // The ini file gets the path from the program folder, with a leading backslash, not the full
  // path typed in the dialog.
  EXPECT_EQ(iniLine(QStringLiteral("Namn")), QStringLiteral("\\Db\\Morvik.sqlite"));
  SaveTestShot(start_.window.get());
}

TEST_F(accessregister, PgToPostgreSQL) {
  MORVIK_REQUIRE_PG();
  start();
  if (HasFatalFailure()) return;
  const PgSqlServerEntries server = ParsePgSqlDescription(scratchDescription());
  move([&](TdlgSelectDatabase &select) {
    select.lbMethod->setCurrentRow(TdlgSelectDatabase::kPostgreSql);
    // The dialog takes host and port in one field, joined by a colon.
    select.edPgServer->setText(server.host + QLatin1Char(':') + server.port);
    select.edPgDatabase->setText(server.database);
    select.edLogin->setText(serverUser());
    select.edPass->setText(serverPassword());
  });
  // No question is asked on this road, while the move to SQLite brings up one box.
  EXPECT_TRUE(ui_.boxes().empty());
  EXPECT_EQ(frmDB()->ADOConnection1.backend(), DbBackend::PostgreSQL);
  expectMovedAndListed();
  EXPECT_EQ(iniLine(QStringLiteral("Namn")), scratchDescription());
}

}  // namespace
