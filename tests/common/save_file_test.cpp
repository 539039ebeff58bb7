// A file replaced through QSaveFile is either written whole or left as it
// was, also when the last buffered write fails (a full disk, a size limit).
#include <gtest/gtest.h>

#include <QDir>
#include <QSaveFile>

#include "common/config/ini_file.h"
#include "common/files/save_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"

namespace {

QStringList FilesLike(const QString &pattern) {
  return QDir(TestProgramFolder()).entryList({pattern}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST(files, CommitSaveFileSeesAShortLastWrite) {
  const QString path = TestProgramFolder() + QStringLiteral("/short.txt");
  ASSERT_TRUE(WriteFileBytes(path, "old"));
  const bool committed = WithFileSizeLimit(16, [&] {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return true;
    file.write(QByteArray(100, 'x'));  // buffered: the write itself reports success
    return CommitSaveFile(file);
  });
  EXPECT_FALSE(committed);
  EXPECT_EQ(ReadFileBytes(path), QByteArray("old"));
  EXPECT_EQ(FilesLike(QStringLiteral("short.txt*")), QStringList{QStringLiteral("short.txt")});

  QSaveFile whole(path);
  ASSERT_TRUE(whole.open(QIODevice::WriteOnly));
  whole.write("new");
  EXPECT_TRUE(CommitSaveFile(whole));
  EXPECT_EQ(ReadFileBytes(path), QByteArray("new"));
}

TEST(files, IniWriteThatDoesNotFitKeepsTheOldFile) {
  const QString path = TestProgramFolder() + QStringLiteral("/limited.ini");
  const QByteArray old = "[Databas]\r\nNamn=x\r\n";
  ASSERT_TRUE(WriteFileBytes(path, old));
  IniFile ini(path);
  const bool written = WithFileSizeLimit(static_cast<rlim_t>(old.size()), [&] {
    return ini.WriteValue(QStringLiteral("Databas"), QStringLiteral("Namn"), QString(200, QLatin1Char('y')));
  });
  EXPECT_FALSE(written);
  EXPECT_EQ(ReadFileBytes(path), old);
}
