// The print variables: lines of name, TAB, value that the painters look
// values up in, with placeholder expansion, and the "[DB]" field marker.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The values the fields of a layout print: the print variables (lines of
// name, TAB, value), the fixed-text list and the names of the variables that
// hold a card's own register values. An absent list and an empty one differ
// in look-ups (see LookupListValue).
struct FieldValues {
  std::optional<QStringList> Variables;
  std::optional<QStringList> FixedTexts;
  QStringList CardValueNames;
};

// The engine-wide lists (PrintVariableList, FixedTextList, CardValueNames).
FieldValues EngineFieldValues();

// Replaces the first line of that name (compared ignoring case) or appends.
void SetPrintVariable(const QString &name, const QString &value);
// Appends a line without looking for an existing one.
void AddPrintVariable(const QString &name, const QString &value);

// The value of the last line of that name (ASCII case ignored), or the
// default; a result holding "{" and "}" has its placeholders filled from the
// whole list. No list (null): the default, unexpanded.
QString LookupListValue(const QString &name, const QStringList *lines, const QString &defaultValue);
// The same for rich text: "\{" "\}" placeholders, U+00FF as paragraph marks.
QString LookupListValueRtf(const QString &name, const QStringList *lines, const QString &defaultValue);
// LookupListValue with the name as default.
QString LookupListValueOrName(const QString &name, const QStringList *lines);

// Look-ups in PrintVariableList: empty default, and for rich text the name.
QString GetPrintVariable(const QString &name);
QString GetPrintVariableRtf(const QString &name);
// The same look-ups in the variables of values.
QString GetFieldValue(const QString &name, const FieldValues &values);
QString GetFieldValueRtf(const QString &name, const FieldValues &values);

// The integer after the first "[DB]", at most kMaxFieldWidth; -1 without
// marker, tail or integer.
int GetDbMarkerWidth(const QString &text);
// The text after the first "[DB]"; empty when none.
QString GetDbMarkerSuffix(const QString &text);
// The text up to and including the first "[DB]" when something follows it.
QString CutAfterDbMarker(const QString &text);
// The text with every "[DB]" removed, in any case.
QString RemoveDbMarkers(const QString &text);
