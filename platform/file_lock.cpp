/*
 * Tests whether a file can be locked right now by taking the lock and giving it back; outside
 * Unix, opening it for reading is the whole test.
 */
#include "platform/file_lock.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace platform {

bool CanLockFileExclusively(const QString &path) {
#ifdef Q_OS_UNIX
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (locked) ::flock(fd, LOCK_UN);
  ::close(fd);
  return locked;
#else
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
#endif
}

}  // namespace platform
