// What libpq knows of a PostgreSQL session that Qt's driver does not tell:
// the state of the open transaction, the command tag of a result, the
// session's socket, and ways to end a statement from another thread. The handles are the QVariants that QSqlDriver::handle() (a PGconn)
// and QSqlResult::handle() (a PGresult) give; any other handle is ignored.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <thread>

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

// Ends a statement of the session that another thread waits for: Cancel()
// asks the server to cancel it, over a connection of its own and from a
// thread of its own, so that a server that does not answer holds nobody;
// Pending() is true until the server has answered that request (libpq's
// request returns once the server has passed the cancel on to the session):
// till then the cancel may still reach whatever statement the session runs
// next, so nothing more is sent on the session meanwhile. ShutDown() shuts
// the session's socket down, which ends the other thread's wait with a lost
// connection. Made while the session is open and destroyed before it
// closes; a request still unanswered then ends by itself, and can reach
// nothing but the session that was shut down. Any other handle does
// nothing.
class PgStatementCancel {
 public:
  explicit PgStatementCancel(const QVariant &connectionHandle);
  ~PgStatementCancel();
  PgStatementCancel(const PgStatementCancel &) = delete;
  PgStatementCancel &operator=(const PgStatementCancel &) = delete;
  // Sends the request once; later calls do nothing.
  void Cancel();
  bool Pending() const;
  void ShutDown();

 private:
  struct Request;
  std::shared_ptr<Request> request_;  // shared with the thread that sends it
  std::thread sender_;
  int socket_ = -1;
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
