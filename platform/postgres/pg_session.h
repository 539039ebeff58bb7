// What libpq knows of a PostgreSQL session that Qt's driver does not tell:
// the state of the open transaction, the command tag of a result, the
// session's socket, and a watch that ends a statement whose answer does not
// come. The handles are the QVariants that QSqlDriver::handle() (a PGconn)
// and QSqlResult::handle() (a PGresult) give; any other handle is ignored.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>

// True when the session's transaction has failed (every statement up to
// the ROLLBACK is refused; a COMMIT would be answered with ROLLBACK).
bool PgTransactionFailed(const QVariant &connectionHandle);
// True when libpq holds the session for lost.
bool PgConnectionLost(const QVariant &connectionHandle);
// The command tag of a result ("COMMIT", "ROLLBACK", "INSERT 0 1"); empty
// for no result.
QString PgCommandTag(const QVariant &resultHandle);
// The session's socket; -1 when none.
int PgSocketOf(const QVariant &connectionHandle);

// While it lives, a statement of the session is watched: LimitMs after it
// began the server is asked to cancel it, and GraceMs after that the
// session's socket is shut down, so that a wait for an answer that never
// comes (a hung server, a network that drops without a reset) ends in a
// lost connection instead of lasting for ever. Made and destroyed on the
// thread that runs the statement; a limit of 0 or less watches nothing.
class PgStatementWatch {
 public:
  PgStatementWatch(const QVariant &connectionHandle, int limitMs, int graceMs);
  ~PgStatementWatch();
  PgStatementWatch(const PgStatementWatch &) = delete;
  PgStatementWatch &operator=(const PgStatementWatch &) = delete;
  // True once the watch shut the socket down.
  bool shutDown() const;

  struct Entry;

 private:
  Entry *entry_ = nullptr;
};

// While it lives, a thread of its own asks the server to cancel the
// session's statement whenever `stop` answers true, again and again while it
// does (a cancel that reaches the server between two statements is dropped
// there). libpq's cancel goes over a connection of its own and leaves the
// session alone. The thread is joined when this ends, so no cancel is still
// on its way afterwards: end it before a rollback that must not be
// cancelled. Any handle but a PostgreSQL session's does nothing.
class PgCancelWhile {
 public:
  PgCancelWhile(const QVariant &connectionHandle, std::function<bool()> stop);
  ~PgCancelWhile();
  PgCancelWhile(const PgCancelWhile &) = delete;
  PgCancelWhile &operator=(const PgCancelWhile &) = delete;

  struct Watcher;

 private:
  Watcher *watcher_ = nullptr;
};
