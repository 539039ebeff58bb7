#include "database/stop_on_end.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "common/messages/end_request.h"
#include "database/db_connection.h"
#include "platform/postgres/pg_session.h"

namespace {

// The engine's own handle of the connection (the driver's "sqlite3*"), or null.
void *HandleOf(const DbConnection &connection, DbBackend backend, const char *typeName) {
  if (connection.backend() != backend) return nullptr;
  const QSqlDatabase db = connection.database();
  const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
  return handle.isValid() && qstrcmp(handle.typeName(), typeName) == 0 ? *static_cast<void *const *>(handle.data())
                                                                      : nullptr;
}

// Called by the engine on the thread that runs the statement, every
// kInstructionsBetweenPolls steps of its program: non-zero stops it.
int StopWhenEndRequested(void *stop) {
  return EndRequested() || (stop && static_cast<const std::atomic<bool> *>(stop)->load()) ? 1 : 0;
}

// A poll is an atomic load: often enough costs nothing that shows.
constexpr int kInstructionsBetweenPolls = 1000;

}  // namespace

StopOnEnd::StopOnEnd(DbConnection &connection) : StopOnEnd(connection, nullptr) {}

StopOnEnd::StopOnEnd(DbConnection &connection, const std::atomic<bool> *stop)
    : sqlite_(static_cast<sqlite3 *>(HandleOf(connection, DbBackend::SQLite, "sqlite3*"))), stop_(stop) {
  if (sqlite_)
    sqlite3_progress_handler(sqlite_, kInstructionsBetweenPolls, &StopWhenEndRequested,
                             const_cast<std::atomic<bool> *>(stop_));
  if (connection.backend() == DbBackend::PostgreSQL) {
    const QSqlDatabase db = connection.database();
    if (db.isValid() && db.driver())
      server_ = std::make_unique<PgCancelWhile>(db.driver()->handle(),
                                                [stop] { return EndRequested() || (stop && stop->load()); });
  }
}

StopOnEnd::~StopOnEnd() {
  if (sqlite_) sqlite3_progress_handler(sqlite_, 0, nullptr, nullptr);
}
