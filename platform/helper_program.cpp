#include "platform/helper_program.h"

#include <QCoreApplication>
#include <QFileInfo>

QString HelperProgramPath(const char *variable, const QString &name, const QString &built) {
  const QString set = qEnvironmentVariable(variable);
  if (!set.isEmpty()) return set;
  if (QCoreApplication::instance()) {
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    if (QFileInfo(beside).isExecutable()) return beside;
  }
  return built.isEmpty() ? name : built;
}
