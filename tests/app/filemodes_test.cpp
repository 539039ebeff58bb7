// What a fresh start leaves in the program folder gives other accounts of
// the computer no permission; the user list is for its owner alone; a key
// file that others can read is named once in the log; the umask outside the
// program folder stays as strict as the user's.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <sys/stat.h>

#include "app/startup.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/users/login_dialog.h"
#include "app/users/user_list.h"
#include "common/files/file_utils.h"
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

// The start-up makes the umask no looser than 007 but keeps a stricter one
// of the user's for everything outside the program folder; what is made in
// the program folder (an existing folder below it or a new one included) is
// the group's to read and write, since the office shares it.
TEST(filemodes, StricterUmaskKeptOutsideTheProgramFolder) {
  const auto modeOf = [](const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0u;
  };
  const auto write = [](const QString &path) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && file.commit();
  };
  const struct {
    mode_t umask;
    unsigned outside;
  } cases[] = {{077, 0600}, {027, 0640}, {022, 0640}, {002, 0660}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.umask);
    QTemporaryDir program, elsewhere;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Rapporter")));
    const mode_t before = ::umask(c.umask);
    RestrictNewFileModes(program.path());
    const bool written = write(elsewhere.filePath(QStringLiteral("export.txt"))) &&
                         write(program.filePath(QStringLiteral("log.txt"))) &&
                         write(program.filePath(QStringLiteral("Rapporter/ny.rep"))) &&
                         QDir(program.path()).mkpath(QStringLiteral("Image/4/3")) &&
                         write(program.filePath(QStringLiteral("Image/4/3/001234.jpg")));
    const mode_t after = ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(after, c.umask | 007);
    EXPECT_EQ(modeOf(elsewhere.filePath(QStringLiteral("export.txt"))), c.outside);
    for (const char *name : {"log.txt", "Rapporter/ny.rep", "Image/4/3/001234.jpg"})
      EXPECT_EQ(modeOf(program.filePath(QString::fromUtf8(name))), 0660u) << name;
    EXPECT_EQ(modeOf(program.filePath(QStringLiteral("Image/4"))), 0770u);
  }
}
