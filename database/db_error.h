// The error a database routine lets reach its caller, and the entries of a
// connection's error list.
#pragma once

#include <QList>
#include <QString>

#include "common/text/errors.h"

// One entry of a connection's error list: the engine's native code when it is
// numeric (else 0), the engine's text, and where it came from (the driver,
// plus PostgreSQL's SQLSTATE). Engine: the entry is the engine's (or its
// driver's) own report, not a refusal of this program's.
struct DbErrorEntry {
  qint64 number = 0;
  QString description;
  QString source;
  bool engine = false;
  // The operating system's error number of the failure (SQLite), 0 when none.
  int systemError = 0;
};

// The kinds of database failure a person is told about in words of their
// own (db_failure.h says them). Own: a refusal of this program's, already
// said in Swedish; Unclassified: sort the error by its entries.
enum class DbFailure {
  Unclassified,
  Own,
  DiskFull,
  ReadOnly,
  ServerGone,
  Locked,
  Cancelled,
  TooLarge,
  Damaged,
  CannotOpen,
  DiskError,
  LoginRefused,
  NoPermission,
  Other,
  // A statement refused because the connection still waits for another
  // one (an event handled during the wait): nothing of the register failed.
  StillWaiting,
};

// A statement refused before it was sent, a connection that could not be
// opened, or a statement the engine failed. A record set's error also
// carries the connection's error list and the statement as its caller gave it.
class DbError : public AppError {
 public:
  using AppError::AppError;
  DbError(QString message, QList<DbErrorEntry> entries, QString sql)
      : AppError(std::move(message)), entries_(std::move(entries)), sql_(std::move(sql)) {}
  DbError(QString message, DbFailure kind) : AppError(std::move(message)), kind_(kind) {}
  const QList<DbErrorEntry> &entries() const { return entries_; }
  const QString &sql() const { return sql_; }
  // The kind given where the error was made (Unclassified: none given).
  DbFailure givenKind() const { return kind_; }
  // The Swedish sentence of the failure's kind (db_failure.cpp).
  QString userMessage() const override;

 private:
  QList<DbErrorEntry> entries_;
  QString sql_;
  DbFailure kind_ = DbFailure::Unclassified;
};
