/*
 * Finds a layout kind as the index of its extension in one table, which also supplies the caption,
 * and turns a tagged field record into caption=name lines.
 */
#include "designer/core/layout_kinds.h"

#include <QStringList>

#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"

namespace {

struct Kind {
  const char *ext;
  const char *caption;
};
// The position is the kind number that callers receive, so the order must not change.
const Kind kKinds[] = {{"vxb", "Framsida"}, {"vxc", "Baksida"}, {"vxm", "Mall"}, {"vxl", "Lista"}, {"vxe", "Etikett"}};

QString ExtensionOf(const QString &nameOrExt) {
  return nameOrExt.contains(u'.') ? ExtractFileExtNoDot(nameOrExt) : nameOrExt;
}

}  // namespace

int LayoutKindFromExt(const QString &nameOrExt) {
  const QString ext = ExtensionOf(nameOrExt);
  for (int i = 0; i < int(std::size(kKinds)); ++i)
    if (SameTextStr(ext, QLatin1String(kKinds[i].ext))) return i;
  return -1;
}

QString LayoutKindCaption(const QString &nameOrExt) {
  const int kind = LayoutKindFromExt(nameOrExt);
  return kind < 0 ? QString() : QString::fromUtf8(kKinds[kind].caption);
}

QString JoinFieldList(const QString &fields) {
  QString result;
  for (const QString &entry : fields.split(u'\t', Qt::SkipEmptyParts)) {
    const qsizetype eq = entry.indexOf(u'=');
    const QString name = eq < 0 ? entry : entry.left(eq);
    const QString caption = GetTagValue(name, fields);
    // Key and value change places: "NAME=Namn" becomes "Namn=NAME".
    result = SetTagValue(caption, name, result);
  }
  // Done last, because SetTagValue needs the TAB-separated form while the record grows.
  result.replace(u'\t', QStringLiteral("\r\n"));
  return result;
}
