/*
 * Checks how DoWithThread starts a job and how WaitForWorkerJobs waits for it: the thread used,
 * the delay, that each job runs once, and that an exception leaving a job is logged while later
 * jobs still run. Results travel from job to test through atomics, and semaphores mark when they
 * are ready. Jobs capture locals of the test by reference, so a test waits for its jobs before it
 * ends. A job queued to the main thread runs only while that thread serves events.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <stdexcept>

#include "common/worker_thread.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// Lets the main thread serve queued calls until done() or a minute has passed.
template <typename Done>
bool ProcessEventsUntil(Done done) {
  QDeadlineTimer deadline(ScaledMs(60000));
  while (!done() && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // With nothing queued, processEvents returns at once; the pause keeps the loop from taking a
    // whole core.
    QThread::msleep(1);
  }
  // Asked once more, so a done() that turns true just as the deadline passes still counts.
  return done();
}

// Guards captured, since Qt calls the message handler on whichever thread logs.
QMutex capturedMutex;
QStringList captured;

void CaptureMessages(QtMsgType, const QMessageLogContext &, const QString &text) {
  QMutexLocker lock(&capturedMutex);
  captured << text;
}

}  // namespace

TEST(worker, RunsOnAnotherThreadAndReturnsFirst) {
  QSemaphore callReturned;
  QSemaphore jobDone;
  std::atomic<QThread *> jobThread{nullptr};
  std::atomic<bool> returnedBeforeJob{false};
  DoWithThread(
      [&] {
        // Blocks until the caller has returned from DoWithThread.
        returnedBeforeJob = callReturned.tryAcquire(1, ScaledMs(60000));
        jobThread = QThread::currentThread();
        jobDone.release();
      },
      false, 0);
  // Had DoWithThread run the job inside the call, this release would come too late and
  // returnedBeforeJob would be false.
  callReturned.release();
  ASSERT_TRUE(jobDone.tryAcquire(1, ScaledMs(60000)));
  EXPECT_TRUE(returnedBeforeJob);
  EXPECT_NE(jobThread.load(), QThread::currentThread());
  EXPECT_TRUE(WaitForWorkerJobs(ScaledMs(60000)));
}

TEST(worker, SynchronizeRunsDelayAndJobOnMainThread) {
  std::atomic<QThread *> jobThread{nullptr};
  QElapsedTimer sinceCall;
  std::atomic<qint64> startedAfterMs{-1};
  sinceCall.start();
  DoWithThread(
      [&] {
        // Stored before jobThread, because the test stops waiting as soon as jobThread is set.
        startedAfterMs = sinceCall.elapsed();
        jobThread = QThread::currentThread();
      },
      true, 50);
  // Nothing runs before the main thread serves the queued call.
  EXPECT_EQ(jobThread.load(), nullptr);
  ASSERT_TRUE(ProcessEventsUntil([&] { return jobThread.load() != nullptr; }));
  EXPECT_EQ(jobThread.load(), QCoreApplication::instance()->thread());
  EXPECT_GE(startedAfterMs.load(), 50);
  EXPECT_TRUE(WaitForWorkerJobs(ScaledMs(60000)));
}

TEST(worker, DelayStartsJobNoEarlierThanAsked) {
  QElapsedTimer sinceCall;
  QSemaphore jobDone;
  // Starts at -1, so a time that was never stored fails the check below.
  std::atomic<qint64> startedAfterMs{-1};
  sinceCall.start();
  DoWithThread(
      [&] {
        startedAfterMs = sinceCall.elapsed();
        jobDone.release();
      },
      false, 500);
  ASSERT_TRUE(jobDone.tryAcquire(1, ScaledMs(60000)));
  EXPECT_GE(startedAfterMs.load(), 500);
  EXPECT_TRUE(WaitForWorkerJobs(ScaledMs(60000)));
}

TEST(worker, QuickCallsRunEachJobExactlyOnce) {
  constexpr int kJobs = 8;
  std::atomic<int> runs[kJobs] = {};
  // The job takes i by value, as the loop changes it before the job may run.
  for (int i = 0; i < kJobs; ++i) DoWithThread([&runs, i] { ++runs[i]; }, false, 0);
  ASSERT_TRUE(WaitForWorkerJobs(ScaledMs(60000)));
  for (int i = 0; i < kJobs; ++i) EXPECT_EQ(runs[i].load(), 1) << "job " << i;
}

TEST(worker, ThrowingJobIsLoggedAndLaterJobsStillRun) {
  const QString logFile = TestProgramFolder() + QStringLiteral("/log.txt");
  ASSERT_TRUE(WriteFileBytes(logFile, QByteArray()));
  {
    QMutexLocker lock(&capturedMutex);
    captured.clear();
  }
  QtMessageHandler previous = qInstallMessageHandler(CaptureMessages);
  DoWithThread([] { throw std::runtime_error("mail server gone"); }, false, 0);
  // An int is no std::exception and has no what(), so the log can only say "unknown error".
  DoWithThread([] { throw 42; }, true, 0);
  // Kept in a variable so that the old message handler is back before ASSERT_TRUE can leave the
  // test.
  const bool finished = WaitForWorkerJobs(ScaledMs(60000));
  qInstallMessageHandler(previous);
  ASSERT_TRUE(finished);

  QStringList lines;
  {
    QMutexLocker lock(&capturedMutex);
    lines = captured;
  }
  EXPECT_EQ(lines.filter(QStringLiteral("mail server gone")).size(), 1) << lines.join('\n').toStdString();
  EXPECT_EQ(lines.filter(QStringLiteral("unknown error")).size(), 1) << lines.join('\n').toStdString();
  const QByteArray logged = ReadFileBytes(logFile);
  QFile::remove(logFile);
  EXPECT_TRUE(logged.contains("DoWithThread: the job failed: mail server gone")) << logged.toStdString();
  EXPECT_TRUE(logged.contains("DoWithThread: the job failed: unknown error")) << logged.toStdString();

  std::atomic<bool> ran{false};
  DoWithThread([&] { ran = true; }, false, 0);
  ASSERT_TRUE(WaitForWorkerJobs(ScaledMs(60000)));
  EXPECT_TRUE(ran);
}
