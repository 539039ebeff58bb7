#include "common/files/safe_child_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

bool IsSafeChildName(const QString &name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    if (c == u'/' || c == u'\\' || c == u':') return false;
  }
  return true;
}

QString SafeChildPath(const QString &base, const QString &relative) {
  if (base.isEmpty()) return QString();
  QString path = QDir::cleanPath(QString(base).replace(u'\\', u'/'));
  const QString root = path;
  const QStringList parts = QString(relative).replace(u'\\', u'/').split(u'/');
  for (const QString &part : parts) {
    if (!IsSafeChildName(part)) return QString();
    path += u'/' + part;
    if (QFileInfo(path).isSymLink()) return QString();
  }
  // The parts are plain names, so the joined path cannot leave the base;
  // this says so once more for the reader.
  if (!QDir::cleanPath(path).startsWith(root + u'/')) return QString();
  return path;
}
