/*
 * Turns the text of a stored report into a ReportDefinition and back, with file reading and
 * writing wrapped around the two conversions. Loading passes the raw bytes to the parser, and
 * saving writes the bytes the text builder returns, so the encoding is settled in those two
 * functions alone. The remaining functions interpret the output record and turn a report name into
 * a path.
 */
#include "reports/report_definition.h"

#include <QFile>
#include <QSaveFile>

#include "common/files/save_file.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/paths.h"
#include "platform/codecs.h"

namespace {

const QChar kTab = QLatin1Char('\t');

// Accepts both separators, so "a;b" and "a TAB b" give the same two items. The early return
// matters because splitting an empty string would give a list with one empty item.
QStringList ListOf(const QString &value) {
  if (value.isEmpty()) return {};
  QString text = value;
  text.replace(QLatin1Char(';'), kTab);
  return text.split(kTab);
}

// Items must not contain ";" or a tab themselves, since ListOf would read such an item back as
// two.
QString StoredList(const QStringList &items) {
  QString text = items.join(kTab);
  text.replace(kTab, QLatin1Char(';'));
  return text;
}

}  // namespace

ReportDefinition ParseReportDefinition(const QByteArray &bytes) {
  const QString text = platform::DecodeAnsiOrBom(bytes);
  QStringList keys;
  QStringList values;
  for (QString line : text.split(QLatin1Char('\n'))) {
    // Lines are split at LF alone, so the CR of a CR LF file has to go or it would end up in the
    // value.
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    const QString key = line.left(eq).toLower();
    if (keys.contains(key)) continue;
    keys.append(key);
    // Only the first "=" separates, so "ColumnWidths=Name=120" keeps "Name=120" as its value.
    values.append(line.mid(eq + 1));
  }
  auto value = [&](const char *key) {
    // The stored keys are in lower case, so the wanted key is lowered too. A missing key gives an
    // empty string and thus an empty list.
    const qsizetype i = keys.indexOf(QString::fromLatin1(key).toLower());
    return i < 0 ? QString() : values.at(i);
  };
  ReportDefinition definition;
  definition.Fields = ListOf(value("Fields"));
  definition.Sorting = ListOf(value("Sorting"));
  definition.Rules = ListOf(value("Rules"));
  definition.ColumnWidths = ListOf(value("ColumnWidths"));
  definition.PrintOut = value("PrintOut");
  definition.Layout = value("Layout");
  definition.CurrentDataset = value("CurrentDataset") == QLatin1String("1");
  return definition;
}

QByteArray ReportDefinitionText(const ReportDefinition &definition) {
  QString text;
  auto add = [&](const char *key, const QString &value) {
    text += QLatin1String(key) + QLatin1Char('=') + value + QStringLiteral("\r\n");
  };
  auto addList = [&](const char *key, const QStringList &items) {
    const QString value = StoredList(items);
    if (!value.isEmpty()) add(key, value);
  };
  addList("Fields", definition.Fields);
  addList("Sorting", definition.Sorting);
  addList("Rules", definition.Rules);
  addList("ColumnWidths", definition.ColumnWidths);
  add("PrintOut", definition.PrintOut);
  add("Layout", definition.Layout);
  if (definition.CurrentDataset) add("CurrentDataset", QStringLiteral("1"));
  const QByteArray ansi = platform::EncodeCp1252(text);
  // Decoding the encoded bytes again shows whether a character was lost: the texts then differ and
  // the UTF-8 form is used.
  if (platform::DecodeCp1252(ansi) == text) return ansi;
  return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

ReportDefinition LoadReportDefinition(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    throw FileError(FormatText(QStringLiteral("Filen %s kan inte läsas: %s"), {fileName, file.errorString()}));
  const QByteArray bytes = file.readAll();
  // readAll returns what it got even after a failure, so the error state has to be checked before
  // parsing.
  if (file.error() != QFileDevice::NoError)
    throw FileError(FormatText(QStringLiteral("Filen %s kan inte läsas: %s"), {fileName, file.errorString()}));
  return ParseReportDefinition(bytes);
}

void SaveReportDefinition(const QString &fileName, const ReportDefinition &definition) {
  QSaveFile file(fileName);
  const QByteArray bytes = ReportDefinitionText(definition);
  // A short write counts as a failure too. The target is replaced only by the commit, the last of
  // the three steps.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !CommitSaveFile(file))
    throw FileError(FormatText(QStringLiteral("Filen %s kunde inte sparas: %s"), {fileName, file.errorString()}));
}

int ReportOutputKind(const ReportDefinition &definition) {
  if (definition.PrintOut.isEmpty()) return -1;
  // The first "Method" entry decides: "Copies=2;Method=file" gives 1. Entries without "=" are
  // skipped.
  for (const QString &entry : definition.PrintOut.split(QLatin1Char(';'))) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0 || entry.left(eq).compare(QLatin1String("Method"), Qt::CaseInsensitive) != 0) continue;
    return entry.mid(eq + 1).compare(QLatin1String("File"), Qt::CaseInsensitive) == 0 ? 1 : 0;
  }
  return 0;
}

bool IsReportNameUsable(const QString &name) {
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
  for (const QChar c : name) {
    // Without separators the name stays a plain entry of the report folder.
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) return false;
    if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0)) return false;
  }
  return true;
}

QString ReportFilePath(const QString &folder, const QString &name) {
  if (!IsReportNameUsable(name) || folder.isEmpty()) return QString();
  return ResolvePathNoCase(IncludeTrailingBackslashIfAny(folder) + name + QStringLiteral(".rep"));
}
