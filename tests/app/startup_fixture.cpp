/*
 * Gives each test that starts the program a known beginning, both on disk and in the process.
 * PrepareEmptyStartFolder rebuilds the test's folder, points the environment at it and clears
 * global state; PrepareStartFolder adds users and an ini file on top. Call one of them before the
 * start, and AnswerLogin before the login dialog opens.
 */
#include "tests/app/startup_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "app/main_settings.h"
#include "app/server_file.h"
#include "app/single_instance.h"
#include "app/users/login_dialog.h"
#include "app/users/password_hash.h"
#include "database/settings/settings_store.h"
#include "common/text/program_folder.h"
#include "database/register/data_module.h"
#include "database/register/register_unit.h"
#include "tests/app/user_files.h"
#include "tests/support/test_support.h"

// Must run inside a test, since current_test_info() is null elsewhere. The result looks like
// "app.startup.StatisticsYearLabels".
QString CurrentTestName() {
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  return QStringLiteral("app.") + QString::fromUtf8(info->test_suite_name()) + QLatin1Char('.') +
         QString::fromUtf8(info->name());
}

// ASSERT_TRUE needs a function returning void. A failure leaves only this function, so the caller
// goes on.
void WriteProgramIni(const QString &text) {
  QFile file(GetProgramIniFileName());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.toUtf8());
}

QString PrepareEmptyStartFolder() {
  const QString folder = QStringLiteral(MORVIK_TEST_OUTPUT_DIR) + QLatin1Char('/') + CurrentTestName();
  QDir(folder).removeRecursively();
  QDir().mkpath(folder + QStringLiteral("/runtime"));
  // Owner-only access (0700) is what the XDG specification demands of a runtime directory.
  QFile::setPermissions(folder + QStringLiteral("/runtime"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(folder));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder + QStringLiteral("/runtime")));
  QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Keys.ini"), folder + QStringLiteral("/Keys.ini"));
  ResetUserState();
  // The settings drop their connection before CloseDatabase closes the register.
  SetSettingsConnection(nullptr);
  SetSettingsRedirect(false);
  CloseDatabase();
  // What an earlier start in this process left: its data module and its
  // single-instance lock (a start in a fresh process has neither).
  delete frmDB();
  ReleaseSingleInstance();
  // Fresh default values replace what an earlier test in the same process had loaded.
  RegisterUnit() = RegisterUnitState();
  CurrentMainSettings() = MainSettings();
  CurrentServerSettings() = ServerSettings();
  return folder;
}

QString PrepareStartFolder(const QString &extraIni) {
  const QString folder = PrepareEmptyStartFolder();
  // Both users share this hash, and AnswerLogin types the same "pw".
  const QString hash = HashUserPassword(QStringLiteral("pw"));
  WriteUserLines({QStringLiteral("anna\t") + hash + QStringLiteral("\tName=Anna Ek;Phone=08-1;Mail=anna@x.se;\t0"),
                  QStringLiteral("bo\t") + hash + QStringLiteral("\tName=Bo Ek;\t2")});
  // extraIni follows the [Kund] lines, so text without a section header of its own, such as
  // "Beställningsläge=1", lands in [Kund].
  WriteProgramIni(QStringLiteral("[Databas]\r\nNamn=\\Db\\Morvik.sqlite\r\n[Kund]\r\nKommunkod=0180\r\n"
                                 "Kommunnamn=Testkommun\r\n") +
                  extraIni);
  return folder;
}

void AnswerLogin(UiRecorder &recorder, const QString &login) {
  // login is captured by value because the answer runs later, after this function has returned.
  // Any dialog other than the login is rejected.
  recorder.answerDialog([login](QDialog *dialog) {
    auto *logIn = dynamic_cast<TdlgLogIn *>(dialog);
    if (!logIn) return int(QDialog::Rejected);
    logIn->eUser->setText(login);
    logIn->ePassword->setText(QStringLiteral("pw"));
    logIn->btOKClick();
    return logIn->result();
  });
}
