/*
 * Takes a lock by hard-linking a finished temporary file to the lock's name, a step that succeeds
 * for only one contender at a time. tryLock repeats tryOnce until it succeeds, the time is up or a
 * file cannot be made, and tryOnce asks isStale about a lock in its way. The outcome stays in
 * locked_ and error_.
 */
#include "platform/owner_lock_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// isStale reads the process id from the first line and the host from the third, so both must
// change together.
QByteArray OwnerText() {
  return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
         QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
}

bool WriteAll(int fd, const QByteArray &bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

OwnerLockFile::OwnerLockFile(QString path, bool groupReadable)
    : path_(std::move(path)), groupReadable_(groupReadable) {}

OwnerLockFile::~OwnerLockFile() { unlock(); }

void OwnerLockFile::unlock() {
  if (!locked_) return;
  ::unlink(QFile::encodeName(path_).constData());
  locked_ = false;
}

// A timeout of 0 still makes one attempt. The pauses double from 10 ms up to 200 ms, the last cut
// to the time left. CannotCreate ends the loop at once.
bool OwnerLockFile::tryLock(int timeoutMs) {
  if (locked_) return true;
  QElapsedTimer timer;
  timer.start();
  int pause = 10;
  for (;;) {
    if (tryOnce()) return true;
    if (error_ == Error::CannotCreate) return false;
    const qint64 left = timeoutMs - timer.elapsed();
    if (left <= 0) {
      error_ = Error::Held;
      return false;
    }
    QThread::msleep(ulong(qMin<qint64>(pause, left)));
    pause = qMin(pause * 2, 200);
  }
}

bool OwnerLockFile::tryOnce() {
  const QByteArray lock = QFile::encodeName(path_);
  static int counter = 0;
  const QByteArray temp = lock + ".tmp." + QByteArray::number(QCoreApplication::applicationPid()) + '.' +
                          QByteArray::number(++counter);
  const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = Error::CannotCreate;
    return false;
  }
  // The umask narrows the mode given to open, but not that of fchmod: under 077 the file starts as
  // 0600 and becomes 0660.
  const bool written = (!groupReadable_ || ::fchmod(fd, S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP) == 0) &&
                       WriteAll(fd, OwnerText());
  ::close(fd);
  if (!written) {
    ::unlink(temp.constData());
    error_ = Error::CannotCreate;
    return false;
  }
  // The second pass follows the removal of a stale lock. If another process links its file first,
  // the lock counts as held.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (::link(temp.constData(), lock.constData()) == 0) {
      ::unlink(temp.constData());
      locked_ = true;
      error_ = Error::None;
      return true;
    }
    const int linkError = errno;
    if (linkError != EEXIST) {
      ::unlink(temp.constData());
      error_ = Error::CannotCreate;
      return false;
    }
    if (attempt > 0 || !isStale()) break;
    ::unlink(lock.constData());
  }
  ::unlink(temp.constData());
  error_ = Error::Held;
  return false;
}

bool OwnerLockFile::isStale() const {
  QFile file(path_);
  QList<QByteArray> lines;
  if (file.open(QIODevice::ReadOnly)) lines = file.read(4096).split('\n');
  bool pidOk = false;
  const qint64 pid = lines.size() >= 3 ? lines.at(0).toLongLong(&pidOk) : 0;
  if (pidOk && pid > 0) {
    // A process id means nothing on another host, so such a lock is left alone.
    if (QString::fromUtf8(lines.at(2)) != QSysInfo::machineHostName()) return false;
    // Signal 0 only tests for the process. EPERM means it runs under another user, so only ESRCH
    // makes the lock stale.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
  }
  // Empty or unreadable: its maker died before it could write it, unless it
  // is still that young.
  const QDateTime changed = QFileInfo(path_).lastModified();
  return changed.isValid() && changed.msecsTo(QDateTime::currentDateTime()) > kEmptyLockStaleMs;
}

}  // namespace platform
