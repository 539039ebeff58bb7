// What a fresh start leaves in the program folder gives other accounts of
// the computer no permission; the user list is for its owner alone; a key
// file that others can read is named once in the log; the umask outside the
// program folder stays as strict as the user's; in a program folder an
// office shares through its group, every member may write what another made.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

#include "app/startup.h"
#include "app/main_window.h"
#include "app/single_instance.h"
#include "app/users/login_dialog.h"
#include "app/users/user_list.h"
#include "common/files/file_utils.h"
#include "common/files/save_file.h"
#include "common/messages/message_boxes.h"
#include "common/text/program_folder.h"
#include "database/db_connection.h"
#include "database/register/data_module.h"
#include "tests/app/startup_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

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

namespace {

// The member of the office's group a run of SharedFolderTwoMembers plays
// (set in the runs as another user): 1 the first start, 2 the second
// member, 3 the first member again; and its program folder (the tests' own
// main names a private one).
const char *const kSharedMember = "MORVIK_TEST_SHARED_MEMBER";
const char *const kSharedFolder = "MORVIK_TEST_SHARED_FOLDER";
// The group the program folder of SharedFolderTwoMembers is shared through,
// and the two members (ids no account of the machine has).
constexpr gid_t kOfficeGroup = 64300;
constexpr uid_t kMembers[] = {64301, 64302};

unsigned ModeOf(const QString &path, gid_t *group = nullptr) {
  struct stat status {};
  if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return 0;
  if (group) *group = status.st_gid;
  return status.st_mode & 07777;
}

void SaveCardOnRegister(int id) {
  DbConnection &db = frmDB()->ADOConnection1;
  WriteTransaction transaction(db);
  db.execute(QStringLiteral("INSERT INTO QzData (ID_KORT, ID_PERSON, PFILTER, STATUS, ENAMN) VALUES (?, ?, 1, 1, ?)"),
             {id, id, QStringLiteral("Kort %1").arg(id)});
  transaction.commit();
}

QList<int> CardsOnRegister() {
  QList<int> ids;
  const DbRows rows = frmDB()->ADOConnection1.select(QStringLiteral("SELECT ID_KORT FROM QzData ORDER BY ID_KORT"));
  for (const QVariantList &row : rows.rows) ids << row.first().toInt();
  return ids;
}

// One start of the program by a member of the office's group, with the
// umask a Debian login gives (the second member a stricter one): logs in,
// saves its card and sees the other's.
void RunSharedFolderMember(int member) {
  ::umask(member == 2 ? 077 : 022);
  qputenv("MORVIK_PROGRAM_FOLDER", qgetenv(kSharedFolder));
  const QString folder = GetProgramFolder();
  UiRecorder ui;
  if (member == 1) {
    ui.answerBox(1);  // no users yet: how to add them
    ui.answerDialog([](QDialog *dialog) {
      auto &logIn = dynamic_cast<TdlgLogIn &>(*dialog);
      logIn.btOKClick();
      return logIn.result();
    });
  } else {
    AnswerLogin(ui, QStringLiteral("anna"));
  }
  ProgramStart start = StartProgram(StartOptions{});
  ASSERT_EQ(start.outcome, StartOutcome::Running);
  ASSERT_TRUE(frmDB() && frmDB()->ADOConnection1.isOpen());
  ASSERT_FALSE(frmDB()->ADOConnection1.readOnly());
  switch (member) {
    case 1: {
      UserList list;
      list.LoadUserFile();
      ASSERT_TRUE(list.SaveUserFile({}, {{QStringLiteral("anna"), QStringLiteral("pw"), QStringLiteral("Anna"), 0}}));
      ASSERT_NO_THROW(SaveCardOnRegister(1));
      // Beside the open register: its WAL file and WAL index.
      const QString file = folder + QStringLiteral("Db/Morvik.sqlite");
      for (const char *suffix : {"-wal", "-shm"}) {
        gid_t group = 0;
        EXPECT_EQ(ModeOf(file + QLatin1String(suffix), &group), 0660u) << suffix;
        EXPECT_EQ(group, kOfficeGroup) << suffix;
      }
      break;
    }
    case 2: {
      EXPECT_EQ(CardsOnRegister(), QList<int>({1}));
      ASSERT_NO_THROW(SaveCardOnRegister(2));
      QSaveFile layout(folder + QStringLiteral("Layout/Eget.vxb"));
      // Written as the program writes its files.
      ASSERT_TRUE(layout.open(QIODevice::WriteOnly) && layout.write("andra") == 5 && CommitSaveFile(layout));
      break;
    }
    case 3: {
      EXPECT_EQ(CardsOnRegister(), QList<int>({1, 2}));
      QFile layout(folder + QStringLiteral("Layout/Eget.vxb"));
      EXPECT_TRUE(layout.open(QIODevice::ReadWrite | QIODevice::Append)) << "the other member's layout";
      break;
    }
  }
  EXPECT_TRUE(ui.boxes().empty() || member == 1) << ui.boxes().front().text.toStdString();
  start.window.reset();
  CloseDatabase();
  ReleaseSingleInstance();
}

// The office's program folder as the package makes it, in Base (which
// other users may pass through): "office", 2770, of the office's group.
void MakeOfficeFolder(const QTemporaryDir &base, QString *office) {
  ASSERT_TRUE(base.isValid());
  ASSERT_TRUE(QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                     QFile::ExeGroup | QFile::ExeOther));
  *office = base.filePath(QStringLiteral("office"));
  const QByteArray officeName = QFile::encodeName(*office);
  ASSERT_EQ(::mkdir(officeName.constData(), 0700), 0);
  ASSERT_EQ(::chown(officeName.constData(), 0, kOfficeGroup), 0);
  ASSERT_EQ(::chmod(officeName.constData(), 02770), 0);
}

}  // namespace

// The program folder as the package makes it (set-group-ID, the group's to
// write, owned by root) and two members of its group, the first with the
// umask 022 of a Debian login, the second with 077, who start the program in turn: the first start
// makes the register and the folders, the second member saves a card on the
// register and a layout, and the first sees that card and may write that
// layout. Whatever either made there is the group's to read and write: the
// folders 2770, the files 660, the register's WAL files too.
TEST(filemodes, SharedFolderTwoMembers) {
  const QString role = qEnvironmentVariable(kSharedMember);
  if (!role.isEmpty()) {
    RunSharedFolderMember(role.toInt());
    return;
  }
  if (geteuid() != 0) GTEST_SKIP() << "runs the members as other users, which needs root";
  QTemporaryDir base;
  QString office;
  ASSERT_NO_FATAL_FAILURE(MakeOfficeFolder(base, &office));
  // What the package puts there: the key file and the ini file with the
  // issuer, the group's to read and write.
  const QString keys = office + QStringLiteral("/Keys.ini");
  const QString ini = office + QLatin1Char('/') + QFileInfo(GetProgramIniFileName()).fileName();
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Keys.ini"), keys));
  {
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("[Kund]\r\nKommunkod=0180\r\nKommunnamn=Testkommun\r\n"), 47);
  }
  for (const QString &file : {keys, ini}) {
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 0, kOfficeGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
  }

  for (const int member : {1, 2, 3}) {
    SCOPED_TRACE(member);
    const uid_t uid = kMembers[member == 2 ? 1 : 0];
    // The member's own home and runtime folder.
    const QString home = base.filePath(QStringLiteral("home-%1").arg(uid));
    for (const QString &own : {home, home + QStringLiteral("/runtime")}) {
      QDir().mkpath(own);
      ASSERT_EQ(::chown(QFile::encodeName(own).constData(), uid, uid), 0);
      ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kSharedMember), QString::number(member));
    environment.insert(QString::fromLatin1(kSharedFolder), office);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(QStringLiteral("setpriv"),
              {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
               QStringLiteral("--groups=%1").arg(kOfficeGroup), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
               QStringLiteral("--gtest_filter=filemodes.SharedFolderTwoMembers")});
    ASSERT_TRUE(run.waitForFinished(ScaledMs(180000)));
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << "the start of member " << member << " failed (its output is above)";
  }

  // Everything below the program folder: the folders 2770, the files 660,
  // all of the office's group.
  QStringList wrong;
  int folders = 0;
  QDirIterator entries(office, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
  while (entries.hasNext()) {
    const QString path = entries.next();
    gid_t group = 0;
    const unsigned mode = ModeOf(path, &group);
    const bool folder = QFileInfo(path).isDir();
    folders += folder;
    if (mode != (folder ? 02770u : 0660u) || group != kOfficeGroup)
      wrong << QStringLiteral("%1 %2 %3").arg(QString::number(mode, 8), QString::number(group),
                                             QDir(office).relativeFilePath(path));
  }
  EXPECT_GE(folders, 4);  // Db, Dokument, Layout, Rapporter
  EXPECT_TRUE(QFileInfo::exists(office + QLatin1Char('/') + kUserFileName));
  EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Set in the run of ACaseworkerOutsideTheGroupIsToldWhy as the caseworker.
const char *const kOutsider = "MORVIK_TEST_OUTSIDER_FOLDER";

// A start in which the program folder or one of its files cannot be used:
// the Swedish box, no login, a non-zero status. Box: what the message holds.
void ExpectStartDenied(const QStringList &box) {
  UiRecorder ui;
  ui.answerBox(IDOK);
  ProgramStart start = StartProgram(StartOptions{});
  EXPECT_EQ(start.outcome, StartOutcome::FolderDenied);
  EXPECT_NE(start.exitCode, 0);
  EXPECT_FALSE(start.window);
  ASSERT_EQ(ui.boxes().size(), 1u);
  for (const QString &part : box)
    EXPECT_TRUE(ui.boxes().front().text.contains(part)) << ui.boxes().front().text.toStdString() << "\n" << part.toStdString();
  for (const UiRecorder::Call &call : ui.calls()) EXPECT_NE(call.kind, UiRecorder::Kind::Dialog) << "a login was shown";
  ReleaseSingleInstance();
}

}  // namespace

// A caseworker who is not in the office's group (or was added but has not
// logged in again) starts the program on the package's folder: told in
// Swedish that the program folder may not be used, which group to be in and
// that a new login is needed, and the program ends with a non-zero status.
TEST(filemodes, ACaseworkerOutsideTheGroupIsToldWhy) {
  const QString role = qEnvironmentVariable(kOutsider);
  if (!role.isEmpty()) {
    qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(role));
    ExpectStartDenied({QStringLiteral("Programmappen ") + role + QStringLiteral(" får inte läsas och skrivas"),
                       QStringLiteral("gruppen %1").arg(kOfficeGroup),
                       QStringLiteral("logga ut och logga in igen")});
    return;
  }
  if (geteuid() != 0) GTEST_SKIP() << "runs the caseworker as another user, which needs root";
  QTemporaryDir base;
  QString office;
  ASSERT_NO_FATAL_FAILURE(MakeOfficeFolder(base, &office));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Keys.ini"), office + QStringLiteral("/Keys.ini")));
  const uid_t caseworker = 64303;
  const QString home = base.filePath(QStringLiteral("home"));
  for (const QString &own : {home, home + QStringLiteral("/runtime")}) {
    QDir().mkpath(own);
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), caseworker, caseworker), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0700), 0);
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(kOutsider), office);
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
  environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
  environment.remove(QStringLiteral("XDG_CACHE_HOME"));
  QProcess run;
  run.setProcessEnvironment(environment);
  run.setProcessChannelMode(QProcess::ForwardedChannels);
  run.start(QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=%1").arg(caseworker), QStringLiteral("--regid=%1").arg(caseworker),
             QStringLiteral("--clear-groups"), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
             QStringLiteral("--gtest_filter=filemodes.ACaseworkerOutsideTheGroupIsToldWhy")});
  ASSERT_TRUE(run.waitForFinished(ScaledMs(180000)));
  ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.exitCode(), 0) << "the caseworker's start (its output is above)";
}

// The program's own files that are there but cannot be read: a key file
// that is a pipe (told without being opened, so the start does not wait for
// a writer) and a user list this user may not read (as root only a pipe can
// show it), and an ini file past its limit. A user list that is really
// missing keeps its message.
TEST(filemodes, AFileOfTheProgramFolderThatCannotBeRead) {
  const QString folder = PrepareEmptyStartFolder();
  const QString keys = folder + QStringLiteral("/Keys.ini");
  ASSERT_TRUE(QFile::remove(keys));
  ASSERT_EQ(::mkfifo(QFile::encodeName(keys).constData(), 0660), 0);
  ExpectStartDenied({QStringLiteral("Filen Keys.ini i programmappen ") + folder,
                     QStringLiteral("ingen vanlig fil")});
  ASSERT_TRUE(QFile::remove(keys));
  // An ini file past its limit, which every look-up would read whole.
  const QString ini = GetProgramIniFileName();
  ASSERT_TRUE(WriteFileBytes(ini, QByteArray("[Kund]\r\nKommunkod=0114\r\n").leftJustified((1 << 20) + 1, ';')));
  ExpectStartDenied({QStringLiteral("Filen %1 är för stor").arg(QFileInfo(ini).fileName()),
                     QStringLiteral("högst 1 MB kan läsas in")});
  ASSERT_TRUE(QFile::remove(ini));
  if (geteuid() != 0) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/data/Keys.ini"), keys));
    const QString list = folder + QLatin1Char('/') + kUserFileName;
    ASSERT_TRUE(QFile(list).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::setPermissions(list, QFile::WriteOwner));
    ExpectStartDenied({QStringLiteral("Filen User.enc i programmappen ") + folder,
                       QStringLiteral("får inte läsas och skrivas av användaren")});
    ASSERT_TRUE(QFile::remove(list) && QFile::remove(keys));
  }
  UiRecorder ui;
  ui.answerBox(IDOK);
  ProgramStart start = StartProgram(StartOptions{});
  EXPECT_EQ(start.outcome, StartOutcome::LoginRefused);
  ASSERT_FALSE(ui.boxes().empty());
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Userfile \"User.enc\" missing."));
  ReleaseSingleInstance();
}
