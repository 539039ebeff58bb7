// Filter clauses: the one grammar of every search box, turned into an SQL
// condition (the text after WHERE, without the word).
//
// A filter entry is a field name and the text a user typed:
//  - "Period:name": a period "from - to" (either end may be empty; a text
//    without " - " is both ends);
//  - "Date:name" (BuildFilterWhere only): an optional operator, then
//    "(Tomt)"/"(Empty)", a day yyyy-mm-dd, a month yyyy-mm or a year yyyy;
//  - any other name: an optional operator (=, <>, <, >), a value in double
//    quotes for an exact match, "(Tomt)"/"(Empty)" for an empty field,
//    "(Null)"/"(nil)" for NULL; without an operator a prefix match;
//  - no name: a word search over the search-field list.
//
// Field and value lists separate their items by TAB or ";"; a search-field
// entry "name=caption" counts by its name. A field is a text field when it is
// an item of the text-field list, ignoring case.
//
// Field names reach the SQL text, so only plain names pass: letters, digits
// and "_", optionally behind one "table." prefix, either part optionally in
// brackets. An entry with any other name adds nothing. Values end up in
// single quotes with inner quotes doubled; a value compared with a field that
// is not a text field must be a number, else the condition is "(1 = 0)",
// which no row meets. Dates written by the builders are yyyy-mm-dd whatever
// the locale; in the Jet form "#...#" is written only around a real date.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class DbConnection;

namespace database {

// Whether a word search also matches the start of any later word of a field.
enum class WordStart { Off, On };

// The condition of all entries with a value, each as " ( condition ) ",
// joined by " AND "; entries whose condition is empty are skipped. The Jet
// form is chosen by the connection (IsJetConnection).
QString BuildFilterWhere(const QStringList &fieldNames, const QStringList &values,
                         const QString &searchFields, const QString &textFields,
                         const DbConnection *connection, WordStart wordStart);
// The same with the Jet choice given.
QString BuildFilterWhereCore(const QStringList &fieldNames, const QStringList &values,
                             const QString &searchFields, const QString &textFields, bool jet,
                             WordStart wordStart);

// A search control's field name (its hint) and the text it holds.
struct HintedText {
  QString hint;
  QString text;
};

// The condition of the entries that hold a text: each entry's field name is
// its hint and its value its text; the parts are "(condition)" joined by
// " and ". A text-field list "*" makes every field a text field. No "Date:"
// form here. BuildWhereFromControls (database/ui/filter_controls.h) reads
// the entries from the controls.
QString BuildWhereFromHintedTexts(const QList<HintedText> &entries, const QString &searchFields,
                                  const QString &textFields, const DbConnection *connection);

// The single conditions.
QString BuildPeriodCondition(const QString &fieldName, const QString &value, bool jet);
QString BuildDateCondition(const QString &fieldName, const QString &value, bool jet);
// The field name goes in as given: callers check it (IsPlainFieldName).
QString BuildTextCondition(const QString &fieldName, const QString &value, bool textField);
QString BuildLikeCondition(const QString &words, const QString &searchFields, WordStart wordStart);
// For a value whose condition on a text field is a prefix match (Like
// 'value%'): a range over the field in the collation (SQLite's SWEDISH:
// Swedish order, case ignored; empty: the field's own, which must be a
// Swedish ICU collation) that holds every text the match finds, so that an
// index over the field in that collation can seek to it. The match
// still decides; the range only narrows what is read. Empty when the value
// asks for another comparison, or its start before any wildcard is too
// short or holds characters the range cannot be sure of.
QString BuildPrefixRangeCondition(const QString &fieldName, const QString &value, const QString &collation);

// Letters, digits and "_", optionally "table." in front, each part optionally
// in brackets.
bool IsPlainFieldName(const QString &name);
// The items of a list separated by TAB or ";", blanks cut, empty items left
// out, each "name=caption" cut to its name.
QStringList FilterListNames(const QString &list);

}  // namespace database
