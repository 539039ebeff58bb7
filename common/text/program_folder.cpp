/*
 * Works out where the program is installed and what it is called, from one environment variable,
 * Qt's application object and the compiled-in version numbers. GetProgramFolder gathers the
 * candidates and hands them to ChooseProgramFolder, which itself touches neither disk nor
 * environment; the ini path is then built from that folder and the executable's name. Nothing is
 * cached, so a call may look at the disk and make the folder again. A QCoreApplication must exist
 * first, because the paths and arguments come from it.
 */
#include "common/text/program_folder.h"

#include "common/text/paths.h"
#include "common/text/text_helpers.h"
#include "platform/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ChooseProgramFolder(const QString &variable, const QString &executableFolder,
                            bool executableFolderWritable, const QString &appDataFolder) {
  if (!variable.isEmpty()) return variable;
  if (!executableFolder.isEmpty() && executableFolderWritable) return executableFolder;
  return appDataFolder;
}

QString GetProgramFolder() {
  const QString variable = qEnvironmentVariable("MORVIK_PROGRAM_FOLDER");
  const QString executableFolder = QCoreApplication::applicationDirPath();
  const bool writable = !executableFolder.isEmpty() && QFileInfo(executableFolder).isWritable();
  QString appData;
  // Looked up only when both earlier choices fail; otherwise appData stays empty, which does no
  // harm because ChooseProgramFolder returns before reaching it.
  if (variable.isEmpty() && !writable)
    appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const QString folder = ChooseProgramFolder(variable, executableFolder, writable, appData);
  // A folder that cannot be made is still the program folder: the first file
  // routine that fails there reports it.
  if (!folder.isEmpty() && folder != executableFolder) QDir().mkpath(folder);
  return IncludeTrailingBackslashIfAny(folder);
}

QString GetModuleFileNameStr() { return QCoreApplication::applicationFilePath(); }

QString GetModuleFolder() { return GetProgramFolder(); }

QString GetProgramName() {
  const QString fileName = QFileInfo(GetModuleFileNameStr()).fileName();
  const QString extension = ExtractFileExtNoDot(fileName);
  if (extension.isEmpty()) return fileName;
  // Cut in front of the first occurrence of ".ext", found ignoring ASCII case.
  const int at = fileName.indexOf(QLatin1Char('.') + extension, 0, Qt::CaseInsensitive);
  return fileName.left(at);
}

QString GetProgramBaseName() { return ExtractFileNameEx(GetProgramName(), true); }

QString GetProgramIniFileName() {
  return ResolvePathNoCase(GetProgramFolder() + AsciiLowerCaseStr(GetProgramName()) +
                           QStringLiteral(".ini"));
}

QString GetProgramVersion(bool full) {
  if (!full) return QStringLiteral("%1.%2").arg(platform::kVersionMajor).arg(platform::kVersionMinor);
  return QStringLiteral("%1.%2.%3.%4")
      .arg(platform::kVersionMajor)
      .arg(platform::kVersionMinor)
      .arg(platform::kVersionPatch)
      .arg(platform::kVersionBuild);
}

QString GetCommandLineTabbed(bool fromZero) {
  QStringList arguments = QCoreApplication::arguments();
  // Element 0 is the program itself. The emptiness test is needed because removeFirst requires a
  // list with at least one element.
  if (!fromZero && !arguments.isEmpty()) arguments.removeFirst();
  return arguments.join(QLatin1Char('\t'));
}
