#include "records/printing/default_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/text/paths.h"
#include "common/text/program_folder.h"

QString ShippedDataFolder() {
  const QString build = QDir::cleanPath(QStringLiteral(MORVIK_BUILD_TREE));
  const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath());
  if (program == build || program.startsWith(build + QLatin1Char('/'))) return QStringLiteral(MORVIK_SOURCE_DATA);
  return QStringLiteral(MORVIK_INSTALLED_DATA);
}

int InstallDefaultPrintFiles() {
  int copied = 0;
  for (const QString &folder : {QStringLiteral("Layout"), QStringLiteral("Dokument"), QStringLiteral("Rapporter")}) {
    const QDir shipped(ShippedDataFolder() + QLatin1Char('/') + folder);
    for (const QFileInfo &file : shipped.entryInfoList(QDir::Files)) {
      const QString target = ResolvePathNoCase(GetProgramFolder() + folder + QLatin1Char('/') + file.fileName());
      if (QFileInfo::exists(target)) continue;
      QDir().mkpath(QFileInfo(target).absolutePath());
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
