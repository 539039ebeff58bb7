// Replacing a value in one column of the card table across the cards the
// card list shows.
#pragma once

#include <QString>
#include <optional>

class DbConnection;

// Replaces From by To in Column of QzData on the rows that match and that the
// list's WHERE text (Where, empty for all rows) lets through:
// - WholeValue and MatchCase: the column equals From;
// - WholeValue alone: the column equals From ignoring case (every letter);
// - otherwise: the column contains From (a LIKE pattern, so "%" alone is
//   every value).
// Partial replaces each occurrence of From (case-sensitive) inside the text
// and counts every selected row; otherwise the whole value becomes To and
// the rows changed are counted. A To holding field references ("{Fnamn}")
// is filled in per row from that row's values. In STATUS and GILTIGTTOM
// each changed card is marked for the block service again (DizozOvorEzuz 10
// when it was 1 or 10, else 0). All of it is one write transaction. Throws
// DbError for a column that is not one of QzData (nothing runs), a value
// longer than the column holds (nothing written) or a failing statement
// (everything rolled back). The end of the program (a logout:
// end_request.h) asked for before the commit breaks the work off within
// moments, the statement under way too, and rolls it all back: no value
// then, and the register is as it was.
std::optional<qint64> ReplaceFieldValueGlobally(DbConnection &connection, const QString &column, const QString &from,
                                                const QString &to, bool matchCase, bool wholeValue, bool partial,
                                                const QString &where);
// The same within the main card list's last WHERE text.
std::optional<qint64> ReplaceFieldValueGlobally(DbConnection &connection, const QString &column, const QString &from,
                                                const QString &to, bool matchCase, bool wholeValue, bool partial);
