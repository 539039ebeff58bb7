/*
 * Writes and reads the enciphered user and rights files that the user tests run on, and puts the
 * program's user state back to a known start. Writing and reading the same file go through the
 * same pair of key name and file name, so the lines a test reads are those last stored under it.
 */
#include "tests/app/user_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/users/current_user.h"
#include "app/users/rights.h"
#include "app/users/user_list.h"
#include "common/crypto/encrypted_files.h"
#include "common/crypto/key_file.h"
#include "common/text/program_folder.h"
#include "database/current_login.h"

namespace {

void WriteLines(const QString &keyName, const QString &name, const QStringList &lines) {
  QString text;
  for (const QString &line : lines) text += line + QStringLiteral("\r\n");
  // A fatal assertion here leaves only this helper: the calling test is marked as failed but runs
  // on.
  ASSERT_TRUE(SaveEncryptedTextFile(KeyText(keyName + QStringLiteral(".Key")),
                                    KeyText(keyName + QStringLiteral(".IV")), ProgramFile(name), text));
}

QStringList ReadLines(const QString &keyName, const QString &name) {
  QString text = LoadEncryptedTextFile(KeyText(keyName + QStringLiteral(".Key")),
                                       KeyText(keyName + QStringLiteral(".IV")), ProgramFile(name));
  // The last CR LF is cut first, or the split would add an empty line: "a", "b" written gives back
  // two lines, not three.
  if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
  return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
}

}  // namespace

QString ProgramFile(const QString &name) { return GetProgramFolder() + name; }

void WriteUserLines(const QStringList &lines) {
  WriteLines(QStringLiteral("UserList"), kUserFileName, lines);
}
QStringList ReadUserLines() { return ReadLines(QStringLiteral("UserList"), kUserFileName); }
void WriteRightsLines(const QStringList &lines) {
  WriteLines(QStringLiteral("Rights"), kRightsFileName, lines);
}
QStringList ReadRightsLines() { return ReadLines(QStringLiteral("Rights"), kRightsFileName); }

void ResetUserState() {
  for (const QString &name : {kUserFileName, kRightsFileName, QStringLiteral("log.txt")}) {
    const QString path = ProgramFile(name);
    // SetUserPasswordWriteFails puts a folder in the file's place, and QFile::remove does not take
    // folders.
    if (QFileInfo(path).isDir())
      QDir(path).removeRecursively();
    else
      QFile::remove(path);
  }
  CurrentUser() = CurrentUserRecord();
  SetCurrentLogin(QString());
  ResetUserRights();
  UserRights().namesLine = DefaultRightsNamesLine();
  UserRights().registeredKeys.clear();
  UserRights().registeredCaptions.clear();
}
