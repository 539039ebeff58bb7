// Where rows stand in a list's order, and the rows around a place, found by
// their sort keys: a list ordered by one unique column, or by a column that
// may hold NULLs and then a unique one, is read from a key onwards (either
// way) and counted up to a key. Each statement names a range of the key, so
// an index on the key's columns answers it by seeking and reading on in
// either direction; no statement numbers the rows before the place.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <vector>

#include "database/db_backend.h"

class DbConnection;
struct DbRows;

namespace database {

class KeyOrder {
 public:
  // Forward: the list's order; Backward: its exact reverse.
  enum class Direction { Forward, Backward };

  KeyOrder() = default;
  // An ORDER BY text (without the words) of the terms "<name> [COLLATE
  // <name>] [ASC|DESC] [NULLS FIRST|NULLS LAST]", the last of them a unique
  // key that holds no NULL, both of one direction. Any other text (an
  // expression, a quoted name, more than two terms, mixed directions) gives
  // an order that is not valid.
  KeyOrder(const QString &orderBy, DbBackend backend);
  bool IsValid() const { return !terms_.empty(); }
  // The key's column names, in the order's order.
  QStringList Columns() const;

  // Up to limit rows of the statement that come after key in the direction
  // (key itself too when inclusive; an empty key: from the direction's
  // first row), in the direction's order.
  DbRows Read(DbConnection &connection, const QString &statement, const QVariantList &parameters,
              const QVariantList &key, bool inclusive, Direction direction, int limit) const;
  // The key of the row that comes skip rows after key in the direction (an
  // empty key: skip rows after the direction's first row); empty when the
  // statement has no such row.
  QVariantList KeyAfter(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                        const QVariantList &key, Direction direction, qint64 skip) const;
  // The key of the first row, in the list's order, whose field has the
  // value; empty when the statement has no such row.
  QVariantList KeyOfRow(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                        const QString &fieldName, const QVariant &value) const;
  // How many rows of the statement come before key in the list's order;
  // total is the statement's number of rows when known (else -1).
  qint64 CountBefore(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                     const QVariantList &key, qint64 total) const;

 private:
  struct Term {
    QString column;
    QString collation;
    bool descending = false;
    bool nullsFirst = false;
  };
  // One run of the order that an index reads as one range: the rows whose
  // first column is NULL, or those whose first column is not.
  struct Segment {
    QString condition;
    QVariantList values;
  };

  std::vector<Term> termsFor(Direction direction) const;
  QString orderText(const std::vector<Term> &terms) const;
  std::vector<Segment> segmentsAfter(const QVariantList &key, bool inclusive, Direction direction) const;
  QString limitText(qint64 rows, qint64 offset) const;

  DbBackend backend_ = DbBackend::None;
  std::vector<Term> terms_;
};

// The 1-based place, in the order orderBy (an ORDER BY text without the
// words, ending in a unique key), of the first row of the statement whose
// field has the value; 0 when the statement has no such row. The row's
// sort key is read first and the rows before it counted by a range on that
// key, which a sort index answers without sorting the statement's rows.
// Throws DbError naming the statement that failed.
qint64 PlaceInOrder(DbConnection &connection, const QString &statement, const QVariantList &parameters,
                    const QString &orderBy, const QString &fieldName, const QVariant &value);

}  // namespace database
