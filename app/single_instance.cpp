#include "app/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QLockFile>
#include <QStandardPaths>
#include <memory>

namespace {

std::unique_ptr<QLockFile> &Lock() {
  static std::unique_ptr<QLockFile> lock;
  return lock;
}

}  // namespace

QString SingleInstanceLockPath() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) return QString();
  return QDir(folder).filePath(QStringLiteral("Morvik3.lock"));
}

InstanceLock AcquireSingleInstance() {
  std::unique_ptr<QLockFile> &lock = Lock();
  if (lock && lock->isLocked()) return InstanceLock::Taken;
  const QString path = SingleInstanceLockPath();
  if (path.isEmpty()) return InstanceLock::Unavailable;
  lock = std::make_unique<QLockFile>(path);
  // Only a dead owner makes a lock stale, however long a live one runs.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) return InstanceLock::Taken;
  const QLockFile::LockError error = lock->error();
  lock.reset();
  return error == QLockFile::LockFailedError ? InstanceLock::HeldByAnother : InstanceLock::Unavailable;
}

void ReleaseSingleInstance() {
  if (Lock()) Lock()->unlock();
  Lock().reset();
}

namespace {

// A process that has ended but whose parent has not reaped it yet.
bool IsZombie(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'Z';
}

bool Ended(qint64 pid) { return (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) || IsZombie(pid); }

}  // namespace

bool WaitForProcessEnd(qint64 pid, int limitMs) {
  if (pid <= 0) return true;
#ifdef SYS_pidfd_open
  // The process's descriptor becomes readable when it ends.
  const int descriptor = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
  if (descriptor >= 0) {
    pollfd watched{descriptor, POLLIN, 0};
    int ready = 0;
    do {
      ready = ::poll(&watched, 1, limitMs);
    } while (ready < 0 && errno == EINTR);
    ::close(descriptor);
    return ready > 0;
  }
  if (errno == ESRCH) return true;
#endif
  QElapsedTimer waited;
  waited.start();
  while (!Ended(pid)) {
    if (waited.elapsed() >= limitMs) return false;
    QThread::msleep(20);
  }
  return true;
}
