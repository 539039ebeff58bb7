// What the report editors translate and compute without a window: card
// status codes and names, operators and their texts, the rule list's rows
// and the definition's lists built from the editor's state.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The card status name of a code "1" to "6"; any other text unchanged.
QString StatusCodeToText(const QString &code);
// The code of a status name (ignoring case); any other text unchanged.
QString StatusTextToCode(const QString &name);
// The six status names in code order.
QStringList StatusNames();

// "<>" -> "<> (skilt från)" and so on for the six comparison operators,
// recognised at the start of the text (anything after them is dropped); any
// other text unchanged.
QString OperatorToText(const QString &op);
// The text before " (", or the whole text.
QString OperatorFromText(const QString &text);
// The six operator texts in the order the condition box lists them.
QStringList OperatorTexts();

// One row of the editor's rule list, as shown.
struct RuleRow {
  QString caption;       // the field's caption
  QString operatorText;  // OperatorToText of the operator
  QString value;         // ";" between alternatives; a status rule's name
};

// A stored rule "field:operator:value" as the list shows it.
RuleRow RuleRowFromRule(const QString &rule);
// The row of a rule the rule editor returned (caption TAB operator TAB value).
RuleRow RuleRowFromEdit(const QString &edited);
// The rules of the rows, in order: the field name of the caption (the
// caption itself when no field has it), the
// operator, the value with ";" turned into "+="; a status name turned back
// into its code, and a "Status" rule of "0" stored as "pFilter" "=" "1".
QStringList RulesFromList(const QList<RuleRow> &rows);

// The names of FieldOrder whose mark is set, in order.
QStringList CheckedReportFields(const QStringList &fieldOrder, const QList<bool> &marks);

// A preview column: its field and its width in pixels.
struct ColumnWidth {
  QString field;
  int width = 0;
};
// "name=width" for each column whose width differs from the field's default
// width text; a field without a default width is always written.
QStringList ChangedColumnWidths(const QList<ColumnWidth> &columns);

// The red line's distance in preview pixels for a list object of the raw
// width text ("180,00" millimetres): 4 pixels a millimetre, rounded half to
// even, 720 when that is 0; kNoRedLine when the text is not a number.
inline constexpr int kNoRedLine = 9999;
int RedLinePosOfWidth(const QString &widthText);

// The field list handed to the layout manager: each caption-list entry as
// field name "=" caption, then the four report variables as name "=" name.
QString DesignerFieldList();

// The names of the report folder's "*.rep" files without extension, in
// Swedish order ignoring case.
QStringList SortedReportNames();
// True when the report folder holds an entry Name + Ext (ignoring case).
bool ReportFolderHas(const QString &name, const QString &ext = QStringLiteral(".rep"));
