/*
 * Finds and reads the tables of data fields a layout can name, and merges a customer's own
 * captions into them. DataFieldTablePath gives the path ReadDataFieldTable can read, and
 * CustomerFieldCaptions returns its captions in the TAB-separated form that ApplyCustomFieldNames
 * splits and puts before the table's entries.
 */
#include "designer/core/data_fields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/config/ini_file.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "designer/core/special_text.h"
#include "layout_engine/reader/layout_files.h"

namespace {

const QString kExtraField = QStringLiteral("Fält ");

}  // namespace

QString GetDataFields(const DataFieldList &fields) {
  QString out;
  for (const QString &entry : fields.entries()) {
    const qsizetype eq = entry.indexOf(u'=');
    out += (eq < 0 ? entry : entry.left(eq)) + QStringLiteral("[DB]\t");
  }
  return out;
}

QStringList ApplyCustomFieldNames(const QStringList &entries, const QString &customCaptions) {
  QStringList out;
  const QStringList captions = customCaptions.split(u'\t');
  // A caption's place gives its field number, so an empty place is skipped but still counted:
  // "Avd", an empty one and "Ort" give "Avd=Fält 1" and "Ort=Fält 3".
  for (qsizetype i = 0; i < captions.size(); ++i)
    if (!captions.at(i).isEmpty()) out.append(captions.at(i) + u'=' + kExtraField + QString::number(i + 1));
  for (const QString &entry : entries) {
    // Six characters are the prefix and one more, so "Fält 3" goes while "Fält 10" stays.
    const bool extraField = entry.size() == 6 && entry.left(5).compare(kExtraField, Qt::CaseInsensitive) == 0;
    if (!extraField) out.append(entry);
  }
  return out;
}

QStringList ReadDataFieldTable(const QString &fileName) {
  QFile file(fileName);
  if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  QStringList entries;
  for (const QString &line : LayoutTextLines(file.readAll()))
    if (!line.isEmpty()) entries.append(line);
  return entries;
}

QString DataFieldTablePath(const QString &table) {
  if (table.isEmpty()) return QString();
  const QString folder = GetProgramFolder();
  // A table in the program folder itself wins over one in Sys.
  for (const QString &candidate : {folder + u'/' + table + QStringLiteral(".tab"),
                                   folder + QStringLiteral("/Sys/") + table + QStringLiteral(".tab")}) {
    const QString found = ResolvePathNoCase(candidate);
    if (QFileInfo(found).isFile()) return found;
  }
  return QString();
}

QString CustomerFilePrefix(const QString &fileName) {
  const QString base = ExtractFileNameEx(fileName, false);
  const qsizetype dash = base.indexOf(u'-');
  return dash < 0 ? QString() : base.left(dash);
}

QString CustomerFieldCaptions(const QString &number, const QString &folder) {
  if (number.isEmpty()) return QString();
  const QString path = ResolvePathNoCase(IncludeTrailingBackslashIfAny(folder) + QStringLiteral("Kundfält.ini"));
  if (!QFileInfo(path).isFile()) return QString();
  QStringList captions;
  for (const auto &[key, value] : IniFile(path).ReadSection(number)) {
    if (key.left(5).compare(kExtraField, Qt::CaseInsensitive) != 0) continue;
    bool ok = false;
    const int k = key.mid(5).toInt(&ok);
    // The limit of 999 bounds the padding below: key 5 alone makes a list of five with four empty
    // places.
    if (!ok || k < 1 || k > 999 || value.isEmpty()) continue;
    while (captions.size() < k) captions.append(QString());
    // The first caption read for a field number stays; later ones are passed over.
    if (captions.at(k - 1).isEmpty()) captions[k - 1] = value;
  }
  if (captions.isEmpty()) return QString();
  return captions.join(u'\t') + u'\t';
}
