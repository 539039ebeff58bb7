#include "database/stop_on_end.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/messages/end_request.h"
#include "database/db_connection.h"

namespace {

// The engine's own handle of the connection (the driver's "sqlite3*", or
// libpq's PGconn, which Qt names by its struct "pg_conn*"), or null.
void *HandleOf(const DbConnection &connection, DbBackend backend, const char *typeName) {
  if (connection.backend() != backend) return nullptr;
  const QSqlDatabase db = connection.database();
  const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
  return handle.isValid() && qstrcmp(handle.typeName(), typeName) == 0 ? *static_cast<void *const *>(handle.data())
                                                                      : nullptr;
}

// Called by the engine on the thread that runs the statement, every
// kInstructionsBetweenPolls steps of its program: non-zero stops it.
int StopWhenEndRequested(void *) { return EndRequested() ? 1 : 0; }

// A poll is an atomic load: often enough costs nothing that shows.
constexpr int kInstructionsBetweenPolls = 1000;

// How often the PostgreSQL watcher looks at the end, and sends its cancel
// again while the end stands (a cancel that reaches the server between two
// statements is dropped there).
constexpr std::chrono::milliseconds kServerPoll{50};

}  // namespace

// A thread that sends the server a cancel of the connection's statement
// while the end is asked for. libpq's cancel is made for another thread: it
// opens a connection of its own and leaves the session's alone.
struct StopOnEnd::ServerCancel {
  explicit ServerCancel(PGcancel *cancel) : cancel_(cancel), thread_([this] { watch(); }) {}
  ~ServerCancel() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    // Joined here, so that no cancel of this watcher is still on its way
    // when the work goes on (its rollback).
    thread_.join();
    PQfreeCancel(cancel_);
  }

  void watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, kServerPoll, [this] { return done_; })) {
      if (!EndRequested()) continue;
      char error[256];
      // A cancel that cannot be sent leaves the statement to run to its end;
      // the next poll tries again.
      PQcancel(cancel_, error, int(sizeof error));
    }
  }

  PGcancel *cancel_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::thread thread_;
};

StopOnEnd::StopOnEnd(DbConnection &connection)
    : sqlite_(static_cast<sqlite3 *>(HandleOf(connection, DbBackend::SQLite, "sqlite3*"))) {
  if (sqlite_) sqlite3_progress_handler(sqlite_, kInstructionsBetweenPolls, &StopWhenEndRequested, nullptr);
  if (auto *pg = static_cast<PGconn *>(HandleOf(connection, DbBackend::PostgreSQL, "pg_conn*")))
    if (PGcancel *cancel = PQgetCancel(pg)) server_ = std::make_unique<ServerCancel>(cancel);
}

StopOnEnd::~StopOnEnd() {
  if (sqlite_) sqlite3_progress_handler(sqlite_, 0, nullptr, nullptr);
}
