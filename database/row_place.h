#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class DbConnection;

namespace database {

// The 1-based place, in the order orderBy (an ORDER BY text without the
// words, ending in a unique key), of the first row of the statement whose
// field has the value; 0 when the statement has no such row. The row's
// sort key is read first and the rows before it counted by a range on that
// key, which a sort index answers without sorting the statement's rows.
// Throws DbError naming the statement that failed.
qint64 PlaceInOrder(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                    const QString &orderBy, const QString &fieldName, const QVariant &value);

}  // namespace database
