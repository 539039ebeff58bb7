/*
 * Holds the process's one QLockFile in a function static, which AcquireSingleInstance fills and
 * ReleaseSingleInstance unlocks and drops.
 */
#include "app/single_instance.h"

#include <QDir>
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
  // Answered before a new object is made: replacing a held QLockFile would destroy it and so
  // release the lock.
  if (lock && lock->isLocked()) return InstanceLock::Taken;
  const QString path = SingleInstanceLockPath();
  if (path.isEmpty()) return InstanceLock::Unavailable;
  lock = std::make_unique<QLockFile>(path);
  // Only a dead owner makes a lock stale, however long a live one runs.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) return InstanceLock::Taken;
  // Read before the reset, which destroys the object holding the error.
  const QLockFile::LockError error = lock->error();
  lock.reset();
  // StartProgram stops only on HeldByAnother; with Unavailable it carries on without a lock.
  return error == QLockFile::LockFailedError ? InstanceLock::HeldByAnother : InstanceLock::Unavailable;
}

void ReleaseSingleInstance() {
  if (Lock()) Lock()->unlock();
  Lock().reset();
}

