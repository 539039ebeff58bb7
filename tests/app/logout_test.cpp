// "Logga ut" on the started program: another login takes over the window,
// its rights and its list; a cancelled login ends the program.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>

#include "app/main_window.h"
#include "app/startup.h"
#include "app/users/login_dialog.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/sql_helpers.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

bool RegisterOpen() { return frmDB() && frmDB()->ADOConnection1.isOpen(); }

// Logs Login in (password "pw") after checking what the window looks like
// while the login dialog shows.
void LoginWhile(UiRecorder &recorder, const QString &login, TForm1 &form) {
  recorder.answerDialog([login, &form](QDialog *dialog) {
    EXPECT_FALSE(RegisterOpen());
    EXPECT_TRUE(form.PageControl1->isHidden());
    EXPECT_TRUE(form.tcStatus->isHidden());
    auto *logIn = dynamic_cast<TdlgLogIn *>(dialog);
    if (!logIn) return int(QDialog::Rejected);
    logIn->eUser->setText(login);
    logIn->ePassword->setText(QStringLiteral("pw"));
    logIn->btOKClick();
    return logIn->result();
  });
}

TEST(logout, anotherUserTakesOverAndCancelEnds) {
  PrepareStartFolder();
  UiRecorder recorder;
  AnswerLogin(recorder, QStringLiteral("anna"));
  ProgramStart start = StartProgram(StartOptions());
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  TForm1 &form = *start.window;
  QAction *newPerson = form.Command(QStringLiteral("btNew"));
  QAction *logout = form.Command(QStringLiteral("Loggaut1"));
  ASSERT_TRUE(newPerson && logout);
  EXPECT_TRUE(newPerson->isEnabled());
  EXPECT_EQ(frmDB()->TKort.RecordCount(), 0);

  // A card written meanwhile; the list shows it once it is queried again.
  ASSERT_EQ(ExecSql(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN, FNAMN) "
                                   "values (1, 1, 1, 1, 'Berg', 'Åsa')"),
                    frmDB()->ADOConnection1, true),
            1);

  // The low user: no "Ny person"; the register open again and the list read.
  LoginWhile(recorder, QStringLiteral("bo"), form);
  logout->trigger();
  EXPECT_TRUE(RegisterOpen());
  EXPECT_FALSE(form.PageControl1->isHidden());
  EXPECT_FALSE(form.tcStatus->isHidden());
  EXPECT_FALSE(newPerson->isEnabled());
  EXPECT_EQ(form.LUser->text(), QStringLiteral("Bo Ek (bo)"));
  EXPECT_EQ(frmDB()->TKort.RecordCount(), 1);
  EXPECT_TRUE(form.isVisible());
  SaveTestShot(&form, QStringLiteral("-bo"));

  // The system user again: "Ny person" back.
  LoginWhile(recorder, QStringLiteral("anna"), form);
  logout->trigger();
  EXPECT_TRUE(newPerson->isEnabled());
  EXPECT_EQ(form.LUser->text(), QStringLiteral("Anna Ek (anna)"));
  EXPECT_TRUE(recorder.boxes().empty());

  // A cancelled login closes the window.
  recorder.answerDialog(QDialog::Rejected);
  logout->trigger();
  EXPECT_FALSE(form.isVisible());
  CloseDatabase();
}

}  // namespace
