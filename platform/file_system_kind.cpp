/*
 * Maps the type number that statfs reports to a network file system's name, with an empty string
 * for types not in the table and for failed calls.
 */
#include "platform/file_system_kind.h"

#include <sys/vfs.h>

#include <QFile>
#include <QFileInfo>

QString NetworkFileSystemOfType(qint64 type) {
  // Keeps the low 32 bits, so a type such as 0xFF534D42 still matches after sign extension from a
  // signed 32-bit field.
  switch (static_cast<quint32>(type)) {
    case 0x6969u:
      return QStringLiteral("NFS");
    case 0x517Bu:
    case 0xFF534D42u:
    case 0xFE534D42u:
      return QStringLiteral("SMB/CIFS");
    case 0x5346414Fu:
      return QStringLiteral("AFS");
    case 0x73757245u:
      return QStringLiteral("Coda");
    case 0x00C36400u:
      return QStringLiteral("Ceph");
    case 0x01021997u:
      return QStringLiteral("9P");
    case 0x0BD00BD0u:
      return QStringLiteral("Lustre");
    case 0x01161970u:
      return QStringLiteral("GFS2");
    case 0x7461636Fu:
      return QStringLiteral("OCFS2");
    default:
      return QString();
  }
}

QString NetworkFileSystemOf(const QString &path) {
  const QFileInfo info(path);
  // Goes up one level at most.
  const QString existing = info.exists() ? info.absoluteFilePath() : info.absolutePath();
  struct statfs facts {};
  if (statfs(QFile::encodeName(existing).constData(), &facts) != 0) return QString();
  return NetworkFileSystemOfType(static_cast<qint64>(facts.f_type));
}
