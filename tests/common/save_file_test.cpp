// A file replaced through QSaveFile is either written whole or left as it
// was, also when the last buffered write fails (a full disk, a size limit).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QSaveFile>

#include "common/config/ini_file.h"
#include "common/files/save_file.h"
#include "tests/support/test_support.h"

namespace {

// Runs work while files may not grow beyond limit bytes.
template <typename Work>
bool WithFileSizeLimit(rlim_t limit, Work work) {
  rlimit saved{};
  if (getrlimit(RLIMIT_FSIZE, &saved) != 0) return false;
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &limited);
  const bool result = work();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  return result;
}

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
