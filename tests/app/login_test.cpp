/*
 * Runs LoginDialog against user files written on the spot and checks what it leaves behind: the
 * result, the dialogs and boxes shown, the current user and the bytes of the file. A table of
 * cases covers the ways in, with and without the dialog. UiRecorder takes its answers before the
 * login starts and plays them back while LoginDialog runs, so the queueing has to come first. A
 * second test looks at the dialog itself and cancels it. The last one runs in child processes,
 * because it needs key files with gaps in them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "common/users/current_user.h"
#include "app/users/login_dialog.h"
#include "app/users/password_hash.h"
#include "app/users/user_list.h"
#include "common/crypto/key_file.h"
#include "common/messages/message_boxes.h"
#include "common/text/system_names.h"
#include "database/current_login.h"
#include "platform/system_user.h"
#include "tests/app/user_files.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Compared as whole texts, unlike kFirstRunStart, which is only the beginning of a message that
// goes on to quote the first-run password.
const QString kWrong = QStringLiteral("Fel användare eller lösenord.");
const QString kNoUser = QStringLiteral("Du måste ange en användare.");
const QString kFirstRunStart = QStringLiteral("Du har inte lagt in någon användare ännu");

// Sets an environment variable for the scope, restoring it after.
class ScopedEnv {
 public:
  // Members are initialised in the order they are declared, and the body runs after them, so both
  // the old value and its presence are read before qputenv replaces them. had_ is needed because
  // qgetenv returns an empty array for an unset variable as well as for an empty one.
  ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value);
  }
  // A variable that was unset is removed again rather than left behind as an empty one, which
  // later code could tell apart.
  ~ScopedEnv() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the string literals passed here
  // do.
  const char *name_;
  QByteArray old_;
  bool had_;
};

// What is typed into the dialog before OK; a null login leaves the fields
// as the dialog filled them.
struct Attempt {
  // Null and empty differ here: QString() means "do not touch the fields", while QString("") is
  // typed in as an empty login.
  QString login;
  QString password;
};

// A case is created from its name alone, and the defaults then describe a login that fails without
// showing anything: no dialog, no boxes, an empty user and kNoUserType. Each case sets only what
// differs from that.
struct LoginCase {
  const char *name;
  std::optional<QStringList> userFile;  // none: no "User.enc"
  // Written after userFile and to the same path, so it would replace those lines if a case set
  // both.
  QByteArray rawFile;                   // written as it stands when not empty
  bool autoLogin = true;
  QString userName;
  bool dialog = false;        // the dialog is expected to open
  QString filledUser;         // what it opens with
  QString filledPassword;
  std::vector<Attempt> attempts;  // then "Avsluta" when still open
  bool result = false;
  QString login;
  QString fullName;
  int userType = kNoUserType;
  QStringList boxes;  // message texts in order (a first-run message by its start)
  QString phone;
  QString email;
  // Chooses the final check: a rewritten file is inspected through UserEntry and UserList, any
  // other must be byte for byte what it was before the login.
  bool hashesPlain = false;  // the login replaces a plain password by its hash
};

}  // namespace

// Builds the table first and then runs every case through the same loop, so a new road needs only
// a new LoginCase. The expected values are written out by hand rather than computed from the user
// lines.
TEST(login, Roads) {
  // The system account is the login, whatever the environment claims.
  const ScopedEnv user("USER", "annan-anvandare");
  const ScopedEnv logname("LOGNAME", "annan-anvandare");
  // The name is cut to 50 characters, hence left(50) in the comparison below. The check against
  // the environment value matters too: on an account with that very name the test could not tell
  // the two sources apart.
  const QString account = GetUserNameStr();
  ASSERT_FALSE(account.isEmpty());
  ASSERT_EQ(account, platform::EffectiveUserName().left(50));
  ASSERT_NE(account, QStringLiteral("annan-anvandare"));
  // Comes from the key file, so the expected texts and the SYS line follow whatever password the
  // test run is set up with.
  const QString firstRun = KeyText(QStringLiteral("FirstRun.Password"));

  const QString anna = QStringLiteral("Anna\t") + HashUserPassword(QStringLiteral("Abc")) +
                       QStringLiteral("\tName=Anna Berg;Phone=070-123 45;Mail=anna@example.se;\t1\tKlient A");
  const QString abc = QStringLiteral("abc\t") + HashUserPassword(QStringLiteral("abc")) + QStringLiteral("\tBo Ek\t2");
  const QString badType = QStringLiteral("xuser\t") + HashUserPassword(QStringLiteral("pw")) + QStringLiteral("\tX\tx");
  // Password and name are both empty, leaving login and type 1. This lets the account in without a
  // dialog.
  const QString accountLine = account + QStringLiteral("\t\t\t1");
  const QString kalle = QStringLiteral("kalle\t\tName=Kalle Ek;\t2");
  const QString sysLine = QStringLiteral("SYS\t") + firstRun + QStringLiteral("\t\t0");
  const Attempt asFilled{QString(), QString()};

  std::vector<LoginCase> cases;
  {
    LoginCase c{"Windows-login line without TAB"};
    c.userFile = QStringList{QStringLiteral("winuser")};
    c.result = true, c.login = account, c.fullName = account, c.userType = 0;
    cases.push_back(c);
  }
  {
    // Turning auto-login off does not bring up the dialog for this line; compare the system
    // account with a line of its own, where it does.
    LoginCase c{"Windows-login line, auto-login off"};
    c.userFile = QStringList{QStringLiteral("WinUser\t\t\t")};
    c.autoLogin = false;
    c.result = true, c.login = account, c.fullName = account, c.userType = 0;
    cases.push_back(c);
  }
  {
    // The password stands in the file in plain text and equals the first-run password, which is
    // what makes this a first run. Accepting it also replaces it by its hash, so this is the one
    // case that expects the file to change.
    LoginCase c{"first-run line"};
    c.userFile = QStringList{sysLine};
    c.dialog = true, c.filledUser = QStringLiteral("SYS"), c.filledPassword = firstRun;
    c.attempts = {asFilled};
    c.result = true, c.login = QStringLiteral("SYS"), c.fullName = QString(), c.userType = 0;
    c.boxes = {kFirstRunStart};
    c.hashesPlain = true;
    cases.push_back(c);
  }
  {
    LoginCase c{"no user list: first run"};
    c.dialog = true, c.filledUser = QStringLiteral("SYS"), c.filledPassword = firstRun;
    c.attempts = {asFilled};
    c.result = true, c.login = QStringLiteral("SYS"), c.userType = 0;
    c.boxes = {kFirstRunStart};
    cases.push_back(c);
  }
  {
    // The name field of the line is empty, and the full name becomes the account name. Through the
    // dialog, in the next case, the same line leaves the full name empty.
    LoginCase c{"system account without password"};
    c.userFile = QStringList{anna, accountLine};
    c.result = true, c.login = account, c.fullName = account, c.userType = 1;
    cases.push_back(c);
  }
  {
    LoginCase c{"system account, auto-login off: the dialog takes the empty password"};
    c.userFile = QStringList{anna, accountLine};
    c.autoLogin = false;
    c.dialog = true;
    c.attempts = {{account, QString()}};
    c.result = true, c.login = account, c.fullName = QString(), c.userType = 1;
    cases.push_back(c);
  }
  {
    // "KALLE" finds the line "kalle", and since that password is empty no dialog is needed. The
    // login keeps the spelling it was given.
    LoginCase c{"user name given"};
    c.userFile = QStringList{anna, kalle};
    c.userName = QStringLiteral("KALLE");
    c.result = true, c.login = QStringLiteral("KALLE"), c.fullName = QStringLiteral("Kalle Ek"), c.userType = 2;
    cases.push_back(c);
  }
  {
    LoginCase c{"user name with a password opens the dialog filled in"};
    c.userFile = QStringList{anna};
    c.userName = QStringLiteral("anna");
    c.dialog = true, c.filledUser = QStringLiteral("anna"), c.filledPassword = QString();
    c.attempts = {{QStringLiteral("anna"), QStringLiteral("Abc")}};
    c.result = true, c.login = QStringLiteral("anna"), c.fullName = QStringLiteral("Anna Berg"), c.userType = 1;
    c.phone = QStringLiteral("070-123 45"), c.email = QStringLiteral("anna@example.se");
    cases.push_back(c);
  }
  {
    LoginCase c{"login ignoring case, kept as typed"};
    c.userFile = QStringList{abc, anna};
    c.dialog = true;
    c.attempts = {{QStringLiteral("anna"), QStringLiteral("Abc")}};
    c.result = true, c.login = QStringLiteral("anna"), c.fullName = QStringLiteral("Anna Berg"), c.userType = 1;
    c.phone = QStringLiteral("070-123 45"), c.email = QStringLiteral("anna@example.se");
    cases.push_back(c);
  }
  {
    // The third failure closes the dialog by itself, so the callback finds it closed and does not
    // click "Avsluta". The last attempt differs from the right password only by a trailing space,
    // which must not be trimmed away.
    LoginCase c{"password case counts; the third failure cancels"};
    c.userFile = QStringList{abc};
    c.dialog = true;
    c.attempts = {{QStringLiteral("abc"), QStringLiteral("Abc")},
                  {QStringLiteral("abc"), QStringLiteral("ABC")},
                  {QStringLiteral("abc"), QStringLiteral("abc ")}};
    c.boxes = {kWrong, kWrong, kWrong};
    cases.push_back(c);
  }
  {
    // Two failures still leave a third attempt. An unknown login and a wrong password give the
    // same text, so the box does not reveal which logins exist.
    LoginCase c{"unknown login and wrong password, then right"};
    c.userFile = QStringList{abc};
    c.dialog = true;
    c.attempts = {{QStringLiteral("nobody"), QStringLiteral("abc")},
                  {QStringLiteral("abc"), QString()},
                  {QStringLiteral("ABC"), QStringLiteral("abc")}};
    c.boxes = {kWrong, kWrong};
    c.result = true, c.login = QStringLiteral("ABC"), c.fullName = QStringLiteral("Bo Ek"), c.userType = 2;
    cases.push_back(c);
  }
  {
    // The password is right, but the type field holds "x". The login is refused with the same text
    // as a wrong password, and the dialog stays open until "Avsluta".
    LoginCase c{"type that is no integer"};
    c.userFile = QStringList{badType};
    c.dialog = true;
    c.attempts = {{QStringLiteral("xuser"), QStringLiteral("pw")}};
    c.boxes = {kWrong};
    cases.push_back(c);
  }
  {
    // QString("") is empty but not null, so the callback does type it. The message differs from
    // kWrong, and focus is expected on the user field instead of the password.
    LoginCase c{"empty login"};
    c.userFile = QStringList{anna};
    c.dialog = true;
    c.attempts = {{QString(""), QStringLiteral("Abc")}};
    c.boxes = {kNoUser};
    cases.push_back(c);
  }
  {
    // The bytes come from a formula (19, 92, 165, 238, 55 and so on), so a failure can be repeated
    // exactly. An unreadable list must still open the dialog, unfilled, and refuse the login.
    LoginCase c{"damaged user list"};
    QByteArray noise(203, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 73 + 19) & 0xFF);
    c.rawFile = noise;
    c.dialog = true;
    c.attempts = {{QStringLiteral("anna"), QStringLiteral("Abc")}};
    c.boxes = {kWrong};
    cases.push_back(c);
  }

  for (const LoginCase &c : cases) {
    SCOPED_TRACE(c.name);
    ResetUserState();
    if (c.userFile) WriteUserLines(*c.userFile);
    if (!c.rawFile.isEmpty()) ASSERT_TRUE(WriteFileBytes(ProgramFile(kUserFileName), c.rawFile));
    // Read after the case's files are written and before the login, so a later difference can only
    // come from the login.
    const QByteArray before = ReadFileBytes(ProgramFile(kUserFileName));

    UiRecorder recorder;
    // One answer is queued for each expected box; the number actually shown is compared after the
    // login.
    for (int i = 0; i < c.boxes.size(); ++i) recorder.answerBox(IDOK);
    if (c.dialog) {
      // Runs inside the LoginDialog call below, while c is still alive, so capturing it by
      // reference is fine.
      recorder.answerDialog([&c](QDialog *base) {
        auto *dialog = static_cast<TdlgLogIn *>(base);
        EXPECT_EQ(dialog->eUser->text(), c.filledUser);
        EXPECT_EQ(dialog->ePassword->text(), c.filledPassword);
        EXPECT_EQ(dialog->ePassword->echoMode(), QLineEdit::Password);
        // An empty optional means still open. QDialog::result() could not show that, as it is 0
        // both before closing and after a rejection.
        std::optional<int> closed;
        QObject::connect(dialog, &QDialog::finished, [&closed](int result) { closed = result; });
        for (const Attempt &attempt : c.attempts) {
          // Fails when the dialog closes too early, for instance after the second wrong password
          // instead of the third.
          EXPECT_FALSE(closed.has_value()) << "closed before " << attempt.login.toStdString();
          if (!attempt.login.isNull()) {
            dialog->eUser->setText(attempt.login);
            dialog->ePassword->setText(attempt.password);
          }
          dialog->btOK->click();
          // Only a refused attempt leaves the dialog open. Focus then belongs in the field to
          // correct: the login when it was empty, otherwise the password.
          if (!closed)
            EXPECT_EQ(dialog->focusWidget(),
                      attempt.login.isEmpty() ? static_cast<QWidget *>(dialog->eUser) : dialog->ePassword);
        }
        if (!closed) dialog->btCancel->click();
        // -1 is neither Accepted nor Rejected, so a dialog that "Avsluta" failed to close does not
        // pass for a cancelled one.
        return closed.value_or(-1);
      });
    }

    EXPECT_EQ(LoginDialog(QPixmap(), c.autoLogin, c.userName), c.result);

    int dialogs = 0;
    for (const auto &call : recorder.calls()) dialogs += call.kind == UiRecorder::Kind::Dialog;
    EXPECT_EQ(dialogs, c.dialog ? 1 : 0);
    const auto boxes = recorder.boxes();
    // Must be an ASSERT, since the loop below indexes the recorded boxes by the expected count.
    ASSERT_EQ(int(boxes.size()), c.boxes.size());
    for (int i = 0; i < c.boxes.size(); ++i) {
      if (c.boxes[i] == kFirstRunStart) {
        EXPECT_TRUE(boxes[i].text.startsWith(kFirstRunStart)) << boxes[i].text.toStdString();
        EXPECT_TRUE(boxes[i].text.contains(QStringLiteral("\"SYS\" med lösenord \"") + firstRun + '"'));
        EXPECT_TRUE(boxes[i].text.contains(QStringLiteral("kan därför logga in som användare \"SYS\" med")))
            << boxes[i].text.toStdString();
        EXPECT_EQ(boxes[i].flags & kMbIconMask, unsigned(MB_ICONINFORMATION));
      } else {
        EXPECT_EQ(boxes[i].text, c.boxes[i]);
      }
    }
    const CurrentUserRecord &current = CurrentUser();
    // For a failed login the expected value is a null QString, which compares equal to an empty
    // one; nothing typed may remain as the current user.
    EXPECT_EQ(current.login, c.login);
    // The register writes notes and log rows under the same login.
    EXPECT_EQ(CurrentLogin(), c.login);
    EXPECT_EQ(current.fullName, c.fullName);
    EXPECT_EQ(current.userType, c.userType);
    EXPECT_EQ(current.phone, c.phone);
    EXPECT_EQ(current.email, c.email);
    if (c.hashesPlain) {
      // The hashed first-run line still opens the first run.
      ASSERT_EQ(ReadUserLines().size(), 1);
      EXPECT_TRUE(UserEntry(ReadUserLines()[0]).Password().startsWith(kPasswordHashPrefix));
      UserList again;
      // A new UserList reads the file from disk, so this shows that the hash alone is enough to
      // recognise the first run.
      EXPECT_EQ(again.LoadUserFile(), kUserFileLoaded);
      EXPECT_TRUE(again.FirstRun());
    } else {
      // Nothing else writes: the first run does not create the list, and
      // hashed or empty passwords need no rewrite.
      EXPECT_EQ(ReadFileBytes(ProgramFile(kUserFileName)), before);
    }
  }
}

TEST(login, Dialog) {
  ResetUserState();
  WriteUserLines({QStringLiteral("anna\t") + HashUserPassword(QStringLiteral("Abc")) + QStringLiteral("\tAnna Berg\t1")});
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *base) {
    auto *dialog = static_cast<TdlgLogIn *>(base);
    // The callback shows the dialog itself and lets pending events run, so that it is laid out
    // before the screenshot is taken.
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->laUser->text(), QStringLiteral("Användarnamn:"));
    EXPECT_EQ(dialog->laPassword->text(), QStringLiteral("Lösenord:"));
    EXPECT_EQ(dialog->btOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->btCancel->text(), QStringLiteral("Avsluta"));
    EXPECT_TRUE(dialog->btOK->isDefault());
    EXPECT_FALSE(dialog->imLogo->pixmap().isNull());
    dialog->eUser->setText(QStringLiteral("anna"));
    dialog->ePassword->setText(QStringLiteral("Abc"));
    // Three characters typed must give three copies of one mask character. Which character that is
    // depends on the style, so it is taken from the text itself.
    EXPECT_EQ(dialog->ePassword->displayText(), QString(3, dialog->ePassword->displayText().at(0)));
    EXPECT_NE(dialog->ePassword->displayText(), QStringLiteral("Abc"));
    SaveTestShot(dialog);
    // The right login and password stand in the fields, yet cancelling must return false and leave
    // no current user.
    dialog->btCancel->click();
    return dialog->result();
  });
  EXPECT_FALSE(LoginDialog(QPixmap(), false, QString()));
  EXPECT_TRUE(CurrentUser().login.isEmpty());
  EXPECT_EQ(CurrentUser().userType, kNoUserType);
}

// The key file is read once per process, so these run in a fresh test
// process with a key file of their own.
TEST(login, KeyFileGaps) {
  // This style starts the test binary anew for the child instead of carrying on from a fork, so
  // key texts already read by this process are not inherited.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Gap {
    const char *name;
    const char *keyFile;
    bool userFile;
    // A regular expression matched against the child's stderr, which is why literal dots are
    // escaped. The number before the colon is the box's icon bits.
    const char *expected;  // what the child reports: result, box, log
  };
  // The two gaps mirror each other: the first has the user list keys but neither a list nor a
  // first-run password, the second has a list but no keys to read it with.
  const Gap gaps[] = {
      {"no user list, no first-run password",
       "[Keys]\nUserList.Key=GateKeyTestOnly1\nUserList.IV=GateKeyTestOnly2\n", false,
       "result=0 box=16:Userfile \"User\\.enc\" missing\\. log=.*FirstRun\\.Password"},
      {"user list without its key texts", "[Keys]\nFirstRun.Password=test-only\n", true,
       "result=0 box=16:Nyckelfilen Keys\\.ini saknas eller saknar \"UserList\\.Key\"\\."},
  };
  for (const Gap &gap : gaps) {
    SCOPED_TRACE(gap.name);
    // The statement runs in the child, whose memory the parent cannot see. The child therefore
    // prints the result, the boxes and the log to stderr, and the parent checks that text together
    // with exit code 0. The streams are flushed by hand because _Exit flushes nothing and runs no
    // destructors, which is also why the folders are removed explicitly.
    EXPECT_EXIT(
        {
          ResetUserState();
          WriteFileBytes(ProgramFile(QStringLiteral("Keys.ini")), gap.keyFile);
          WriteFileBytes(ProgramFile(QStringLiteral("log.txt")), QByteArray());
          if (gap.userFile) WriteFileBytes(ProgramFile(kUserFileName), QByteArray(16, 'x'));
          UiHook hook;
          QString box;
          hook.messageBox = [&box](const QString &text, const QString &, unsigned flags, unsigned) {
            box += QString::number(flags & kMbIconMask) + QLatin1Char(':') + text;
            return int(IDOK);
          };
          SetUiHook(hook);
          const bool result = LoginDialog(QPixmap(), true, QString());
          const QString log = QString::fromLatin1(ReadFileBytes(ProgramFile(QStringLiteral("log.txt"))));
          std::fprintf(stderr, "result=%d box=%s log=%s\n", int(result), box.toUtf8().constData(),
                       log.simplified().toUtf8().constData());
          std::fflush(stderr);
          // The child is a process of its own (threadsafe style): its
          // program and temporary folders go with it.
          QDir(TestProgramFolder()).removeRecursively();
          QDir(GetTempFolder()).removeRecursively();
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), gap.expected);
  }
}
