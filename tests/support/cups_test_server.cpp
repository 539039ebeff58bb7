/*
 * Runs a private CUPS server as a child process and shows tests what it printed. The constructor
 * points libcups at the server's socket, then start() launches the script and polls until the
 * queue answers. Printed jobs are read from files in the job folder, while active jobs are asked
 * of the server through libcups. The destructor stops the server and deletes its folder, log
 * included.
 */
#include "tests/support/cups_test_server.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

#include <cups/cups.h>

#include "tests/support/time_scale.h"

namespace {

// One server folder for the process: libcups reads CUPS_SERVERROOT once, at
// its first call, so every server of the process lives in the same folder
// (one after the other).
QString ProcessServerFolder() {
  return QDir::tempPath() + QStringLiteral("/morvik-cups-%1").arg(QCoreApplication::applicationPid());
}

QString FromCups(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// An unreachable server yields no destinations and so gives false, just like a missing queue,
// which lets start() poll while the server is still coming up.
bool ServerHasQueue(const QString &queue) {
  cups_dest_t *dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  bool found = false;
  for (int i = 0; i < count; ++i) found = found || FromCups(dests[i].name) == queue;
  cupsFreeDests(count, dests);
  return found;
}

}  // namespace

// Deletes whatever the job folder held, so jobs of an earlier server can't be counted. The
// environment is set before start() because the child process inherits it and the polling there
// already goes through libcups.
CupsTestServer::CupsTestServer(const QString &jobFolder, const QString &queue)
    : queue_(queue), jobFolder_(QDir(jobFolder).absolutePath()), serverFolder_(ProcessServerFolder()) {
  QDir(jobFolder_).removeRecursively();
  QDir().mkpath(jobFolder_);
  const QString socket = serverFolder_ + QStringLiteral("/cups.sock");
  qputenv("CUPS_SERVER", QFile::encodeName(socket));
  qputenv("CUPS_SERVERROOT", QFile::encodeName(serverFolder_));
  // libcups keeps the server it talked to last: from now on this one.
  cupsSetServer(QFile::encodeName(socket).constData());
  start();
}

// Separate from the constructor because ASSERT_TRUE and FAIL return from the function, which
// Google Test allows only in one returning void. After a failure the object still exists, with the
// fatal failure recorded.
void CupsTestServer::start() {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  // The server ends with the test's process, however that ends.
  process_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  process_.start(QStringLiteral(MORVIK_SOURCE_DIR "/tests/cups/private-cupsd.sh"),
                 {serverFolder_, jobFolder_, queue_});
  ASSERT_TRUE(process_.waitForStarted(ScaledMs(30000))) << process_.errorString().toStdString();
  QElapsedTimer waited;
  waited.start();
  // A started process only means that the script runs; the queue may appear later.
  while (!ServerHasQueue(queue_)) {
    if (process_.state() != QProcess::Running || waited.elapsed() > ScaledMs(30000)) {
      process_.kill();
      process_.waitForFinished(ScaledMs(30000));
      FAIL() << "the private CUPS server did not start: " << process_.readAll().toStdString()
             << QString::fromUtf8(ReadLog()).toStdString();
    }
    QThread::msleep(10);
  }
}

CupsTestServer::~CupsTestServer() {
  // The server must be gone first, as its socket and log are in the folder removed next.
  stop();
  QDir(serverFolder_).removeRecursively();
}

// Can be called more than once: a test may stop the server early and the destructor then finds
// nothing to do. The server gets 10 scaled seconds to end by itself before it is killed.
void CupsTestServer::stop() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.terminate();
  if (!process_.waitForFinished(ScaledMs(10000))) {
    process_.kill();
    process_.waitForFinished(ScaledMs(30000));
  }
}

// Empty when there is no log. It can still be read after stop(), but not after destruction.
QByteArray CupsTestServer::ReadLog() const {
  QFile log(serverFolder_ + QStringLiteral("/log/error_log"));
  return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

// A timeout, crash or non-zero exit code is recorded as a test failure, yet the call returns
// whatever standard output there was. Programs run here inherit CUPS_SERVER and so reach the
// private server.
QString CupsTestServer::command(const QString &program, const QStringList &arguments) {
  QProcess process;
  process.start(program, arguments);
  const bool finished = process.waitForFinished(ScaledMs(30000));
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
      << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

QList<CupsTestServer::Job> CupsTestServer::printedJobs() const {
  QList<Job> jobs;
  const QDir folder(jobFolder_);
  // The file filter alone would also accept a name such as job-abc.txt; the expression demands
  // digits and captures the id.
  static const QRegularExpression name(QStringLiteral("^job-(\\d+)\\.txt$"));
  for (const QString &file : folder.entryList({QStringLiteral("job-*.txt")}, QDir::Files)) {
    const QRegularExpressionMatch match = name.match(file);
    if (!match.hasMatch()) continue;
    QFile description(folder.filePath(file));
    if (!description.open(QIODevice::ReadOnly)) continue;
    Job job;
    job.id = match.captured(1).toInt();
    job.document = folder.filePath(QStringLiteral("job-%1.pdf").arg(job.id));
    for (const QByteArray &line : description.readAll().split('\n')) {
      // Splits at the first equals sign only, so "options=media=A4" gives the key "options" and
      // the value "media=A4".
      const int equals = line.indexOf('=');
      if (equals < 0) continue;
      const QByteArray key = line.left(equals), value = line.mid(equals + 1);
      if (key == "title") {
        job.title = QString::fromUtf8(value);
      } else if (key == "copies") {
        job.copies = value.toInt();
      } else if (key == "options") {
        // The options as CUPS hands them to a back-end, read by CUPS's own parser.
        cups_option_t *options = nullptr;
        const int count = cupsParseOptions(value.constData(), 0, &options);
        for (int i = 0; i < count; ++i) job.options.insert(FromCups(options[i].name), FromCups(options[i].value));
        cupsFreeOptions(count, options);
      }
    }
    jobs.append(job);
  }
  // The folder lists names alphabetically, which puts job-10 before job-2; sorting by number
  // restores the order of the ids.
  std::sort(jobs.begin(), jobs.end(), [](const Job &a, const Job &b) { return a.id < b.id; });
  return jobs;
}

// Reaching the time limit is no failure here: the list may be shorter than count, or longer, so
// the caller has to check its size.
QList<CupsTestServer::Job> CupsTestServer::waitForPrintedJobs(int count, int timeoutMs) const {
  QElapsedTimer waited;
  waited.start();
  QList<Job> jobs = printedJobs();
  while (jobs.size() < count && waited.elapsed() < ScaledMs(timeoutMs)) {
    QThread::msleep(20);
    jobs = printedJobs();
  }
  return jobs;
}

// Asks for the active jobs of all users (the 0), which in CUPS includes pending and processing
// jobs besides held ones. If the request fails the count is -1 and the list stays empty, the same
// as for an idle queue.
QList<int> CupsTestServer::heldJobs() const {
  cups_job_t *jobs = nullptr;
  const QByteArray queue = queue_.toUtf8();
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
  QList<int> held;
  for (int i = 0; i < count; ++i) held.append(jobs[i].id);
  cupsFreeJobs(count, jobs);
  return held;
}
