// The list a filter box shows when it opens: an empty first line (no
// filter), then a column's distinct values, coded columns by their captions.
#pragma once

#include <QString>

class DbConnection;
class QComboBox;

// Fills Box's list from Column of Table under Where (empty: all rows); the
// typed text stays. Errors reach the caller, the list as it was.
void FillFilterBoxValues(QComboBox *box, const QString &column, const QString &where, const QString &table,
                         DbConnection &connection);
