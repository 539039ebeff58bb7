// The user list "User.enc" in the program folder: an enciphered text file of
// lines login TAB password TAB info TAB user type [TAB client list]. Logins
// compare ignoring case (SameTextStr), passwords exactly. The key and IV
// texts and the first-run password come from the key file.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Results of the user routines.
enum : int {
  kUserFileLoaded = -1,
  kUserOk = 0,
  kUserWrongPassword = 1001,
  kUserNotFound = 1002,
  kUserFileMissing = 1003,
};

inline const QString kUserFileName = QStringLiteral("User.enc");
inline const QString kWindowsLoginName = QStringLiteral("WinUser");
inline const QString kFirstRunLogin = QStringLiteral("SYS");

// One line of the list, read field by field.
class UserEntry {
 public:
  explicit UserEntry(const QString &line) : line_(line) {}
  QString Login() const;     // field 0
  QString Password() const;  // field 1: a hash, empty, or a plain value from an older list
  QString Info() const;      // field 2: "Name=..;Phone=..;Mail=..;" or a plain full name
  QString TypeText() const;  // field 3
  QString Clients() const;   // field 4, kept as it is on every rewrite
  // Field 3 as an integer; false when it is none (such a line never logs in).
  bool UserType(int &type) const;

 private:
  QString line_;
};

// Full name, telephone and e-mail of an info field: the Name, Phone and Mail
// entries (";" closes each); the whole info when it has no Name entry.
struct UserDetails {
  QString fullName;
  QString phone;
  QString email;
  int userType = -1;
};
UserDetails DetailsFromInfo(const QString &info);

// A row of the user page as it is saved: the login, its stored or newly
// typed password, the info and the type.
struct UserRow {
  QString login;
  QString password;
  QString info;
  int userType = 0;
  // The client list an appended line gets (a renamed login carries its old
  // line's list); a replaced line keeps its own.
  QString clients = QString();
};

class UserList {
 public:
  // The path of "User.enc" in the program folder, in whatever case it has on disk.
  static QString FileName();

  // Reads the file: kUserFileLoaded, or kUserFileMissing when it is missing
  // and the key file holds no first-run password. Without the file and with
  // that password, the list is the first-run line alone (nothing is
  // written). A list of the Windows-login line alone sets Windows-login mode
  // and is emptied. Throws FileError when the key file lacks the list's key
  // texts or the file cannot be read.
  int LoadUserFile();

  bool WindowsLoginMode() const { return windowsLoginMode_; }
  // The list is the first-run line alone and its password is the key file's
  // first-run password, which FirstRunPassword() then gives.
  bool FirstRun() const { return !firstRunPassword_.isEmpty(); }
  const QString &FirstRunPassword() const { return firstRunPassword_; }
  // The lines were read from the file (not the fresh installation's first-run line).
  bool ReadFromFile() const { return readFromFile_; }

  const QStringList &Lines() const { return lines_; }

  // The index of the first line whose login equals login ignoring case; -1 when none.
  int FindLogin(const QString &login) const;

  // kUserOk when the first line of the login holds an integer type and its
  // password accepts the typed one (details then filled in), kUserNotFound
  // without such a login, kUserWrongPassword otherwise.
  int VerifyUser(const QString &login, const QString &password, UserDetails *details) const;

  // The login has a line with an empty password (or skipPassword) and an
  // integer type: details filled in, the full name being the login when the
  // info gives none.
  bool CheckUser(const QString &login, bool skipPassword, UserDetails &details) const;

  // Stores the password's hash (the empty text for the empty password) in
  // field 1 of the line; nothing is written.
  void SetPassword(int index, const QString &password);

  // The line of the login holds a plain, non-empty password.
  bool HasPlainPassword(int index) const;

  // The user page's save: the first line of each deleted login is removed;
  // each row replaces the line of its login in place (keeping that line's
  // client list) or is appended; an empty list becomes the Windows-login
  // line alone. Then WriteUserFile.
  bool SaveUserFile(const QStringList &deletedLogins, const QVector<UserRow> &rows);

  // Hashes every plain password left on lines with an integer type and writes
  // the list over the file. False, with the old file whole, when a login or
  // info holds a character the file cannot store or the write fails.
  bool WriteUserFile();

 private:
  QStringList lines_;
  bool windowsLoginMode_ = false;
  bool readFromFile_ = false;
  QString firstRunPassword_;
};

// Stores the new password (as its hash) in the line of the login, or of the
// current login when login is empty, and writes the list. False, with
// nothing written, when no line has that login; false after the message
// "Lösenordet kunde inte sparas." when the write fails.
bool SetUserPassword(const QString &login, const QString &newPassword);
