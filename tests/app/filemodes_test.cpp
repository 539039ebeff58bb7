// What a fresh start leaves in the program folder gives other accounts of
// the computer no permission; the user list is for its owner alone; a key
// file that others can read is named once in the log.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "app/startup.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/users/login_dialog.h"
#include "app/users/user_list.h"
#include "database/register/data_module.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/ui_recorder.h"

TEST(filemodes, freshStart) {
  const QString folder = PrepareEmptyStartFolder();
  const QString keys = folder + QStringLiteral("/Keys.ini");
  // A key file copied in as a shipped file is: readable by everyone.
  ASSERT_TRUE(QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                              QFile::ReadOther));
  // Logging is on: the log file exists (for its owner alone).
  const QString logName = folder + QStringLiteral("/log.txt");
  QFile(logName).open(QIODevice::WriteOnly);
  ASSERT_TRUE(QFile::setPermissions(logName, QFile::ReadOwner | QFile::WriteOwner));
  UiRecorder ui;
  ui.answerBox(1);  // how to add users
  ui.answerDialog([](QDialog *dialog) {
    auto &logIn = dynamic_cast<TdlgLogIn &>(*dialog);
    logIn.btOKClick();
    return logIn.result();
  });
  ProgramStart start = StartProgram(StartOptions{});
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  ASSERT_TRUE(frmDB() && frmDB()->ADOConnection1.isOpen());

  UserList list;
  list.LoadUserFile();
  ASSERT_TRUE(list.SaveUserFile({}, {{QStringLiteral("anna"), QStringLiteral("Abc1"), QStringLiteral("Anna"), 0}}));
  struct stat mode {};
  ASSERT_EQ(::stat(QFile::encodeName(UserList::FileName()).constData(), &mode), 0);
  EXPECT_EQ(mode.st_mode & 0777, 0600u);
  start.window.reset();
  CloseDatabase();
  ReleaseSingleInstance();

  QStringList open;
  int made = 0;
  QDirIterator entries(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QFileInfo entry(entries.next());
    const QString name = entry.absoluteFilePath();
    // The key file and the runtime folder were put there by this test.
    if (name == keys || name.startsWith(folder + QStringLiteral("/runtime"))) continue;
    ++made;
    if (entry.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther)) open << name;
  }
  EXPECT_GT(made, 3);  // the register, its folder, the ini file, the layouts, ...
  EXPECT_TRUE(open.isEmpty()) << open.join(QLatin1Char('\n')).toStdString();

  QFile log(logName);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromLatin1(log.readAll());  // Windows-1252: å, ä as in Latin-1
  EXPECT_EQ(text.count(QStringLiteral("Varning: andra konton på datorn kan läsa")), 1) << text.toStdString();
  EXPECT_TRUE(text.contains(keys)) << text.toStdString();
}
