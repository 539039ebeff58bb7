#include "common/files/file_utils.h"

#include <QFileInfo>
#include <sys/stat.h>

void RestrictNewFileModes() {
  // Owner and group read and write; nothing for other accounts. An office
  // that shares a program folder does so through a group.
  ::umask(S_IRWXO);
}

bool KeepFileToOwner(const QString &fileName) {
  return QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QStringList FilesOthersCanRead(const QStringList &fileNames) {
  QStringList open;
  for (const QString &name : fileNames) {
    if (name.isEmpty()) continue;
    const QFileInfo info(name);
    if (info.exists() && (info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther)))
      open << info.absoluteFilePath();
  }
  return open;
}
