/*
 * Keeps one state object for the report commands and answers questions about captions, widths,
 * code lists and the report folder from it. Preparing a selection fills the state and, given a
 * connection, opens the rule query, which reads the table's columns; the rule fields are built
 * from those columns, so that step comes first. Caption and width lists stay as TAB text and are
 * parsed on each lookup, so a changed list counts at once. Code lists are kept parsed until their
 * text changes.
 */
#include "reports/report_unit.h"

#include <QHash>
#include <QPair>

#include "common/text/program_folder.h"
#include "common/text/paths.h"
#include "common/text/tagged_records.h"
#include "database/db_connection.h"
#include "reports/report_definition.h"

namespace {

std::function<QString()> &FolderSource() {
  static std::function<QString()> source;
  return source;
}

struct NameValue {
  QString name;
  QString value;
};

// The first "=" divides an entry, so "A=B=C" gives the name "A" and the value "B=C". An entry
// without "=" gets an empty value, and empty pieces between TABs are dropped.
QList<NameValue> Entries(const QString &list) {
  QList<NameValue> entries;
  for (const QString &entry : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    entries.append(eq < 0 ? NameValue{entry, QString()} : NameValue{entry.left(eq), entry.mid(eq + 1)});
  }
  return entries;
}

}  // namespace

ReportUnitState &ReportUnit() {
  static ReportUnitState state;
  return state;
}

void SetReportFolderSource(std::function<QString()> source) { FolderSource() = std::move(source); }

QString ReportFolder() {
  // Calling an empty std::function throws, so a source not yet set is read as an empty setting.
  const QString folder = FolderPathOfSetting(FolderSource() ? FolderSource()() : QString());
  return folder.isEmpty() ? FolderPathOfSetting(GetProgramFolder() + QStringLiteral("Rapporter")) : folder;
}

void PrepareReportSelection(const ReportSelection &selection) {
  ReportUnitState &unit = ReportUnit();
  unit.FieldCaptionList = selection.FieldCaptions;
  unit.DefaultColumnWidths = selection.DefaultWidths;
  unit.DefaultFields = selection.DefaultFields;
  unit.JetDateLiterals = selection.JetDates;
  // Without a connection, a rule query already open keeps its table, columns and connection.
  if (selection.Connection) OpenRuleQuery(*selection.Connection, selection.Table, selection.ImageCallback);
}

void OpenRuleQuery(DbConnection &connection, const QString &table, const ReportImageCallback &callback) {
  ReportUnitState &unit = ReportUnit();
  // Closing first means that a failed column read leaves the query closed, not half switched to
  // the new table.
  CloseRuleQuery();
  unit.TableColumnInfo = TableColumns(connection, table);
  unit.SwedishCollation = false;
  if (connection.backend() == DbBackend::SQLite) {
    // SQLite registers collations per connection, so the answer is found anew at each opening. The
    // name is in the second column of the result.
    for (const QVariantList &row : connection.select(QStringLiteral("PRAGMA collation_list")).rows)
      if (row.value(1).toString().compare(QLatin1String("SWEDISH"), Qt::CaseInsensitive) == 0)
        unit.SwedishCollation = true;
  }
  unit.Table = table;
  unit.Connection = &connection;
  unit.ImageCallback = callback;
  unit.RuleQueryOpen = true;
}

// The connection is only let go here, not closed: it belongs to the caller. The table name stays.
void CloseRuleQuery() {
  ReportUnitState &unit = ReportUnit();
  unit.RuleQueryOpen = false;
  unit.Connection = nullptr;
  unit.ImageCallback = nullptr;
  unit.TableColumnInfo.clear();
}

RuleFields ReportRuleFields() {
  const ReportUnitState &unit = ReportUnit();
  RuleFields fields;
  fields.fieldTypeList = unit.FieldTypeList;
  fields.jet = IsJetConnection(unit.Connection);
  const QList<NameValue> captions = Entries(unit.FieldCaptionList);
  for (const ColumnInfo &info : unit.TableColumnInfo) {
    QString name = info.name;
    // The loop does not stop at a match: of several entries for one column, the last gives the
    // spelling.
    for (const NameValue &entry : captions)
      if (entry.name.compare(info.name, Qt::CaseInsensitive) == 0) name = entry.name;
    fields.columns.append(name);
    if (IsTextKind(info.kind)) fields.textColumns.append(name);
  }
  return fields;
}

QStringList ReportFieldNames() {
  QStringList names;
  for (const NameValue &entry : Entries(ReportUnit().FieldCaptionList)) names.append(entry.name);
  return names;
}

QString FindReportField(const QString &caption) {
  for (const NameValue &entry : Entries(ReportUnit().FieldCaptionList))
    if (entry.value.compare(caption, Qt::CaseInsensitive) == 0) return entry.name;
  return QString();
}

QString ReportFieldCaption(const QString &name) {
  for (const NameValue &entry : Entries(ReportUnit().FieldCaptionList))
    if (entry.name.compare(name, Qt::CaseInsensitive) == 0 && !entry.value.isEmpty()) return entry.value;
  return name;
}

// Inside, -1 means no usable width, which keeps a stored 0 apart from a missing one: "A=0" gives
// 0, while "A=x" or "A=-5" falls back to the default width. The first entry with the name decides.
int ColumnWidthOf(const QString &name, const QStringList &widths) {
  auto find = [&](const QList<NameValue> &entries) {
    for (const NameValue &entry : entries) {
      if (entry.name.compare(name, Qt::CaseInsensitive) != 0) continue;
      bool ok = false;
      const int width = entry.value.trimmed().toInt(&ok);
      return ok && width >= 0 ? width : -1;
    }
    return -1;
  };
  int width = find(Entries(widths.join(QLatin1Char('\t'))));
  if (width < 0) width = find(Entries(ReportUnit().DefaultColumnWidths));
  return width < 0 ? 0 : width;
}

QString ValueListText(const QString &field, const QString &code) {
  // Reports translate every value of every row: the lists are read once for
  // each text of ValueLists rather than on each call.
  static QString parsedFrom;
  static QHash<QString, QList<QPair<QString, QString>>> lists;
  const QString &source = ReportUnit().ValueLists;
  if (source != parsedFrom) {
    lists.clear();
    parsedFrom = source;
  }
  const QString key = field.toLower();
  auto found = lists.find(key);
  if (found == lists.end()) {
    QList<QPair<QString, QString>> pairs;
    const QString list = GetTagValue(field, source);
    if (!list.isEmpty())
      for (const QString &pair : list.split(QLatin1Char(';'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq >= 0) pairs.append({pair.left(eq), pair.mid(eq + 1)});
      }
    // A field without a list is stored with no pairs, so its tag is not searched for again on the
    // next row.
    found = lists.insert(key, pairs);
  }
  // Codes are compared exactly, case included: with "1=X;2=Y", "2" gives "Y" and "3" comes back as
  // "3".
  for (const auto &pair : *found)
    if (pair.first == code) return pair.second;
  return code;
}

int GetReportOutputKind(const QString &name) {
  const QString path = ReportFilePath(ReportFolder(), name);
  if (path.isEmpty()) return -1;
  try {
    return ReportOutputKind(LoadReportDefinition(path));
  } catch (const AppError &) {
    return -1;
  }
}
