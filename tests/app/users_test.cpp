/*
 * Checks how passwords are hashed and matched, how the user list is changed and saved, and how a
 * login turns a plain password into a hash. The tests that touch the list start from
 * ResetUserState, write their own lines, act through UserList, SetUserPassword or the login
 * dialog, and then read the file again to compare it by field or byte for byte. The file and the
 * current user are shared state, so such a test has to set up its lines before it acts.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "common/users/current_user.h"
#include "app/users/login_dialog.h"
#include "app/users/password_hash.h"
#include "app/users/user_list.h"
#include "common/messages/message_boxes.h"
#include "tests/app/user_files.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Logs in through the dialog with one attempt; true when the outcome is
// the expected one (a refusal shows "Fel användare eller lösenord.").
bool LoginOutcome(const QString &login, const QString &password, bool accepted) {
  UiRecorder recorder;
  // The answer to the refusal box is set before LoginDialog runs, because the box comes up while
  // that call is still under way.
  if (!accepted) recorder.answerBox(IDOK);
  recorder.answerDialog([&](QDialog *base) {
    auto *dialog = static_cast<TdlgLogIn *>(base);
    dialog->eUser->setText(login);
    dialog->ePassword->setText(password);
    dialog->btOK->click();
    // A refused login does not give the Accepted result, so Cancel is pressed to end the dialog
    // and let LoginDialog return.
    if (dialog->result() == QDialog::Accepted) return int(QDialog::Accepted);
    dialog->btCancel->click();
    return dialog->result();
  });
  return LoginDialog(QPixmap(), false, QString()) == accepted;
}

// Loads the list from the file on each call, so the result depends on what was stored and not on a
// list still in memory. The load is checked with EXPECT because a fatal assertion cannot be used
// in a function that returns a value.
int Verify(const QString &login, const QString &password) {
  UserList list;
  EXPECT_EQ(list.LoadUserFile(), kUserFileLoaded);
  return list.VerifyUser(login, password, nullptr);
}

}  // namespace

TEST(users, PasswordHashes) {
  const QString stored = HashUserPassword(QStringLiteral("Hemligt ord"));
  // The lengths follow from Base64: a salt of 16 bytes gives 22 characters and "==", a hash of 32
  // bytes gives 43 characters and "=".
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$(\\d+)\\$[A-Za-z0-9+/]{22}==\\$[A-Za-z0-9+/]{43}=$"))
                  .match(stored)
                  .hasMatch())
      << stored.toStdString();
  // Split at the dollar signs, part 0 is the scheme, 1 the count, 2 the salt and 3 the key.
  EXPECT_GE(stored.section(QLatin1Char('$'), 1, 1).toInt(), 100000);
  EXPECT_TRUE(PasswordMatches(stored, QStringLiteral("Hemligt ord")));
  EXPECT_FALSE(PasswordMatches(stored, QStringLiteral("hemligt ord")));
  EXPECT_FALSE(PasswordMatches(stored, QString()));
  // The text in the file must not itself work as the password.
  EXPECT_FALSE(PasswordMatches(stored, stored));
  const QString again = HashUserPassword(QStringLiteral("Hemligt ord"));
  EXPECT_NE(again, stored);  // a fresh salt each time
  EXPECT_TRUE(PasswordMatches(again, QStringLiteral("Hemligt ord")));
  // An empty password is stored as an empty field and not as a hash, which is why an empty field
  // has to match the empty password below.
  EXPECT_EQ(HashUserPassword(QString()), QString());

  // A hash made elsewhere with its own count: PBKDF2-HMAC-SHA256 of
  // "Password" with salt "NaCl" and 80 000 iterations (RFC 7914, first 32 bytes).
  const QString known = kPasswordHashPrefix + QStringLiteral("80000$") +
                        QString::fromLatin1(QByteArray("NaCl").toBase64()) + QLatin1Char('$') +
                        QString::fromLatin1(QByteArray::fromHex("4ddcd8f60b98be21830cee5ef22701f9"
                                                                "641a4418d04c0414aeff08876b34ab56")
                                                .toBase64());
  EXPECT_TRUE(PasswordMatches(known, QStringLiteral("Password")));
  EXPECT_FALSE(PasswordMatches(known, QStringLiteral("password")));

  // Plain values from an older list compare exactly; the empty field takes
  // only the empty password.
  EXPECT_TRUE(PasswordMatches(QStringLiteral("Abc"), QStringLiteral("Abc")));
  EXPECT_FALSE(PasswordMatches(QStringLiteral("abc"), QStringLiteral("Abc")));
  EXPECT_TRUE(PasswordMatches(QString(), QString()));
  EXPECT_FALSE(PasswordMatches(QString(), QStringLiteral(" ")));

  // Malformed hashes never match, not even their own text: they are no plain
  // values, and no count outside 1 000..10 000 000 is ever computed.
  const QString salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdA==");
  // A key of the right length, taken from a real hash, so that in the cases with a bad count only
  // the count can be the reason for the refusal.
  const QString key = stored.section(QLatin1Char('$'), 3, 3);
  // In order: nothing after the prefix, no key, counts just below and just above the limits, a far
  // larger one, a negative one, one with a leading space, a field too many, a salt that is not
  // Base64, an empty salt, and a key of 8 characters instead of 44.
  const QString malformed[] = {
      QStringLiteral("pbkdf2-sha256$"),
      QStringLiteral("pbkdf2-sha256$100000$") + salt,
      QStringLiteral("pbkdf2-sha256$999$") + salt + '$' + key,
      QStringLiteral("pbkdf2-sha256$10000001$") + salt + '$' + key,
      QStringLiteral("pbkdf2-sha256$2000000000$") + salt + '$' + key,
      QStringLiteral("pbkdf2-sha256$-5000$") + salt + '$' + key,
      QStringLiteral("pbkdf2-sha256$ 5000$") + salt + '$' + key,
      QStringLiteral("pbkdf2-sha256$5000$") + salt + '$' + key + QStringLiteral("$extra"),
      QStringLiteral("pbkdf2-sha256$5000$not*base64$") + key,
      QStringLiteral("pbkdf2-sha256$5000$$") + key,
      QStringLiteral("pbkdf2-sha256$5000$") + salt + QStringLiteral("$c2hvcnQ="),
  };
  for (const QString &field : malformed) {
    EXPECT_FALSE(PasswordMatches(field, field)) << field.toStdString();
    EXPECT_FALSE(PasswordMatches(field, QStringLiteral("Hemligt ord"))) << field.toStdString();
  }
}

TEST(users, SetUserPassword) {
  ResetUserState();
  // The fields are login, password, info, type and clients, with tabs between them. Bo's line
  // stops after the type, so a line without clients is covered too.
  WriteUserLines({QStringLiteral("Anna\tgammalt\tName=Anna Berg;\t1\tKlient A, Klient B"),
                  QStringLiteral("bo\tBoLösen\tBo Ek\t2")});

  EXPECT_TRUE(SetUserPassword(QStringLiteral("anna"), QStringLiteral("Abc")));
  QStringList lines = ReadUserLines();
  // Fatal, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 2);
  const UserEntry anna(lines[0]);
  EXPECT_TRUE(anna.Password().startsWith(kPasswordHashPrefix));
  EXPECT_EQ(anna.Login(), QStringLiteral("Anna"));
  EXPECT_EQ(anna.Info(), QStringLiteral("Name=Anna Berg;"));
  EXPECT_EQ(anna.TypeText(), QStringLiteral("1"));
  EXPECT_EQ(anna.Clients(), QStringLiteral("Klient A, Klient B"));
  // The save hashed the other plain value too.
  EXPECT_TRUE(UserEntry(lines[1]).Password().startsWith(kPasswordHashPrefix));
  // Hashing bo's value on the way must not change his password: the old one still logs him in.
  EXPECT_EQ(Verify(QStringLiteral("bo"), QStringLiteral("BoLösen")), kUserOk);
  EXPECT_EQ(Verify(QStringLiteral("anna"), QStringLiteral("gammalt")), kUserWrongPassword);
  EXPECT_EQ(Verify(QStringLiteral("anna"), QStringLiteral("abc")), kUserWrongPassword);
  EXPECT_TRUE(LoginOutcome(QStringLiteral("anna"), QStringLiteral("Abc"), true));
  // The current user gets the login as it was typed, "anna", not the "Anna" of the file.
  EXPECT_EQ(CurrentUser().login, QStringLiteral("anna"));

  // An empty login means the current user; an empty password stays empty.
  CurrentUser().login = QStringLiteral("ANNA");
  // "ANNA" finds the line of "Anna", since logins are compared without regard to case.
  EXPECT_TRUE(SetUserPassword(QString(), QString()));
  EXPECT_EQ(UserEntry(ReadUserLines()[0]).Password(), QString());
  EXPECT_EQ(Verify(QStringLiteral("anna"), QString()), kUserOk);

  // An unknown login changes nothing.
  const QByteArray before = ReadFileBytes(ProgramFile(kUserFileName));
  EXPECT_FALSE(SetUserPassword(QStringLiteral("cecilia"), QStringLiteral("x")));
  EXPECT_EQ(ReadFileBytes(ProgramFile(kUserFileName)), before);
}

TEST(users, SetUserPasswordWriteFails) {
  // The fresh installation's first-run line, and a folder where the list
  // would be written.
  ResetUserState();
  ASSERT_TRUE(QDir().mkpath(ProgramFile(kUserFileName)));
  UiRecorder recorder;
  // The answer has to be ready before the call, which shows its error box before it returns.
  recorder.answerBox(IDOK);
  EXPECT_FALSE(SetUserPassword(QStringLiteral("sys"), QStringLiteral("Nytt")));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Lösenordet kunde inte sparas."));
  // The flags carry more than the icon, so the mask leaves only the icon bits to compare.
  EXPECT_EQ(recorder.boxes()[0].flags & kMbIconMask, unsigned(MB_ICONERROR));
  // Takes the folder away again, or the next test that writes a user list would fail.
  ResetUserState();
}

TEST(users, LegacyPlainPassword) {
  ResetUserState();
  const QString odd = QStringLiteral("udda\tplain\tName=Udda;x=;\tx\tKlient");
  WriteUserLines({QStringLiteral("Bertil\tHemligt\tName=Bertil Ek;Phone=011-22;\t1\tKlient A,Klient B"), odd,
                  QStringLiteral("kort")});

  // A refused attempt writes nothing.
  const QByteArray before = ReadFileBytes(ProgramFile(kUserFileName));
  // Only the first letter of the password differs: case is ignored in the login but counts in the
  // password.
  EXPECT_TRUE(LoginOutcome(QStringLiteral("bertil"), QStringLiteral("hemligt"), false));
  EXPECT_EQ(ReadFileBytes(ProgramFile(kUserFileName)), before);

  // The accepted login itself rewrites the file, with a hash in place of the plain value.
  EXPECT_TRUE(LoginOutcome(QStringLiteral("bertil"), QStringLiteral("Hemligt"), true));
  EXPECT_EQ(CurrentUser().fullName, QStringLiteral("Bertil Ek"));
  EXPECT_EQ(CurrentUser().phone, QStringLiteral("011-22"));
  QStringList lines = ReadUserLines();
  ASSERT_EQ(lines.size(), 3);
  const UserEntry bertil(lines[0]);
  EXPECT_TRUE(bertil.Password().startsWith(kPasswordHashPrefix));
  EXPECT_EQ(bertil.Info(), QStringLiteral("Name=Bertil Ek;Phone=011-22;"));
  EXPECT_EQ(bertil.TypeText(), QStringLiteral("1"));
  EXPECT_EQ(bertil.Clients(), QStringLiteral("Klient A,Klient B"));
  // Lines that cannot log in are written back as they were.
  EXPECT_EQ(lines[1], odd);
  EXPECT_EQ(lines[2], QStringLiteral("kort"));

  // From now on the hash decides, and a login needs no rewrite.
  const QByteArray hashed = ReadFileBytes(ProgramFile(kUserFileName));
  EXPECT_TRUE(LoginOutcome(QStringLiteral("BERTIL"), QStringLiteral("Hemligt"), true));
  EXPECT_TRUE(LoginOutcome(QStringLiteral("bertil"), bertil.Password(), false));
  EXPECT_EQ(ReadFileBytes(ProgramFile(kUserFileName)), hashed);
}

TEST(users, SaveRules) {
  ResetUserState();
  // Made once and reused: a second call would give another salt, and the saved line could not be
  // compared as a whole.
  const QString annaHash = HashUserPassword(QStringLiteral("Abc"));
  // Two lines share the login "bo", to show that one removal takes one line.
  WriteUserLines({QStringLiteral("Anna\t") + annaHash + QStringLiteral("\tName=Anna;\t1\tKlient A"),
                  QStringLiteral("bo\t\tBo\t2"), QStringLiteral("cilla\t\tCilla\t2\tK1, K2"),
                  QStringLiteral("bo\t\tAndra Bo\t2")});

  UserList list;
  ASSERT_EQ(list.LoadUserFile(), kUserFileLoaded);
  // The user page: bo removed (his first line only), anna changed, dan added.
  ASSERT_TRUE(list.SaveUserFile({QStringLiteral("BO")},
                                {{QStringLiteral("anna"), annaHash, QStringLiteral("Name=Anna Berg;"), 2},
                                 {QStringLiteral("cilla"), QString(), QStringLiteral("Cilla"), 2},
                                 {QStringLiteral("dan"), QStringLiteral("Dan1"), QStringLiteral("Dan"), 1}}));
  QStringList lines = ReadUserLines();
  ASSERT_EQ(lines.size(), 4);
  // Login, info and type come from the change, so "Anna" becomes "anna", while the clients, which
  // the change does not carry, are kept from the old line.
  EXPECT_EQ(lines[0], QStringLiteral("anna\t") + annaHash + QStringLiteral("\tName=Anna Berg;\t2\tKlient A"));
  EXPECT_EQ(lines[1], QStringLiteral("cilla\t\tCilla\t2\tK1, K2"));
  // The second bo is neither removed nor changed, and his line is carried over.
  EXPECT_EQ(lines[2], QStringLiteral("bo\t\tAndra Bo\t2"));
  // A new user comes last, with the plain password given to the save already hashed.
  EXPECT_TRUE(lines[3].startsWith(QStringLiteral("dan\tpbkdf2-sha256$")));
  EXPECT_EQ(Verify(QStringLiteral("dan"), QStringLiteral("Dan1")), kUserOk);

  // A login or name the file cannot hold: reported, the file kept.
  const QByteArray before = ReadFileBytes(ProgramFile(kUserFileName));
  UserList other;
  ASSERT_EQ(other.LoadUserFile(), kUserFileLoaded);
  EXPECT_FALSE(other.SaveUserFile({}, {{QStringLiteral("Łukasz"), QString(), QStringLiteral("Łukasz"), 1}}));
  EXPECT_EQ(ReadFileBytes(ProgramFile(kUserFileName)), before);

  // Removing every user leaves the Windows-login line.
  UserList last;
  ASSERT_EQ(last.LoadUserFile(), kUserFileLoaded);
  // The four logins are exactly the lines left by the first save; "bo" now means the second one.
  EXPECT_TRUE(last.SaveUserFile({QStringLiteral("anna"), QStringLiteral("cilla"), QStringLiteral("bo"),
                                 QStringLiteral("dan")},
                                {}));
  // The list that did the save switches mode at once, without being loaded again.
  EXPECT_TRUE(last.WindowsLoginMode());
  EXPECT_EQ(ReadUserLines(), QStringList{QStringLiteral("WinUser")});
  UserList reread;
  ASSERT_EQ(reread.LoadUserFile(), kUserFileLoaded);
  EXPECT_TRUE(reread.WindowsLoginMode());
  // The "WinUser" line is a marker and does not count among the user lines.
  EXPECT_TRUE(reread.Lines().isEmpty());
}
