// "Databas...": the register carried to a new SQLite file or a PostgreSQL
// database and switched to, another login for the same register, and a
// conversion that fails, each with what the ini file keeps for the next
// start.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include "commands_fixture.h"
#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "database/ui/select_database.h"
#include "tests/support/test_support.h"

namespace {

// Adds the answer to the database dialog and readings of the card order and the ini file, which
// the tests compare before and after the command to tell a switched register from an untouched
// one.
class DatabaseCommandCase : public CommandsCase {
 public:
  using CommandsCase::CommandsCase;

 protected:
  // Answers the database dialog with a method page filled by Fill.
  void answerDatabase(std::function<void(TdlgSelectDatabase &)> fill) {
    // The filler is captured by value because it runs only when the dialog opens, after this
    // method has returned. Fields it does not set are left as the dialog has them.
    recorder_->answerDialog([fill](QDialog *dialog) {
      auto &select = dynamic_cast<TdlgSelectDatabase &>(*dialog);
      fill(select);
      return int(QDialog::Accepted);
    });
  }

  // The card ids of the main list in its order.
  QStringList listedCards() {
    // Reading the ids leaves the main list past its last row, so a test that needs a current card
    // must place it again afterwards.
    QStringList ids;
    for (cards().First(); !cards().Eof(); cards().Next())
      ids << cards().FieldByName(QStringLiteral("id_kort"))->AsString();
    return ids;
  }

  static QString iniText() { return QString::fromUtf8(ReadFileBytes(GetProgramIniFileName())); }
  // The "=" in the comparison keeps a key from matching a longer one that starts alike. For
  // "Login=kortadmin" the value starts at position 5 + 1 = 6. Sections are ignored and the first
  // match wins; a missing key gives the same empty text as a key without a value.
  static QString iniLine(const QString &key) {
    for (const QString &line : iniText().split(QLatin1Char('\n')))
      if (line.trimmed().startsWith(key + QLatin1Char('='))) return line.trimmed().mid(key.size() + 1);
    return {};
  }
};

#define DATABASE_COMMAND_CASE(Name) \
  CARD_REGISTER_CASE_WITH(databasecmd, Name, DatabaseCommandCase, CaseEngines::SQLiteOnly)

}  // namespace

DATABASE_COMMAND_CASE(ToANewSQLiteFile) {
  const QStringList before = listedCards();
  // Two empty lists would be equal, so the comparison after the move means something only when
  // there are cards.
  ASSERT_FALSE(before.isEmpty());
  QDir().mkpath(TestProgramFolder() + QStringLiteral("/Db"));
  const QString target = TestProgramFolder() + QStringLiteral("/Db/Flyttat.sqlite");
  // A file left by an earlier run would make the target an existing one.
  QFile::remove(target);
  answerDatabase([target](TdlgSelectDatabase &select) {
    select.lbMethod->setCurrentRow(TdlgSelectDatabase::kFile);
    select.edFil->setText(target);
  });
  recorder_->answerBox(IDYES);
  form_->Command(QStringLiteral("Databas1"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_TRUE(recorder_->boxes().at(0).text.startsWith(QStringLiteral("Databasen "))) << recorder_->boxes().at(0).text.toStdString();
  EXPECT_EQ(RegisterUnit().DatabaseDescription, target);
  EXPECT_EQ(ConnectionStringValue(frmDB()->ADOConnection1.connectionString(), QStringLiteral("Data Source")), target);
  EXPECT_EQ(listedCards(), before);
  // The ini file keeps the path without the program folder and with backslashes, although the
  // target was given in full with forward slashes.
  EXPECT_EQ(iniLine(QStringLiteral("Namn")), QStringLiteral("\\Db\\Flyttat.sqlite"));
  SaveTestShot(form_.get());
}

DATABASE_COMMAND_CASE(SameRegisterOtherLogin) {
  const QString description = RegisterUnit().DatabaseDescription;
  // Neither the method page nor the file is touched, so only the login differs and no box is
  // expected.
  answerDatabase([](TdlgSelectDatabase &select) {
    select.edLogin->setText(QStringLiteral("kortadmin"));
    select.edPass->setText(QStringLiteral("hemligt"));
  });
  form_->Command(QStringLiteral("Databas1"))->trigger();
  EXPECT_TRUE(recorder_->boxes().empty());
  EXPECT_EQ(RegisterUnit().DatabaseDescription, description);
  EXPECT_EQ(RegisterUnit().DatabaseLogin, QStringLiteral("kortadmin"));
  EXPECT_EQ(iniLine(QStringLiteral("Login")), QStringLiteral("kortadmin"));
  EXPECT_TRUE(iniLine(QStringLiteral("Lösenord")).startsWith(QStringLiteral("Encrypted.Hex:")));
  // Searches the whole file, so the plain password is found under any key, not just the one
  // checked above.
  EXPECT_FALSE(iniText().contains(QStringLiteral("hemligt")));
  EXPECT_TRUE(frmDB()->ADOConnection1.isOpen());
}

DATABASE_COMMAND_CASE(PgToPostgreSQL) {
  // A skip or failure inside a helper returns only from that helper, so the test must look at the
  // outcome itself and leave.
  requirePg();
  if (IsSkipped() || HasFailure()) return;
  const QStringList before = listedCards();
  const QString description = scratchDescription();
  const QString user = serverUser();
  const QString password = serverPassword();
  // Capturing by reference works here because the dialog is answered during the trigger below,
  // while these locals still exist.
  answerDatabase([&](TdlgSelectDatabase &select) {
    select.lbMethod->setCurrentRow(TdlgSelectDatabase::kPostgreSql);
    select.edPgServer->setText(ParsePgSqlDescription(description).host + QLatin1Char(':') +
                               ParsePgSqlDescription(description).port);
    select.edPgDatabase->setText(ParsePgSqlDescription(description).database);
    select.edLogin->setText(user);
    select.edPass->setText(password);
  });
  form_->Command(QStringLiteral("Databas1"))->trigger();
  EXPECT_TRUE(recorder_->boxes().empty());
  EXPECT_EQ(frmDB()->ADOConnection1.backend(), DbBackend::PostgreSQL);
  EXPECT_EQ(listedCards(), before);
  // Counts the rows of the table itself on both sides, in addition to comparing the ids the list
  // shows.
  EXPECT_EQ(pg().selectValue(QStringLiteral("SELECT COUNT(*) FROM QzData")).toInt(),
            count(QStringLiteral("SELECT COUNT(*) FROM QzData")));
}

DATABASE_COMMAND_CASE(FailingConversionChangesNothing) {
  const QString description = RegisterUnit().DatabaseDescription;
  const QString ini = iniText();
  const QString target = dir_.filePath(QStringLiteral("trasig.sqlite"));
  // The target exists but holds plain text, so it cannot be opened as an SQLite database.
  ASSERT_TRUE(WriteFileBytes(target, QByteArrayLiteral("inte en databas")));
  answerDatabase([target](TdlgSelectDatabase &select) {
    select.lbMethod->setCurrentRow(TdlgSelectDatabase::kFile);
    select.edFil->setText(target);
  });
  // Two boxes are expected, so two answers are queued; only the text of the second is checked.
  recorder_->answerBox(IDOK);
  recorder_->answerBox(IDOK);
  form_->Command(QStringLiteral("Databas1"))->trigger();
  ASSERT_EQ(recorder_->boxes().size(), 2u);
  EXPECT_EQ(recorder_->boxes().at(1).text, QStringLiteral("Det går inte att ändra till denna databas."));
  EXPECT_EQ(RegisterUnit().DatabaseDescription, description);
  EXPECT_TRUE(frmDB()->ADOConnection1.isOpen());
  // Description, open connection and ini text are compared one by one, since each could have been
  // switched before the failure. For an SQLite register the description is the file path, hence
  // equal to the data source.
  EXPECT_EQ(ConnectionStringValue(frmDB()->ADOConnection1.connectionString(), QStringLiteral("Data Source")),
            description);
  EXPECT_EQ(iniText(), ini);
}
