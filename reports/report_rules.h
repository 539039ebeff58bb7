// Filter rules of a stored report ("field:operator:value") turned into an
// SQL condition with bound values, and the sort entries into an ORDER BY.
//
// Nothing of a rule reaches the statement as text but names checked against
// the report table's columns and operators from a fixed list: every value is
// a bound "?". A rule that cannot be used is refused with a message naming
// it; the caller then runs nothing, since leaving the rule out would select
// more cards than the report asks for.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include "database/db_backend.h"

// A condition (without "where"), its values in "?" order, or why it cannot
// be used (then text and values are empty).
struct RuleCondition {
  QString text;
  QVariantList values;
  QString refusal;
};

// What the builder knows of the report table.
struct RuleFields {
  // The table's columns, each spelled as it is to be written.
  QStringList columns;
  // Columns holding text (sorted by the Swedish collation).
  QStringList textColumns;
  // The field type list: name "=" simple type name; "DateTime" makes a
  // field date-typed.
  QString fieldTypeList;
  bool jet = false;

  // The column's spelling; empty when the table has no such column.
  QString column(const QString &name) const;
  bool isDateTyped(const QString &name) const;
};

// Open + Name + Close; a dotted name gets each part enclosed; empty for an
// empty name.
QString QuoteIdentifier(const QString &name, const QString &open, const QString &close);
// "UCASE" for a Jet connection, else "UPPER".
QString UpperFunctionName(bool jet);
// The operator in the form the SQL takes ("=", "<>", "<", ">", "<=", ">=",
// "LIKE", "NOT LIKE"; case and outer blanks ignored); empty when it is none
// of them.
QString CheckedRuleOperator(const QString &op);
// Why a rule's value cannot be used whatever its field: a NUL character,
// which no engine stores in a text; empty when it can.
QString RuleValueProblem(const QString &value);

// The date a macro at the start of Value stands for, as the text the rule
// compares with (text fields get the LIKE pattern with "%"); Value itself
// when it starts with no macro. isMacro tells which.
QString ExpandDateMacro(const QString &value, bool textField, bool *isMacro = nullptr);

// The condition of a period "from - to" (either bound may be empty; a text
// without " - " is one day) on a date-typed field: "([F] >= ?)" and
// "([F] < ?)" with the day after "to".
RuleCondition BuildPeriodCondition(const QString &field, const QString &period);
// The condition of a rule on a date-typed field: an optional operator, then
// "(Tomt)"/"(Empty)", a day yyyy-mm-dd, a month yyyy-mm or a year yyyy.
// ruleText names the rule in a refusal.
RuleCondition BuildDateRuleCondition(const QString &field, const QString &operatorAndValue,
                                     const QString &ruleText = QString());

// The rules joined by " AND ", in order; rules whose field part is empty
// add nothing.
RuleCondition BuildRuleFilter(const QStringList &rules, const RuleFields &fields);

// "Order By " and the entries ("[name]", brackets optional) joined by ", ";
// empty for no entries. Text columns sort by the Swedish collation where
// the engine has it; empty values come first.
RuleCondition BuildSortClause(const QStringList &sorting, const RuleFields &fields, DbBackend backend,
                              bool swedishCollation);
