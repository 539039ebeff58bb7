/*
 * Runs jobs on threads of their own and counts them, so that a caller can wait until none is left.
 * DoWithThread raises the count before the thread starts, RunJob sleeps and runs the job on the
 * worker or on the main thread, and the worker lowers the count last. One mutex guards the count;
 * WaitForWorkerJobs reads it, at exit too, through a Qt post routine.
 */
#include "common/worker_thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>
#include <exception>

#include "common/text/log_file.h"

namespace {

constexpr int kExitWaitMs = 10000;

QMutex runningMutex;
QWaitCondition runningChanged;
int runningJobs = 0;

void WaitForJobsAtExit() {
  if (!WaitForWorkerJobs(kExitWaitMs)) {
    const QString line = QStringLiteral("DoWithThread: a job is still running at exit; leaving without it");
    WriteLogFile(line, true, QStringLiteral("log.txt"));
    qWarning("%s", qPrintable(line));
  }
}

// Called before the thread exists, so a wait begun right after DoWithThread sees the job. The
// static hooks the exit wait once, at the first job.
void RegisterJob() {
  static const bool hooked = [] {
    qAddPostRoutine(WaitForJobsAtExit);
    return true;
  }();
  Q_UNUSED(hooked);
  QMutexLocker lock(&runningMutex);
  ++runningJobs;
}

void UnregisterJob() {
  QMutexLocker lock(&runningMutex);
  --runningJobs;
  runningChanged.wakeAll();
}

// Sleeps again for what is left if msleep returns early: of 500 ms with 498 gone, another 2.
void SleepAtLeast(int delayMs) {
  if (delayMs <= 0) return;
  QElapsedTimer timer;
  timer.start();
  for (qint64 left = delayMs; left > 0; left = delayMs - timer.elapsed())
    QThread::msleep(static_cast<unsigned long>(left));
}

// Into "log.txt" when it exists, and to the standard error output.
void LogJobFailure(const QString &reason) {
  const QString line = QStringLiteral("DoWithThread: the job failed: ") + reason;
  WriteLogFile(line, true, QStringLiteral("log.txt"));
  qWarning("%s", qPrintable(line));
}

// The delay and the job, with every exception caught: an exception must not
// leave a thread's run body or a queued call on the main thread.
void RunJob(const std::function<void()> &proc, int delayMs) {
  try {
    SleepAtLeast(delayMs);
    if (proc) proc();
  } catch (const std::exception &error) {
    LogJobFailure(QString::fromUtf8(error.what()));
  } catch (...) {
    LogJobFailure(QStringLiteral("unknown error"));
  }
}

}  // namespace

void DoWithThread(std::function<void()> Proc, bool Synchronize, int DelayMs) {
  RegisterJob();
  QThread *thread = QThread::create([proc = std::move(Proc), Synchronize, DelayMs] {
    QCoreApplication *app = QCoreApplication::instance();
    if (Synchronize && app) {
      // proc can be captured by reference, since the worker blocks here until the main thread has
      // run it.
      QMetaObject::invokeMethod(app, [&proc, DelayMs] { RunJob(proc, DelayMs); },
                                Qt::BlockingQueuedConnection);
    } else {
      RunJob(proc, DelayMs);
    }
    UnregisterJob();
  });
  QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
  thread->start();
}

bool WaitForWorkerJobs(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    {
      // The lock ends before processEvents: a job served there may start another, and RegisterJob
      // takes the same mutex.
      QMutexLocker lock(&runningMutex);
      if (runningJobs == 0) return true;
      if (deadline.hasExpired()) return false;
      // Slices of at most 10 ms, so the main thread soon serves a job that is blocked on it.
      runningChanged.wait(&runningMutex, QDeadlineTimer(qMin<qint64>(10, deadline.remainingTime())));
      if (runningJobs == 0) return true;
    }
    // A synchronised job waits for the main thread; serve it.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
      QCoreApplication::processEvents();
  }
}
