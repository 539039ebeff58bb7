/*
 * Stores print variables in the engine as lines of name, TAB and value, and looks them up again.
 * The plain and the RTF look-up both pick a value through LastValue and, when it holds braces,
 * expand it against the whole list turned into a record. The GetFieldValue pair does the same on a
 * given set of values instead of the engine's. The marker functions take apart texts holding
 * "[DB]" with an optional width behind it.
 */
#include "layout_engine/reader/print_variables.h"

#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "common/text/value_format.h"
#include "layout_engine/layout_engine.h"
#include "layout_engine/reader/layout_lines.h"

namespace {

const QString kMarker = QStringLiteral("[DB]");

QStringList &PrintVariables() {
  std::optional<QStringList> &list = Engine().PrintVariableList;
  if (!list) list.emplace();
  return *list;
}

// Unlike PrintVariables, this does not create the list, so a look-up leaves the engine unchanged.
const QStringList *PrintVariablesOrNull() {
  const std::optional<QStringList> &list = Engine().PrintVariableList;
  return list ? &*list : nullptr;
}

// Steps shared by both look-ups: the value of the last matching line.
QString LastValue(const QString &name, const QStringList &lines, const QString &defaultValue) {
  QString result = defaultValue;
  const QString wanted = AsciiLowerCaseStr(name);
  // There is no early exit because later lines override earlier ones: "a" stored as 1 and then as
  // 2 gives 2. A line without a TAB counts as having an empty name.
  for (const QString &line : lines) {
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    const QString lineName = tab < 0 ? QString() : line.left(tab);
    if (AsciiLowerCaseStr(lineName) == wanted) result = tab < 0 ? QString() : line.mid(tab + 1);
  }
  return result;
}

// The whole list as a tagged record: name=value entries, TABs in values
// turned into "=".
QString ListAsRecord(const QStringList &lines) {
  QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  // This must come before the line ends become TABs, or those separators would turn into "=" as
  // well. Variables a and b with 1 and 2 give a=1, TAB, b=2, TAB.
  text.replace(QLatin1Char('\t'), QLatin1Char('='));
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\t"));
  return text;
}

}  // namespace

void SetPrintVariable(const QString &name, const QString &value) {
  QStringList &lines = PrintVariables();
  const QString line = name + QLatin1Char('\t') + value;
  for (QString &existing : lines) {
    if (SameTextStr(GetTabField(0, existing), name)) {
      existing = line;
      return;
    }
  }
  lines.append(line);
}

void AddPrintVariable(const QString &name, const QString &value) {
  // Appended without a search for the name; as LastValue keeps the last match, the newest line
  // wins.
  PrintVariables().append(name + QLatin1Char('\t') + value);
}

QString LookupListValue(const QString &name, const QStringList *lines, const QString &defaultValue) {
  if (!lines) return defaultValue;
  const QString result = LastValue(name, *lines, defaultValue);
  // A default value that holds both braces is expanded as well.
  if (!result.contains(QLatin1Char('{')) || !result.contains(QLatin1Char('}'))) return result;
  return ExpandPlaceholders(result, ListAsRecord(*lines));
}

QString LookupListValueRtf(const QString &name, const QStringList *lines, const QString &defaultValue) {
  if (!lines) return defaultValue;
  const QString result = LastValue(name, *lines, defaultValue);
  if (!result.contains(QLatin1String("\\{")) || !result.contains(QLatin1String("\\}"))) return result;
  QString record = ListAsRecord(*lines);
  record.replace(QChar(0x00FF), QStringLiteral("\\par\r"));
  return ExpandRtfPlaceholders(result, record);
}

QString LookupListValueOrName(const QString &name, const QStringList *lines) {
  return LookupListValue(name, lines, name);
}

QString GetPrintVariable(const QString &name) { return LookupListValue(name, PrintVariablesOrNull(), QString()); }

QString GetPrintVariableRtf(const QString &name) { return LookupListValueRtf(name, PrintVariablesOrNull(), name); }

FieldValues EngineFieldValues() {
  const LayoutEngine &engine = Engine();
  return FieldValues{engine.PrintVariableList, engine.FixedTextList, engine.CardValueNames};
}

QString GetFieldValue(const QString &name, const FieldValues &values) {
  return LookupListValue(name, values.Variables ? &*values.Variables : nullptr, QString());
}

QString GetFieldValueRtf(const QString &name, const FieldValues &values) {
  return LookupListValueRtf(name, values.Variables ? &*values.Variables : nullptr, name);
}

int GetDbMarkerWidth(const QString &text) {
  const qsizetype at = text.indexOf(kMarker);
  if (at < 0) return -1;
  const QString tail = text.mid(at + kMarker.size());
  bool ok = false;
  // "[DB]12" gives 12. For a tail that is no integer ok stays false, and toInt clears it for a
  // number beyond the int range, so both end in -1.
  const int width = IsIntegerStr(tail) ? tail.toInt(&ok) : 0;
  if (!ok) return -1;
  return width > kMaxFieldWidth ? kMaxFieldWidth : width;
}

QString GetDbMarkerSuffix(const QString &text) {
  const qsizetype at = text.indexOf(kMarker);
  return at < 0 ? QString() : text.mid(at + kMarker.size());
}

QString CutAfterDbMarker(const QString &text) {
  const qsizetype at = text.indexOf(kMarker);
  if (at < 0 || at + kMarker.size() >= text.size()) return text;
  return text.left(at + kMarker.size());
}

QString RemoveDbMarkers(const QString &text) {
  // The search starts over after each removal, so a marker formed by the joined ends goes too:
  // "[D[DB]B]" becomes "[DB]" and then empty. Case is ignored here, unlike in the other marker
  // functions.
  QString result = text;
  qsizetype at;
  while ((at = result.indexOf(kMarker, 0, Qt::CaseInsensitive)) >= 0) result.remove(at, kMarker.size());
  return result;
}
