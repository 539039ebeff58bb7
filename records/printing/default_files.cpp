/*
 * Finds the shipped data folder and fills gaps in the program folder from it, file by file, so a
 * repeated call copies just what is absent.
 */
#include "records/printing/default_files.h"

#include "common/files/file_utils.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "platform/helper_program.h"

QString ShippedDataFolder() {
  return RunsFromBuildTree() ? QStringLiteral(MORVIK_SOURCE_DATA) : QStringLiteral(MORVIK_INSTALLED_DATA);
}

int InstallDefaultPrintFiles() {
  int copied = 0;
  for (const QString &folder : {QStringLiteral("Layout"), QStringLiteral("Dokument"), QStringLiteral("Rapporter")}) {
    const QDir shipped(ShippedDataFolder() + QLatin1Char('/') + folder);
    for (const QFileInfo &file : shipped.entryInfoList(QDir::Files)) {
      // Resolved ignoring case, so a file the user has under another letter case counts as present
      // and is kept.
      const QString target = ResolvePathNoCase(GetProgramFolder() + folder + QLatin1Char('/') + file.fileName());
      if (QFileInfo::exists(target)) continue;
      // The folder must exist before the copy, since QFile::copy creates none.
      if (QDir().mkpath(QFileInfo(target).absolutePath())) ShareWithOfficeGroup(QFileInfo(target).absolutePath());
      // A file that fails to copy is passed over and not counted; the rest still go on.
      if (QFile::copy(file.absoluteFilePath(), target)) {
        // Writable by the office's group like every file the program makes,
        // nothing for other accounts; the shipped file may be read-only.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        ++copied;
      }
    }
  }
  return copied;
}

QString FolderOrProgramSubfolder(const QString &folder, const QString &subfolder) {
  return FolderPathOfSetting(folder.isEmpty() ? GetProgramFolder() + subfolder : folder);
}
