#include "platform/open_document.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

bool OpenDocument(const QString &path, std::function<void(int exitCode)> failed) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  // Owned by the application: the opener may run as long as the program it
  // started (a desktop without an environment of its own waits for it).
  auto *process = new QProcess(QCoreApplication::instance());
  process->setProgram(opener);
  process->setArguments({path});
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process,
                   [process, failed = std::move(failed)](int exitCode, QProcess::ExitStatus status) {
                     process->deleteLater();
                     const bool ok = status == QProcess::NormalExit && exitCode == 0;
                     if (!ok && failed) failed(status == QProcess::NormalExit ? exitCode : -1);
                   });
  process->start();
  if (process->waitForStarted(10000)) return true;
  process->disconnect();
  process->deleteLater();
  return false;
}

}  // namespace platform
