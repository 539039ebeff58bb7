/*
 * Translates between stored rule text and the rows the editor shows, and computes the lists,
 * widths and names the report editors need. A stored rule becomes a row with caption, operator
 * text and readable value, and RulesFromList reverses this when the definition is built. Captions,
 * default widths and the field list come from the shared report unit, so the results depend on its
 * current content.
 */
#include "reports/report_editing.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "common/text/tagged_records.h"
#include "reports/report_unit.h"

namespace {

// The position gives the code: index 0 is "1" and index 5 is "6". The two conversion functions use
// the count 6 directly, so a new name needs changes there as well.
const char *const kStatusNames[] = {"Giltigt", "Klart för tillverkning", "Spärrat", "Makulerat", "Ansökan",
                                    "Avslag"};

struct OperatorText {
  const char *op;
  const char *text;
};
// Two-character operators first: they are recognised at the start.
const OperatorText kOperators[] = {
    {"<>", "<> (skilt från)"},           {">=", ">= (större eller lika med)"},
    {"<=", "<= (mindre eller lika med)"}, {"=", "= (lika med)"},
    {">", "> (större än)"},               {"<", "< (mindre än)"},
};

bool IsStatusField(const QString &field) { return field.compare(QStringLiteral("Status"), Qt::CaseInsensitive) == 0; }

}  // namespace

QString StatusCodeToText(const QString &code) {
  bool ok = false;
  const int number = code.toInt(&ok);
  // The comparison with the formatted number lets only the plain form through; "02" or " 2" also
  // parse as 2 but are returned unchanged.
  if (ok && number >= 1 && number <= 6 && code == QString::number(number))
    return QString::fromUtf8(kStatusNames[number - 1]);
  return code;
}

QString StatusTextToCode(const QString &name) {
  for (int i = 0; i < 6; ++i)
    if (name.compare(QString::fromUtf8(kStatusNames[i]), Qt::CaseInsensitive) == 0) return QString::number(i + 1);
  return name;
}

QStringList StatusNames() {
  QStringList names;
  for (const char *name : kStatusNames) names.append(QString::fromUtf8(name));
  return names;
}

QString OperatorToText(const QString &op) {
  for (const OperatorText &entry : kOperators)
    if (op.startsWith(QLatin1String(entry.op))) return QString::fromUtf8(entry.text);
  return op;
}

QString OperatorFromText(const QString &text) {
  const qsizetype at = text.indexOf(QStringLiteral(" ("));
  return at < 0 ? text : text.left(at);
}

QStringList OperatorTexts() {
  // The box lists "=" first, then "<>", ">", "<", ">=", "<=".
  return {QStringLiteral("= (lika med)"), QStringLiteral("<> (skilt från)"), QStringLiteral("> (större än)"),
          QStringLiteral("< (mindre än)"), QStringLiteral(">= (större eller lika med)"),
          QStringLiteral("<= (mindre eller lika med)")};
}

RuleRow RuleRowFromRule(const QString &rule) {
  const qsizetype first = rule.indexOf(QLatin1Char(':'));
  // Only the first two colons separate, so a value may contain colons: "Tid:=:12:30" gives the
  // value "12:30".
  const qsizetype second = first < 0 ? -1 : rule.indexOf(QLatin1Char(':'), first + 1);
  const QString field = first < 0 ? rule : rule.left(first);
  const QString op = first < 0 ? QString() : second < 0 ? rule.mid(first + 1) : rule.mid(first + 1, second - first - 1);
  QString value = second < 0 ? QString() : rule.mid(second + 1);
  value.replace(QStringLiteral("+="), QStringLiteral(";"));
  // Tests the stored field name, not the caption. Only a single code is translated; "2;3" stays as
  // it is.
  if (IsStatusField(field)) value = StatusCodeToText(value);
  return {ReportFieldCaption(field), OperatorToText(op), value};
}

RuleRow RuleRowFromEdit(const QString &edited) {
  const QStringList parts = edited.split(QLatin1Char('\t'));
  // value() returns an empty string for a missing part, so an edit text with fewer than two tabs
  // still gives a row.
  RuleRow row{parts.value(0), OperatorToText(parts.value(1)), parts.value(2)};
  if (IsStatusField(FindReportField(row.caption))) row.value = StatusCodeToText(row.value);
  return row;
}

QStringList RulesFromList(const QList<RuleRow> &rows) {
  QStringList rules;
  for (const RuleRow &row : rows) {
    // A field the caption list does not know (a stored "pFilter" rule, or a
    // name the table lost) is shown by its name and kept as it was.
    QString field = FindReportField(row.caption);
    if (field.isEmpty()) field = row.caption;
    QString value = row.value;
    // ";" separates whole rules in the report file, so alternatives inside one value need another
    // mark or the rule would be split on reading.
    value.replace(QLatin1Char(';'), QStringLiteral("+="));
    if (IsStatusField(field)) {
      value = StatusTextToCode(value);
      // Stored definitions name the card's own filter flag this way.
      if (value == QLatin1String("0")) {
        // The operator of the row is kept, so a status row with "=" and "0" becomes "pFilter:=:1".
        field = QStringLiteral("pFilter");
        value = QStringLiteral("1");
      }
    }
    rules.append(field + QLatin1Char(':') + OperatorFromText(row.operatorText) + QLatin1Char(':') + value);
  }
  return rules;
}

QStringList CheckedReportFields(const QStringList &fieldOrder, const QList<bool> &marks) {
  QStringList fields;
  // Stops at the end of the shorter list; fields without a mark count as not chosen.
  for (int i = 0; i < fieldOrder.size() && i < marks.size(); ++i)
    if (marks.at(i)) fields.append(fieldOrder.at(i));
  return fields;
}

QStringList ChangedColumnWidths(const QList<ColumnWidth> &columns) {
  const QString defaults = ReportUnit().DefaultColumnWidths;
  QStringList widths;
  for (const ColumnWidth &column : columns) {
    const QString width = QString::number(column.width);
    // The widths are compared as text, so a default written as "080" differs from 80 and the
    // column is then stored.
    if (!HasTag(column.field, defaults) || GetTagValue(column.field, defaults) != width)
      widths.append(column.field + QLatin1Char('=') + width);
  }
  return widths;
}

int RedLinePosOfWidth(const QString &widthText) {
  bool ok = false;
  const double millimetres = QString(widthText).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(millimetres) || millimetres < 0 || millimetres > 100000) return kNoRedLine;
  // nearbyint rounds halves to even in the default rounding mode.
  const int pixels = static_cast<int>(std::nearbyint(millimetres * 4));
  // "45,5" gives 182 pixels. "0,1" gives 0.4, which rounds to 0 and so becomes 720, the same as
  // "180,00".
  return pixels == 0 ? 720 : pixels;
}

QString DesignerFieldList() {
  QString list;
  // Each entry ends with a tab, the last one included; empty entries of the caption list are
  // dropped.
  for (const QString &entry : ReportUnit().FieldCaptionList.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    list += entry + QLatin1Char('\t');
  for (const char *variable : {"Rapportnamn", "Antal poster", "Dagens datum", "Dagens datum och tid"})
    list += QString::fromUtf8(variable) + QLatin1Char('=') + QString::fromUtf8(variable) + QLatin1Char('\t');
  return list;
}

QStringList SortedReportNames() {
  QStringList names;
  const QFileInfoList files =
      QDir(ReportFolder()).entryInfoList({QStringLiteral("*.rep")}, QDir::Files, QDir::NoSort);
  for (const QFileInfo &file : files)
    if (file.suffix().compare(QStringLiteral("rep"), Qt::CaseInsensitive) == 0) names.append(file.completeBaseName());
  // Swedish collation places å, ä and ö after z, which a comparison by character code would not
  // order correctly.
  QCollator swedish{QLocale(QLocale::Swedish, QLocale::Sweden)};
  swedish.setCaseSensitivity(Qt::CaseInsensitive);
  std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return swedish.compare(a, b) < 0; });
  return names;
}

bool ReportFolderHas(const QString &name, const QString &ext) {
  // Folders and hidden entries count as well, because they occupy the name too. Comparing the
  // listed names ignores case even where the file system does not.
  const QFileInfoList files = QDir(ReportFolder()).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  const QString wanted = name + ext;
  for (const QFileInfo &file : files)
    if (file.fileName().compare(wanted, Qt::CaseInsensitive) == 0) return true;
  return false;
}
