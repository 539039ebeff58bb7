/*
 * Tries the lock test every 100 ms until it succeeds or the time is up; zero tries once and a
 * negative timeout waits without end.
 */
#include "common/files/file_utils.h"

#include "platform/file_lock.h"

#include <QElapsedTimer>
#include <QThread>

bool WaitForFileAccess(const QString &fileName, int timeoutSeconds) {
  QElapsedTimer started;
  started.start();
  for (;;) {
    if (platform::CanLockFileExclusively(fileName)) return true;
    if (timeoutSeconds == 0) return false;
    if (timeoutSeconds > 0 && started.elapsed() >= qint64(timeoutSeconds) * 1000) return false;
    QThread::msleep(100);
  }
}
