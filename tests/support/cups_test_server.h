// A private CUPS server for one test (tests/cups/private-cupsd.sh): cupsd on
// a socket of its own, with the card printer queue "Kortskrivare" (a CR80
// card, the trays "Kortmagasin 1" and "Kortmagasin 2", both sides) whose
// back-end writes each job's document and options into the test's job
// folder. While it runs, every print-system call of the process and of the
// programs it starts goes to it (CUPS_SERVER, CUPS_SERVERROOT).
#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

class CupsTestServer {
 public:
  // A job as the back-end received it.
  struct Job {
    int id = 0;
    QString title;
    int copies = 0;
    QMap<QString, QString> options;  // the job's options, by name
    QString document;                // the file of the document
  };

  // Starts the server; the test fails when it does not answer within 30 s.
  explicit CupsTestServer(const QString &jobFolder, const QString &queue = QStringLiteral("Kortskrivare"));
  ~CupsTestServer();
  CupsTestServer(const CupsTestServer &) = delete;
  CupsTestServer &operator=(const CupsTestServer &) = delete;

  const QString &queue() const { return queue_; }
  bool running() const { return process_.state() == QProcess::Running; }

  // Ends the server, as when a print server goes away.
  void stop();

  // Runs one of CUPS's own commands (cupsreject, cupsdisable, cupsenable,
  // lpstat ...) on the server; its standard output. A command that fails
  // fails the test.
  QString command(const QString &program, const QStringList &arguments);

  // The jobs the back-end has written, in the order of their ids.
  QList<Job> printedJobs() const;
  // Waits until the back-end has written count jobs (at most timeoutMs,
  // scaled: tests/support/time_scale.h); the jobs written by then.
  QList<Job> waitForPrintedJobs(int count, int timeoutMs = 30000) const;
  // The ids of the queue's jobs that the server holds, not yet printed.
  QList<int> heldJobs() const;

 private:
  void start();
  QByteArray ReadLog() const;

  QString queue_;
  QString jobFolder_;
  QString serverFolder_;
  QProcess process_;
};
