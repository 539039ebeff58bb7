/*
 * Tells whether a process has ended, by a null signal and its state in /proc, and waits for that
 * end. Waiting prefers a process descriptor and falls back to asking repeatedly.
 */
#include "platform/process_end.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

namespace platform {

namespace {

// A process that has ended but whose parent has not reaped it yet.
bool IsZombie(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  // The command name stands in parentheses and may itself contain one, so the last is sought: in
  // "42 (a) b) Z 1" the state is two characters after it.
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && close + 2 < line.size() && line.at(close + 2) == 'Z';
}

}  // namespace

bool ProcessEnded(qint64 pid) {
  if (pid <= 0) return true;
  // Signal 0 only tests; a failure other than ESRCH, such as EPERM, means the process exists.
  return (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) || IsZombie(pid);
}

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
  // Other errors, such as a kernel without the call, go on to the polling below.
  if (errno == ESRCH) return true;
#endif
  QElapsedTimer waited;
  waited.start();
  while (!ProcessEnded(pid)) {
    if (waited.elapsed() >= limitMs) return false;
    QThread::msleep(20);
  }
  return true;
}

}  // namespace platform
