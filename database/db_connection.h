// A connection to one database, opened from a connection string by its
// "Provider" entry: SQLite files and PostgreSQL databases, SQL Server (through
// FreeTDS) and ODBC data sources through Qt's ODBC driver. Every statement
// goes through SqlDialect::rewrite and is run with bound "?" values.
#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include "database/db_backend.h"
#include "database/db_error.h"

class QSqlDatabase;
class QSqlError;

// The rows a statement returned: column names, the types the driver gives
// them, and one value list per row.
struct DbRows {
  QStringList columns;
  QList<QMetaType> types;
  QList<QVariantList> rows;
};

class DbConnection {
 public:
  // Existing: an SQLite file must exist (a missing file is an error, never a
  // new empty register). Create: a missing SQLite file is created.
  enum class OpenMode { Existing, Create };

  DbConnection();
  ~DbConnection();
  DbConnection(const DbConnection &) = delete;
  DbConnection &operator=(const DbConnection &) = delete;

  QString connectionString() const { return connectionString_; }

  // Closes what is open and opens ConnectionString. Throws DbError (and keeps
  // it in errors()) when the provider is not one this program opens, the file
  // or server cannot be reached, or the file is no SQLite database. The
  // connection string, which holds the password, never goes into an error.
  void open(const QString &connectionString, OpenMode mode = OpenMode::Existing);
  void close();
  bool isOpen() const;
  DbBackend backend() const { return backend_; }

  // The error list of the last failure (empty after a success).
  const QList<DbErrorEntry> &errors() const { return errors_; }

  // Write transactions. SQLite begins with BEGIN IMMEDIATE, so a second
  // writer waits (up to the busy timeout) until the first has finished;
  // PostgreSQL with BEGIN (read committed). A nested beginWrite joins the
  // open transaction; a nested rollback makes the outermost commit roll back
  // and throw.
  void beginWrite();
  void commit();
  void rollback();
  bool inTransaction() const { return transactionDepth_ > 0; }

  // SQLite: whether a statement waits (up to the busy timeout) for a lock
  // another connection holds, or fails at once. Other engines ignore it.
  void setBusyWait(bool wait);

  // Rewrites Sql for the engine, binds Values to its "?" parameters in order
  // and runs it. Throws DbError when the text is refused, the number of
  // values does not match, or the engine fails.
  DbRows select(const QString &sql, const QVariantList &values = {});
  QVariant selectValue(const QString &sql, const QVariantList &values = {});
  qint64 execute(const QString &sql, const QVariantList &values = {});
  // The same for the record sets of this library: the active query.
  QSqlQuery run(const QString &sql, const QVariantList &values = {});

  // The Qt connection, for this library's own use.
  QSqlDatabase database() const;

 private:
  void openSQLite(const QString &dataSource, OpenMode mode);
  void openPostgreSQL();
  void openOdbc(bool sqlServer);
  void startPostgreSQLSession();
  void runPlain(const QString &sql);
  [[noreturn]] void fail(const QString &message);
  [[noreturn]] void failWith(const QSqlError &error, const QString &prefix = QString());
  DbErrorEntry entryOf(const QSqlError &error) const;
  QString scrub(QString text) const;

  QString name_;
  QString connectionString_;
  QString password_;
  DbBackend backend_ = DbBackend::None;
  QList<DbErrorEntry> errors_;
  int transactionDepth_ = 0;
  bool rollbackOnly_ = false;
};

// True when the connection's engine is Jet or ACE; no engine this layer
// opens is, so it is false for every connection.
bool IsJetConnection(const DbConnection *connection);

// True when the connection string names the directory provider.
bool IsActiveDirectoryConnection(const DbConnection *connection);

// Rolls back an open write transaction unless commit() was called.
class WriteTransaction {
 public:
  explicit WriteTransaction(DbConnection &connection) : connection_(connection) {
    connection_.beginWrite();
  }
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction &) = delete;
  WriteTransaction &operator=(const WriteTransaction &) = delete;
  void commit();

 private:
  DbConnection &connection_;
  bool done_ = false;
};
