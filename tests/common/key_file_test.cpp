/*
 * Checks key lookup at two levels: KeyFile objects built on a temporary Keys.ini, and KeyText,
 * which answers from the program folder's own file. The first test goes through MessageOf to
 * compare the exact error text; the second deletes the real file to show that loaded values
 * outlive it.
 */
#include "common/crypto/key_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <iostream>

#include "common/text/errors.h"
#include "common/text/program_folder.h"
#include "tests/support/test_support.h"

namespace {

// Turns the FileError thrown by Text into its message. A lookup that succeeds gives "no error", so
// a wrongly accepted entry shows up as a text mismatch.
QString MessageOf(const KeyFile &keys, const char *name) {
  try {
    keys.Text(QString::fromUtf8(name));
  } catch (const FileError &error) {
    return error.message();
  }
  return QStringLiteral("no error");
}

}  // namespace

TEST(keys, MissingFileOrEntry) {
  QTemporaryDir dir;
  const KeyFile missing(dir.filePath(QStringLiteral("Keys.ini")));
  EXPECT_FALSE(missing.Exists());
  const QString message = MessageOf(missing, "UserList.Key");
  std::cout << message.toStdString() << std::endl;
  EXPECT_EQ(message, QStringLiteral("Nyckelfilen Keys.ini saknas eller saknar \"UserList.Key\"."));

  const QString path = dir.filePath(QStringLiteral("Keys.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Rights.Key stands only under [Andra], so it counts as missing. userlist.KEY matches
  // UserList.Key despite its case, its value is trimmed to "nyckel", and the later duplicate
  // "skuggad" loses to it. The empty Rights.IV is reported like an absent entry.
  file.write("[Andra]\nRights.Key=fel\n[Keys]\nuserlist.KEY=  nyckel  \nUserList.Key=skuggad\nRights.IV=\n");
  file.close();
  const KeyFile keys(path);
  EXPECT_EQ(keys.Text(QStringLiteral("UserList.Key")), QStringLiteral("nyckel"));
  EXPECT_EQ(MessageOf(keys, "Rights.Key"),
            QStringLiteral("Nyckelfilen Keys.ini saknas eller saknar \"Rights.Key\"."));
  EXPECT_EQ(MessageOf(keys, "Rights.IV"),
            QStringLiteral("Nyckelfilen Keys.ini saknas eller saknar \"Rights.IV\"."));
}

// The program folder holds the shipped key file with every entry the program
// reads; its values are read once and kept for the run.
TEST(keys, ProgramKeyFile) {
  const QString names[] = {QStringLiteral("UserList.Key"),       QStringLiteral("UserList.IV"),
                           QStringLiteral("Rights.Key"),         QStringLiteral("Rights.IV"),
                           QStringLiteral("ServerFile.Key"),     QStringLiteral("ServerFile.IV"),
                           QStringLiteral("Value.Key"),          QStringLiteral("Value.IV"),
                           QStringLiteral("OrderFile.IVSuffix"), QStringLiteral("OrderFile.Fallback"),
                           QStringLiteral("FirstRun.Password")};
  for (const QString &name : names) EXPECT_FALSE(KeyText(name).isEmpty()) << name.toStdString();
  EXPECT_EQ(KeyText(QStringLiteral("value.key")), KeyText(QStringLiteral("Value.Key")));

  const QString before = KeyText(QStringLiteral("Value.Key"));
  const QString path = GetProgramFolder() + QStringLiteral("Keys.ini");
  // The lookups above must come first, since the values have to be loaded before the file goes.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(KeyText(QStringLiteral("Value.Key")), before);
  EXPECT_THROW(KeyText(QStringLiteral("Saknas.Key")), FileError);
}
