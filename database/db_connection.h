// A connection to one database, opened from a connection string by its
// "Provider" entry: SQLite files and PostgreSQL databases, SQL Server (through
// FreeTDS) and ODBC data sources through Qt's ODBC driver. Every statement
// goes through SqlDialect::rewrite and is run with bound "?" values.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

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

class DbConnection;

// Rows of one statement read one at a time (forward only), for results too
// large to hold. While a cursor is open its connection refuses every other
// statement with DbError: PostgreSQL would otherwise drop the rows still to
// come without a word. Closing the cursor (or destroying it, or closing the
// connection) frees the connection again.
class DbCursor {
 public:
  ~DbCursor();
  DbCursor(const DbCursor &) = delete;
  DbCursor &operator=(const DbCursor &) = delete;

  const QStringList &columns() const { return columns_; }
  const QList<QMetaType> &types() const { return types_; }
  // Moves to the next row; false after the last one. Throws DbError when the
  // engine fails while reading.
  bool next();
  // A value of the current row (NULL as an invalid-typed null QVariant).
  QVariant value(int column) const;
  bool isOpen() const { return connection_ != nullptr; }
  void close();

 private:
  friend class DbConnection;
  DbCursor(DbConnection *connection, QSqlQuery query);
  DbConnection *connection_;
  QSqlQuery query_;
  QStringList columns_;
  QList<QMetaType> types_;
};

// One statement prepared once and run many times with new "?" values (a
// long copy posts every row through one INSERT). It refuses to run while a
// cursor is open on its connection, as every other statement does.
class DbStatement {
 public:
  DbStatement(const DbStatement &) = delete;
  DbStatement &operator=(const DbStatement &) = delete;
  // The rows the statement affected. Throws DbError when the number of
  // values does not match or the engine fails.
  qint64 execute(const QVariantList &values);

 private:
  friend class DbConnection;
  DbStatement(DbConnection *connection, QSqlQuery query, int parameters)
      : connection_(connection), query_(std::move(query)), parameters_(parameters) {}
  DbConnection *connection_;
  QSqlQuery query_;
  int parameters_;
};

class DbConnection {
 public:
  // Existing: an SQLite file must exist (a missing file is an error, never a
  // new empty register). Create: a missing SQLite file is created.
  // ReadOnly: like Existing, but the connection cannot write (SQLite opens
  // the file read-only; a PostgreSQL session's transactions are read only).
  // Only in this mode does a Jet or ACE connection string whose data source
  // is an Access file open, as a read-only source (DbBackend::AccessReadOnly);
  // in the others it is refused.
  enum class OpenMode { Existing, Create, ReadOnly };

  DbConnection();
  ~DbConnection();
  DbConnection(const DbConnection &) = delete;
  DbConnection &operator=(const DbConnection &) = delete;

  QString connectionString() const { return connectionString_; }
  // The mode of the last open().
  OpenMode openMode() const { return mode_; }
  // True when the connection can only read: opened ReadOnly, or an SQLite
  // file that this process may not write (the file, or the folder it is in,
  // is write-protected).
  bool readOnly() const { return readOnly_; }

  // Closes what is open and opens ConnectionString. Throws DbError (and keeps
  // it in errors()) when the provider is not one this program opens, the file
  // or server cannot be reached, or the file is no SQLite database. The
  // connection string, which holds the password, never goes into an error.
  // While a statement of the connection is under way (statementUnderWay)
  // open() and beginWrite() are refused (DbFailure::StillWaiting), as
  // every statement then is, and close() does nothing.
  void open(const QString &connectionString, OpenMode mode = OpenMode::Existing);
  void close();
  // True while a statement of this connection runs on its own thread and
  // the window thread waits for it.
  bool statementUnderWay() const { return waiting_; }
  bool isOpen() const;
  DbBackend backend() const { return backend_; }

  // The error list of the last failure (empty after a success).
  const QList<DbErrorEntry> &errors() const { return errors_; }

  // Write transactions. SQLite begins with BEGIN IMMEDIATE, so a second
  // writer waits (up to the busy timeout) until the first has finished;
  // PostgreSQL with BEGIN (read committed). A nested beginWrite joins the
  // open transaction; a nested rollback makes the outermost commit roll back
  // and throw.
  // On PostgreSQL a transaction that has failed (an error some caller
  // swallowed) is rolled back by commit(), which then throws, as it does
  // when the server answers COMMIT with ROLLBACK: such a transaction never
  // counts as saved.
  void beginWrite();
  void commit();
  void rollback();
  bool inTransaction() const { return transactionDepth_ > 0; }
  // True when the last commit() failed because the connection broke while
  // the server had the COMMIT: the server may have committed or not, and
  // only a look at the register (on a new connection) tells which.
  bool commitAnswerLost() const { return commitAnswerLost_; }
  // With commitAnswerLost(): the connection was shut down because the user
  // (or the end of the program) cancelled the wait for the COMMIT and the
  // server did not give it up in time (kCancelGraceMs). The server may have
  // committed all the same.
  bool commitCancelled() const { return commitCancelled_; }
  // With commitCancelled(): the server did not even answer the request to
  // cancel the COMMIT; a new connection would wait for it in vain too.
  bool commitServerSilent() const { return commitServerSilent_; }

  // Whether a statement waits (up to kBusyWaitMs; on PostgreSQL through the
  // session's lock_timeout) for a lock another connection holds, or fails at
  // once. Other engines ignore it.
  void setBusyWait(bool wait);
  static constexpr int kBusyWaitMs = 10000;

  // A statement (PostgreSQL or SQLite) that the main thread waits for runs
  // on a thread of its own while the wait reporter (wait_reporter.h) keeps
  // the windows answering; after about a second a window says what the
  // program waits for (DbWaitCaption) with "Avbryt". There is no time limit
  // of the program's own: a server that answers is waited for, a server or
  // network gone silent is noticed by the connection's TCP keepalives and
  // user time-out. "Avbryt" (or the end of the program) asks the server to
  // cancel the statement and, when it has not given it up kCancelGraceMs
  // later, shuts the connection down; either way the statement fails as
  // cancelled (SQLSTATE 57014). The wait ends only once the server has
  // answered the request to cancel (or the connection is shut down, as it
  // is when the server answers not even that within kCancelGraceMs), so
  // that a cancel pressed as the statement ends never reaches the next
  // statement. SQLite's statement is interrupted and fails
  // as cancelled too; inside a transaction the engine has then taken the
  // transaction back. Not under a window that tells of long work
  // (LongWorkWindowShown), whose statements run as they come. Another
  // statement on this connection while one waits (an event handled during
  // the wait) is refused with DbError.
  static constexpr int kCancelGraceMs = 5000;

  // Runs Work, which runs several statements on this connection one after
  // the other, as one wait: on a thread of its own while the main thread
  // waits as for one statement (the window after about a second, with the
  // caption of DbWaitCaption, tells of the whole work however its time is
  // shared among the statements). "Avbryt" cancels the statement under way
  // and fails each one Work begins afterwards as cancelled. Work must not
  // touch windows or the objects of the main thread's event handlers. An
  // exception of Work comes out here. Work runs as it comes where one
  // statement would not be waited for (another thread, a long-work window,
  // other engines).
  void waitAsOne(const std::function<void()> &work);

  // For work under a window that tells of long work (LongWorkWindowShown),
  // whose statements otherwise run as they come on this thread: runs Work,
  // which runs statements on this connection, on a thread of its own while
  // this thread calls Meanwhile again and again (every 20 ms or so) until
  // Work has ended, so that the window answers (its "Avbryt" among them:
  // a StopOnEnd of the caller stops the statements). Work must not touch
  // windows; a statement Meanwhile sends on this connection is refused as
  // during any wait. An exception of Work comes out here. Work runs as it
  // comes where a statement of this connection is not run on a thread of
  // its own (another thread, other engines, a wait under way).
  void runBeside(const std::function<void()> &work, const std::function<void()> &meanwhile);

  // Rewrites Sql for the engine, binds Values to its "?" parameters in order
  // and runs it. Throws DbError when the text is refused, the number of
  // values does not match, or the engine fails.
  DbRows select(const QString &sql, const QVariantList &values = {});
  QVariant selectValue(const QString &sql, const QVariantList &values = {});
  qint64 execute(const QString &sql, const QVariantList &values = {});
  // The same for the record sets of this library: the active query.
  QSqlQuery run(const QString &sql, const QVariantList &values = {});

  // Runs the statement like select() and hands its rows out one at a time.
  // Throws DbError as run() does.
  std::unique_ptr<DbCursor> openCursor(const QString &sql, const QVariantList &values = {});
  bool cursorOpen() const { return cursor_ != nullptr; }

  // Rewrites Sql for the engine and prepares it once; the statement must
  // not outlive the connection's session. Throws DbError as run() does.
  std::unique_ptr<DbStatement> prepare(const QString &sql);

  // The Qt connection, for this library's own use.
  QSqlDatabase database() const;

  // Called with each statement that select(), selectValue(), execute(),
  // run() and openCursor() hand to the engine (rewritten for it, its "?"
  // parameters not yet bound) and its values; kept across open() and
  // close(). For measuring what a piece of work asks of the engine; an
  // empty function stops it.
  using StatementObserver = std::function<void(const QString &sql, const QVariantList &values)>;
  void setStatementObserver(StatementObserver observer) { observer_ = std::move(observer); }
  // The observer each connection made from now on starts with (on any
  // thread: it is called on the thread that runs the statement), so that
  // the work of a whole program can be measured; empty stops it.
  static void setNewConnectionObserver(StatementObserver observer);

 private:
  void openSQLite(const QString &dataSource, OpenMode mode);
  void openAccess(const QString &dataSource);
  void openPostgreSQL();
  void openOdbc(bool sqlServer);
  void startPostgreSQLSession();
  void runPlain(const QString &sql);
  // run() with AndThen reading the statement's result inside the same wait.
  QSqlQuery run(const QString &sql, const QVariantList &values, const std::function<void(QSqlQuery &)> &andThen);
  [[noreturn]] void fail(const QString &message);
  [[noreturn]] void failNotOpen();
  [[noreturn]] void failWith(const QSqlError &error, const QString &prefix = QString());
  DbErrorEntry entryOf(const QSqlError &error) const;
  QString scrub(QString text) const;
  void refuseWhileCursorOpen();
  // Runs Exec (which runs one statement on this connection), on a thread of
  // its own while the main thread waits when that applies.
  bool watched(const std::function<bool()> &exec);

  QString name_;
  QString connectionString_;
  OpenMode mode_ = OpenMode::Existing;
  bool readOnly_ = false;
  QString password_;
  DbBackend backend_ = DbBackend::None;
  QList<DbErrorEntry> errors_;
  int transactionDepth_ = 0;
  bool rollbackOnly_ = false;
  bool commitAnswerLost_ = false;
  bool commitCancelled_ = false;
  bool commitServerSilent_ = false;
  StatementObserver observer_;
  friend class DbCursor;
  friend class DbStatement;
  DbCursor *cursor_ = nullptr;
  // A statement of this connection runs on a thread of its own.
  bool waiting_ = false;
  void refuseWhileWaiting() const;
  // The last statement waited for was cancelled by the user or the end.
  bool cancelled_ = false;
  // ... and the server had not answered the request to cancel it when the
  // wait ended.
  bool cancelUnanswered_ = false;
  // The thread of work waited for as one (waitAsOne), while it runs, and
  // whether that wait was cancelled.
  std::atomic<std::thread::id> spanThread_{};
  std::atomic<bool> spanStopped_{false};
  QSqlDatabase spanDatabase_;
};

// What a window says while the main thread waits for a statement
// (DbConnection): the text given by the innermost one of these alive on the
// thread, or "Väntar på databasservern...".
class DbWaitCaption {
 public:
  explicit DbWaitCaption(const QString &text);
  ~DbWaitCaption();
  DbWaitCaption(const DbWaitCaption &) = delete;
  DbWaitCaption &operator=(const DbWaitCaption &) = delete;
  static QString Current();

 private:
  QString before_;
};

// True when the connection's engine is Jet or ACE: an Access file opened as
// a read-only source.
bool IsJetConnection(const DbConnection *connection);

// True when the connection string names the directory provider.
bool IsActiveDirectoryConnection(const DbConnection *connection);

// True when the failure came from another workstation's work at the same
// moment, so that the whole transaction tried again may get through: a
// deadlock, serialization failure or lock wait past its limit (PostgreSQL
// 40P01, 40001, 55P03) or a busy or locked SQLite file. Reads the error's
// own entries and the connection's.
bool IsBusyDbError(const DbConnection &connection, const AppError &error);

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
