/*
 * Finds the path of a helper program: an environment setting first, then the running program's
 * folder, then the built path or the bare name.
 */
#include "platform/helper_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool RunsFromBuildTree() {
  if (!QCoreApplication::instance()) return true;
  // The program's folder is a canonical path; the build tree's name may run
  // through a symbolic link.
  const QString named = QStringLiteral(MORVIK_BUILD_TREE);
  const QString canonical = QFileInfo(named).canonicalFilePath();
  const QString build = canonical.isEmpty() ? QDir::cleanPath(named) : canonical;
  const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath());
  // The added slash keeps a neighbour such as build2 from matching build.
  return program == build || program.startsWith(build + QLatin1Char('/'));
}

QString HelperProgramPath(const char *variable, const QString &name, const QString &built) {
  const QString set = qEnvironmentVariable(variable);
  if (!set.isEmpty()) return set;
  if (QCoreApplication::instance()) {
    const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
    // Outside the build tree this path is returned even when nothing executable is there.
    if (QFileInfo(beside).isExecutable() || !RunsFromBuildTree()) return beside;
  }
  return built.isEmpty() ? name : built;
}
