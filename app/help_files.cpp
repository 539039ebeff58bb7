/*
 * Finds the help file and the manual by joining the folder, the program name and ".chm" or ".pdf";
 * a path that is no file becomes an empty string.
 */
#include "app/help_files.h"

#include <QFileInfo>

#include "common/text/paths.h"

namespace {

QString ExistingFile(const QString &folder, const QString &name) {
  const QString path = ResolvePathNoCase(IncludeTrailingBackslashIfAny(folder) + name);
  return QFileInfo(path).isFile() ? path : QString();
}

}  // namespace

HelpFiles FindHelpFiles(const QString &folder, const QString &programName) {
  return {ExistingFile(folder, programName + QStringLiteral(".chm")),
          ExistingFile(folder, programName + QStringLiteral(".pdf"))};
}
