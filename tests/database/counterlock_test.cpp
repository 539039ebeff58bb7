// The counter file's lock: a lock file left empty by a crash is taken over
// once it is a little old; a lock of a live process is waited for.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <utime.h>

#include "database/card_data/card_numbers.h"
#include "database/db_connection.h"

namespace {

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Sets the file's times seconds into the past.
void Age(const QString &path, int seconds) {
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  const struct utimbuf times {info.st_atime - seconds, info.st_mtime - seconds};
  ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

class counterlock : public ::testing::Test {
 protected:
  void SetUp() override {
    counter_ = dir_.filePath(QStringLiteral("lopnr.txt"));
    WriteFile(counter_, "00041\r\n");
    SetPermitCounterFile(counter_);
  }
  void TearDown() override { SetPermitCounterFile(QString()); }

  QTemporaryDir dir_;
  QString counter_;
  DbConnection unused_;  // the counter file needs no register
};

}  // namespace

TEST_F(counterlock, EmptyLockOfACrashIsTakenOver) {
  const QString lock = counter_ + QStringLiteral(".lock");
  WriteFile(lock, QByteArray());
  Age(lock, 3);
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(NextPermitNumber(unused_, true), QStringLiteral("00042"));
  EXPECT_LT(timer.elapsed(), 5000);  // not the 10 s wait for a held lock
  EXPECT_FALSE(QFile::exists(lock));
}

TEST_F(counterlock, YoungEmptyLockAndLiveOwnerAreWaitedFor) {
  const QString lock = counter_ + QStringLiteral(".lock");
  // This process, alive, on this host.
  WriteFile(lock, QByteArray::number(QCoreApplication::applicationPid()) + "\nmorvik\n" +
                      QSysInfo::machineHostName().toUtf8() + "\n");
  Age(lock, 60);
  QElapsedTimer timer;
  timer.start();
  try {
    NextPermitNumber(unused_, true);
    ADD_FAILURE() << "a number was drawn past a live lock";
  } catch (const PermitCounterError &error) {
    EXPECT_EQ(error.message(), QStringLiteral("Kunde inte räkna upp löpnumret: låsfilen hölls av någon annan"));
  }
  EXPECT_GE(timer.elapsed(), 9000);
  EXPECT_TRUE(QFile::exists(lock));
  QFile::remove(lock);

  // An empty lock just made may be one being written: it is waited for
  // until it is old enough to be a crash's.
  WriteFile(lock, QByteArray());
  timer.restart();
  EXPECT_EQ(NextPermitNumber(unused_, true), QStringLiteral("00042"));
  EXPECT_GE(timer.elapsed(), 1500);
  EXPECT_LT(timer.elapsed(), 9000);
}
