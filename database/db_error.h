// The error a database routine lets reach its caller, and the entries of a
// connection's error list.
#pragma once

#include <QList>
#include <QString>

#include "common/text/errors.h"

// One entry of a connection's error list: the engine's native code when it is
// numeric (else 0), the engine's text, and where it came from (the driver,
// plus PostgreSQL's SQLSTATE).
struct DbErrorEntry {
  qint64 number = 0;
  QString description;
  QString source;
};

// A statement refused before it was sent, a connection that could not be
// opened, or a statement the engine failed. A record set's error also
// carries the connection's error list and the statement as its caller gave it.
class DbError : public AppError {
 public:
  using AppError::AppError;
  DbError(QString message, QList<DbErrorEntry> entries, QString sql)
      : AppError(std::move(message)), entries_(std::move(entries)), sql_(std::move(sql)) {}
  const QList<DbErrorEntry> &entries() const { return entries_; }
  const QString &sql() const { return sql_; }

 private:
  QList<DbErrorEntry> entries_;
  QString sql_;
};
