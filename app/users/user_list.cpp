/*
 * Keeps the user list in memory as raw TAB-separated lines and parses a line afresh at each
 * lookup. LoadUserFile fills the lines and sets the mode flags; lookups by login go through
 * FindLogin, so the first of two equal logins counts. Changes stay in memory until WriteUserFile,
 * which hashes plain passwords before the lines are enciphered to disk. SetUserPassword runs this
 * whole cycle on a list of its own, so a UserList loaded elsewhere keeps its old lines.
 */
#include "app/users/user_list.h"

#include "common/users/current_user.h"
#include "app/users/password_hash.h"
#include "app/users/enciphered_lines.h"
#include "common/crypto/key_file.h"
#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

#include <QFileInfo>

namespace {

const QString kLogFile = QStringLiteral("log.txt");
const QString kKeyName = QStringLiteral("UserList");

// The first-run password of the key file; empty (and logged) when it has none.
QString KeyFileFirstRunPassword() {
  // LoadUserFile asks for this password even when the list file exists, so a missing entry must
  // not end the load; it takes the empty text as "no first-run login".
  try {
    return KeyText(QStringLiteral("FirstRun.Password"));
  } catch (const FileError &error) {
    WriteLogFile(error.message(), true, kLogFile);
    return QString();
  }
}

// The line with field 1 replaced; every other field, a trailing TAB included,
// stays as it was.
QString WithPassword(const QString &line, const QString &password) {
  // split keeps empty parts, so "a TAB b TAB" gives three fields and join restores the last TAB. A
  // line with a login alone is padded, so that field 1 exists.
  QStringList fields = line.split(QLatin1Char('\t'));
  while (fields.size() < 2) fields.append(QString());
  fields[1] = password;
  return fields.join(QLatin1Char('\t'));
}

}  // namespace

QString UserEntry::Login() const { return GetTabField(0, line_); }
QString UserEntry::Password() const { return GetTabField(1, line_); }
QString UserEntry::Info() const { return GetTabField(2, line_); }
QString UserEntry::TypeText() const { return GetTabField(3, line_); }
QString UserEntry::Clients() const { return GetTabField(4, line_); }

bool UserEntry::UserType(int &type) const {
  const QString text = TypeText();
  if (!IsIntegerStr(text)) return false;
  bool ok = false;
  // The digits may still not fit an int, as in 99999999999: toInt then reports failure, and type
  // must not be used.
  type = text.toInt(&ok);
  return ok;
}

UserDetails DetailsFromInfo(const QString &info) {
  UserDetails details;
  // An info of "Eva Berg" has no Name entry and stays the full name as a whole;
  // "Name=Eva;Phone=123;" gives "Eva" and "123". userType stays -1 for the caller to fill in.
  details.fullName = info;
  const QString tagged = SemicolonsToTabs(info);
  if (HasTag(QStringLiteral("Name"), tagged)) details.fullName = GetTagValue(QStringLiteral("Name"), tagged);
  details.phone = GetTagValue(QStringLiteral("Phone"), tagged);
  details.email = GetTagValue(QStringLiteral("Mail"), tagged);
  return details;
}

QString UserList::FileName() { return ResolvePathNoCase(GetProgramFolder() + kUserFileName); }

int UserList::LoadUserFile() {
  // Everything is reset first, so a repeated load keeps no old state and a load that throws leaves
  // an empty list.
  lines_.clear();
  windowsLoginMode_ = false;
  readFromFile_ = false;
  firstRunPassword_.clear();
  const QString fileName = FileName();
  const QString keyFilePassword = KeyFileFirstRunPassword();
  if (QFileInfo(fileName).isFile()) {
    lines_ = LoadEncipheredLines(kKeyName, fileName);
    readFromFile_ = true;
  } else if (!keyFilePassword.isEmpty()) {
    // The two TABs leave the info empty and put the type 0 in field 3.
    lines_ = QStringList{kFirstRunLogin + QLatin1Char('\t') + keyFilePassword + QStringLiteral("\t\t0")};
  } else {
    return kUserFileMissing;
  }
  if (lines_.size() != 1) return kUserFileLoaded;
  const UserEntry only(lines_.first());
  if (SameTextStr(only.Login(), kWindowsLoginName) && only.Password().isEmpty()) {
    windowsLoginMode_ = true;
    // The line is a mark, not a user: once it is removed, no lookup can find it as a login.
    lines_.clear();
  } else if (!keyFilePassword.isEmpty() && SameTextStr(only.Login(), kFirstRunLogin) &&
             PasswordMatches(only.Password(), keyFilePassword)) {
    // This also holds for a list read from disk whose only line still has the first-run password,
    // so FirstRun and ReadFromFile can both be true.
    firstRunPassword_ = keyFilePassword;
  }
  return kUserFileLoaded;
}

int UserList::FindLogin(const QString &login) const {
  for (int i = 0; i < lines_.size(); ++i)
    if (SameTextStr(UserEntry(lines_[i]).Login(), login)) return i;
  return -1;
}

int UserList::VerifyUser(const QString &login, const QString &password, UserDetails *details) const {
  const int index = FindLogin(login);
  if (index < 0) return kUserNotFound;
  const UserEntry entry(lines_[index]);
  int type = 0;
  // A line without an integer type is refused even with the right password, and with the same
  // result as a wrong one.
  if (!entry.UserType(type)) return kUserWrongPassword;
  if (!PasswordMatches(entry.Password(), password)) return kUserWrongPassword;
  if (details) {
    *details = DetailsFromInfo(entry.Info());
    details->userType = type;
  }
  return kUserOk;
}

bool UserList::CheckUser(const QString &login, bool skipPassword, UserDetails &details) const {
  if (login.isEmpty()) return false;
  const int index = FindLogin(login);
  if (index < 0) return false;
  const UserEntry entry(lines_[index]);
  int type = 0;
  if (!entry.UserType(type)) return false;
  if (!skipPassword && !entry.Password().isEmpty()) return false;
  details = DetailsFromInfo(entry.Info());
  details.userType = type;
  if (details.fullName.isEmpty()) details.fullName = login;
  return true;
}

void UserList::SetPassword(int index, const QString &password) {
  // The index is not checked here: rule out FindLogin's -1 first.
  lines_[index] = WithPassword(lines_[index], HashUserPassword(password));
}

bool UserList::HasPlainPassword(int index) const {
  const QString stored = UserEntry(lines_[index]).Password();
  return !stored.isEmpty() && !IsHashedPassword(stored);
}

bool UserList::SaveUserFile(const QStringList &deletedLogins, const QVector<UserRow> &rows) {
  // Deletions come first, so a login that is both deleted and among the rows is appended at the
  // end with the row's client list.
  for (const QString &login : deletedLogins) {
    const int index = FindLogin(login);
    if (index >= 0) lines_.removeAt(index);
  }
  for (const UserRow &row : rows) {
    QString line = row.login + QLatin1Char('\t') + row.password + QLatin1Char('\t') + row.info +
                   QLatin1Char('\t') + QString::number(row.userType);
    // Searched anew for each row, since earlier rows may have added lines: a second row with the
    // same login replaces the first.
    const int index = FindLogin(row.login);
    if (index < 0) {
      if (!row.clients.isEmpty()) line += QLatin1Char('\t') + row.clients;
      lines_.append(line);
      continue;
    }
    const QString clients = UserEntry(lines_[index]).Clients();
    if (!clients.isEmpty()) line += QLatin1Char('\t') + clients;
    lines_[index] = line;
  }
  if (lines_.isEmpty()) {
    lines_.append(kWindowsLoginName);
    windowsLoginMode_ = true;
  }
  return WriteUserFile();
}

bool UserList::WriteUserFile() {
  for (QString &line : lines_) {
    const UserEntry entry(line);
    int type = 0;
    const QString stored = entry.Password();
    // A hash must not be hashed again, or the password would no longer match. An empty password
    // stays empty, which CheckUser relies on.
    if (entry.UserType(type) && !stored.isEmpty() && !IsHashedPassword(stored))
      line = WithPassword(line, HashUserPassword(stored));
  }
  try {
    if (!SaveEncipheredLines(kKeyName, FileName(), lines_)) return false;
  } catch (const FileError &error) {
    WriteLogFile(error.message(), true, kLogFile);
    return false;
  }
  readFromFile_ = true;
  return true;
}

bool SetUserPassword(const QString &login, const QString &newPassword) {
  UserList list;
  if (list.LoadUserFile() == kUserFileMissing) return false;
  // In Windows-login mode the loaded list is empty, so this gives -1 and the function ends without
  // a message.
  const int index = list.FindLogin(login.isEmpty() ? CurrentUser().login : login);
  if (index < 0) return false;
  list.SetPassword(index, newPassword);
  if (list.WriteUserFile()) return true;
  MsgBox(LangText(QStringLiteral("The password could not be saved."),
                  QStringLiteral("Lösenordet kunde inte sparas.")),
         MB_ICONERROR | MB_OK);
  return false;
}
