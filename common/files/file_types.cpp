#include "common/files/file_utils.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace {

struct IconList {
  QList<QIcon> icons;
  QStringList names;  // the theme icon name of each entry
};

IconList &Icons() {
  static IconList list;
  return list;
}

// The index of the type's icon in the shared list, added on first use; -1
// when the icon theme has none.
int IconIndexFor(const QMimeType &type) {
  IconList &list = Icons();
  for (const QString &name : {type.iconName(), type.genericIconName()}) {
    const int known = list.names.indexOf(name);
    if (known >= 0) return known;
    const QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) continue;
    list.names << name;
    list.icons << icon;
    return list.icons.size() - 1;
  }
  return -1;
}

}  // namespace

const QList<QIcon> &FileTypeIconList() { return Icons().icons; }

QString GetShellFileTypeInfo(const QString &fileName) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  return QString::number(IconIndexFor(type)) + QLatin1Char('\t') + type.comment();
}

int GetShellIconIndexForExt(const QString &ext) {
  const QString dotted = ext.startsWith(QLatin1Char('.')) ? ext : QLatin1Char('.') + ext;
  return IconIndexFor(QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + dotted,
                                                      QMimeDatabase::MatchExtension));
}
