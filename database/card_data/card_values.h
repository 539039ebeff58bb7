// The small texts that cards, documents and the card editor take from a card
// row: the holder's full name and birth year, a date with a month
// abbreviation, and the value look-ups of the card editor's fields.
#pragma once

#include <QString>

class DbConnection;
class RecordSet;

// First name, a blank when it is not empty, then the last name.
QString JoinFirstLastName(const QString &firstName, const QString &lastName);
// JoinFirstLastName of "fnamn" and "enamn" of the current row.
QString GetFullName(const RecordSet &cards);

// The four-digit birth year of a personal identity number in any of its
// forms. "-" and "+" are dropped; a rest of 2, 6 or 10 digits (two-digit
// year) gets the century that puts the year not after this year, or with
// "+" (a holder of a hundred or more) the century that makes the holder at
// least a hundred years old; any other rest gives its first four characters.
// The empty text and a text of exactly four characters come back unchanged.
QString BirthYearFromPersonnr(const QString &personnr);
// BirthYearFromPersonnr of "personnr" of the current row.
QString GetBirthYear(const RecordSet &cards);

// "5-MAJ-2018" for a date written "yyyy-mm-dd" (10 characters) or
// "yyyymmdd" (8 digits); the empty text for anything else.
QString FormatDateMonthAbbrev(const QString &dateText);

// The distinct non-empty post towns of the card table, one a line (CR LF),
// trailing blanks cut, in the order the engine gives them. Empty on failure.
QString GetPostNrOrtList(DbConnection &connection);

// The first stored value (in the column's order) of a card-table column that
// begins with Typed, ignoring case; empty when there is none, when Column is
// not a column of the card table, or when the query fails.
QString AutoCompleteValue(DbConnection &connection, const QString &column, const QString &typed);
