// The database choice dialog: each method's page and fields, the options
// record, the ODBC data sources of unixODBC, and the connection-string
// dialog that keeps the login and password out of the string.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <memory>

#include "common/text/tagged_records.h"
#include "database/ui/select_database.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// A cast to a reference throws std::bad_cast when another dialog is shown, so a wrong window fails
// the test at once instead of giving a null pointer.
TdlgSelectDatabase &Dialog(QDialog *dialog) { return dynamic_cast<TdlgSelectDatabase &>(*dialog); }

// Points unixODBC at an odbc.ini of the tests' own for the user and one for
// the system, with the driver list beside them. unixODBC reads the system
// folder's name once per process and keeps it, so the files are in place
// (as an environment of the whole test program) before any case asks a
// driver manager anything, and stay for the process.
class OdbcFiles : public ::testing::Environment {
 public:
  // The files are written first and the variables set last, so the paths never point at files that
  // are not there yet.
  void SetUp() override {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    // The user file can have any name, because ODBCINI gives its full path. The next two must be
    // called odbc.ini and odbcinst.ini, because ODBCSYSINI gives only the folder to look in.
    ASSERT_TRUE(WriteFileBytes(dir_->filePath(QStringLiteral("user.ini")),
                               "[Kortregister Lokalt]\nDriver=FreeTDS\nServer=127.0.0.1\n"));
    ASSERT_TRUE(WriteFileBytes(dir_->filePath(QStringLiteral("odbc.ini")),
                               "[Kortregister Centralt]\nDriver=FreeTDS\nServer=127.0.0.1\n"));
    // The section name must match the Driver= entry of both data sources.
    ASSERT_TRUE(WriteFileBytes(dir_->filePath(QStringLiteral("odbcinst.ini")), "[FreeTDS]\nDriver=libtdsodbc.so\n"));
    qputenv("ODBCINI", dir_->filePath(QStringLiteral("user.ini")).toLocal8Bit());
    qputenv("ODBCSYSINI", dir_->path().toLocal8Bit());
  }

 private:
  // QTemporaryDir deletes its folder when destroyed, so it is held here and not as a local of
  // SetUp(), which would take the files away before the first test.
  std::unique_ptr<QTemporaryDir> dir_;
};

// Runs during static initialization, before the tests start. googletest takes ownership of the
// object, so it must not be deleted here; the pointer exists only to give the call a place.
[[maybe_unused]] ::testing::Environment *const kOdbcFiles = ::testing::AddGlobalTestEnvironment(new OdbcFiles);

}  // namespace

// A description opens the page of its method, and accepting the dialog unchanged gives the same
// description back.
TEST(selectdb, ServerMethodsRoundTrip) {
  UiRecorder ui;
  struct Case {
    const char *description;
    int method;
    const char *server;
    const char *database;
    const char *shot;
  } cases[] = {{"MsSqlServer=SRV;MsSqlDatabase=Kort;", TdlgSelectDatabase::kMsSql, "SRV", "Kort", "mssql"},
               {"PgSqlServer=localhost:5433;PgSqlDatabase=kort;", TdlgSelectDatabase::kPostgreSql,
                "localhost:5433", "kort", "postgresql"}};
  for (const Case &c : cases) {
    // The answer is queued before the dialog is opened and runs while it is showing. Capturing c
    // by reference is fine, since the call below ends within the same turn of the loop.
    ui.answerDialog([&c](QDialog *dialog) {
      TdlgSelectDatabase &select = Dialog(dialog);
      EXPECT_EQ(select.windowTitle(), QStringLiteral("Databasanslutning"));
      EXPECT_EQ(select.lbMethod->currentRow(), c.method);
      // The method list and the page stack share one numbering, so the order of the list rows and
      // of the pages must change together.
      EXPECT_EQ(select.nbDB->currentIndex(), c.method);
      QLineEdit *server = c.method == TdlgSelectDatabase::kMsSql ? select.edMsqlServer : select.edPgServer;
      QLineEdit *database = c.method == TdlgSelectDatabase::kMsSql ? select.edMsSqlDatabase : select.edPgDatabase;
      EXPECT_EQ(server->text(), QString::fromLatin1(c.server));
      EXPECT_EQ(database->text(), QString::fromLatin1(c.database));
      EXPECT_EQ(select.edLogin->text(), QStringLiteral("kortadmin"));
      EXPECT_EQ(select.edPass->echoMode(), QLineEdit::Password);
      EXPECT_TRUE(select.btOK->isEnabled());
      SaveTestShot(dialog, QStringLiteral("-") + QString::fromLatin1(c.shot));
      // Both fields are needed.
      const QString kept = database->text();
      // Emptying one field must disable OK straight away, and restoring the text must enable it
      // again, or the accepted result below would lack the database.
      database->clear();
      EXPECT_FALSE(select.btOK->isEnabled());
      database->setText(kept);
      EXPECT_TRUE(select.btOK->isEnabled());
      return int(QDialog::Accepted);
    });
    // The answer is tab-separated: description, login, password and a final flag, here "1".
    EXPECT_EQ(ShowSelectDatabase(QString::fromLatin1(c.description), QStringLiteral("kortadmin"),
                                 QStringLiteral("hemligt")),
              QString::fromLatin1(c.description) + QStringLiteral("\tkortadmin\themligt\t1"));
  }

  // Cancelling gives an empty string, so a caller can tell it from a choice, which contains tabs.
  ui.answerDialog(QDialog::Rejected);
  EXPECT_EQ(ShowSelectDatabase(QStringLiteral("MsSqlServer=SRV;MsSqlDatabase=Kort;"), {}, {}), QString());
}

TEST(selectdb, DataSourcesOfUnixOdbc) {
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    TdlgSelectDatabase &select = Dialog(dialog);
    QStringList names;
    for (int i = 0; i < select.cbDSN->count(); ++i) names << select.cbDSN->itemText(i);
    // The user's own source comes before the system's, as each is found through its own odbc.ini.
    EXPECT_EQ(names, QStringList({QStringLiteral("Kortregister Lokalt"), QStringLiteral("Kortregister Centralt")}));
    // An unknown name selects nothing.
    EXPECT_EQ(select.lbMethod->currentRow(), TdlgSelectDatabase::kDsn);
    // Nothing is preselected for an unknown name, so OK stays disabled until a source is picked.
    EXPECT_EQ(select.cbDSN->currentIndex(), -1);
    EXPECT_FALSE(select.btOK->isEnabled());
    // Index 1 is the system source "Kortregister Centralt", which comes back in the description
    // below.
    select.cbDSN->setCurrentIndex(1);
    EXPECT_TRUE(select.btOK->isEnabled());
    SaveTestShot(dialog, QStringLiteral("-dsn"));
    return int(QDialog::Accepted);
  });
  QString description = QStringLiteral("Okänd källa");
  QString choice;
  // Both strings are read and written: the description goes in as the unknown name and comes out
  // as the chosen source, and the record is filled in.
  ASSERT_TRUE(ExecuteSelectDatabase(description, choice));
  EXPECT_EQ(description, QStringLiteral("Kortregister Centralt"));
  EXPECT_EQ(GetTagValue(QStringLiteral("DataType"), choice), QStringLiteral("DB"));
}

// Three rounds: a text file by its extension, a text file with given options, and a database file
// picked through the browse button.
TEST(selectdb, FilesAndTheirOptions) {
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    TdlgSelectDatabase &select = Dialog(dialog);
    EXPECT_EQ(select.lbMethod->currentRow(), TdlgSelectDatabase::kFile);
    EXPECT_EQ(select.nbDBType->currentIndex(), TdlgSelectDatabase::kTextPage);
    SaveTestShot(dialog, QStringLiteral("-textfile"));
    return int(QDialog::Accepted);
  });
  // A text file has no login, so the "u" and "p" passed in are dropped and the final flag is 0.
  EXPECT_EQ(ShowSelectDatabase(QStringLiteral("/data/kort.csv"), QStringLiteral("u"), QStringLiteral("p")),
            QStringLiteral("/data/kort.csv\t\t\t0"));

  ui.answerDialog([](QDialog *dialog) {
    TdlgSelectDatabase &select = Dialog(dialog);
    EXPECT_EQ(select.nbDBType->currentIndex(), TdlgSelectDatabase::kTextPage);
    EXPECT_FALSE(select.ckTextFieldNames->isChecked());
    // The record stores the delimiter as "(;)", while the box shows it as "{Semi}"; the result
    // below has the stored form again.
    EXPECT_EQ(select.cbDelimiter->currentText(), QStringLiteral("{Semi}"));
    EXPECT_FALSE(select.ckKeepConnection->isHidden());
    return int(QDialog::Accepted);
  });
  QString description = QStringLiteral("/data/kort.txt");
  QString choice = QStringLiteral("FieldNamesIncluded=0\tDelimiter=(;)\tKeepConnection=1\tUserID=x\t");
  ASSERT_TRUE(ExecuteSelectDatabase(description, choice));
  // The options survive unchanged, DataType is put first, and UserID is left out, as it does not
  // belong to a text file.
  EXPECT_EQ(choice, QStringLiteral("DataType=Text\tFieldNamesIncluded=0\tDelimiter=(;)\tKeepConnection=1\t"));

  // "Bläddra..." offers SQLite files and takes a new name.
  ui.answerFiles({QStringLiteral("/data/Nytt register.sqlite")});
  ui.answerDialog([](QDialog *dialog) {
    TdlgSelectDatabase &select = Dialog(dialog);
    // With the name cleared, the new name can only come from the file choice.
    select.edFil->clear();
    EXPECT_FALSE(select.btOK->isEnabled());
    select.spFil->click();
    EXPECT_EQ(select.nbDBType->currentIndex(), TdlgSelectDatabase::kDatabasePage);
    SaveTestShot(dialog, QStringLiteral("-file"));
    return int(QDialog::Accepted);
  });
  // The new file replaces the starting one, while the login is kept: unlike a text file, a
  // database file returns "u" and the flag 1.
  EXPECT_EQ(ShowSelectDatabase(QStringLiteral("Db/Morvik.sqlite"), QStringLiteral("u"), {}),
            QStringLiteral("/data/Nytt register.sqlite\tu\t\t1"));
  const std::vector<UiRecorder::Call> &calls = ui.calls();
  bool offered = false;
  // Looks through the recorded calls for a file choice, wherever it falls among them, to show that
  // the button really asked.
  for (const UiRecorder::Call &call : calls) offered = offered || call.kind == UiRecorder::Kind::ChooseFiles;
  EXPECT_TRUE(offered);
}

// Two dialogs, one inside the other: the grid of keys and values opens from the choice dialog and
// hands its result back to it.
TEST(selectdb, ConnectionStringKeepsLoginOut) {
  UiRecorder ui;
  ui.answerDialog([&ui](QDialog *dialog) {
    TdlgSelectDatabase &select = Dialog(dialog);
    EXPECT_EQ(select.lbMethod->currentRow(), TdlgSelectDatabase::kOwn);
    // The inner answer has to be queued before the click on btCS, since the click opens the inner
    // dialog and returns only when that is closed.
    ui.answerDialog([](QDialog *inner) {
      auto &edit = dynamic_cast<TdlgConnectionString &>(*inner);
      // One row for each of Provider, User ID and Password; the login and password passed
      // separately were empty, so both come from the string.
      EXPECT_EQ(edit.grid->rowCount(), 3);
      EXPECT_EQ(edit.grid->horizontalHeaderItem(0)->text(), QStringLiteral("Nyckel"));
      SaveTestShot(inner, QStringLiteral("-connectionstring"));
      return int(QDialog::Accepted);
    });
    select.btCS->click();
    EXPECT_EQ(select.edLogin->text(), QStringLiteral("u"));
    EXPECT_EQ(select.edPass->text(), QStringLiteral("p"));
    // The two credentials have moved to their own fields, and only the provider is left in the
    // string.
    EXPECT_EQ(select.edCS->text(), QStringLiteral("Provider=X;"));
    SaveTestShot(dialog, QStringLiteral("-own"));
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(ShowSelectDatabase(QStringLiteral("Provider=X;User ID=u;Password=p;"), {}, {}),
            QStringLiteral("Provider=X;\tu\tp\t1"));
  // A key counts as a password when the word is only part of it, in its short form, and in
  // Swedish; the login's key does not.
  EXPECT_TRUE(IsPasswordKey(QStringLiteral("Jet OLEDB:Database Password")));
  EXPECT_TRUE(IsPasswordKey(QStringLiteral("PWD")));
  EXPECT_TRUE(IsPasswordKey(QStringLiteral("Lösenord")));
  EXPECT_FALSE(IsPasswordKey(QStringLiteral("User ID")));
}
