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
int StopWhenEndRequested(void *) { return EndRequested() ? 1 : 0; }

// A poll is an atomic load: often enough costs nothing that shows.
constexpr int kInstructionsBetweenPolls = 1000;

}  // namespace

StopOnEnd::StopOnEnd(DbConnection &connection)
    : sqlite_(static_cast<sqlite3 *>(HandleOf(connection, DbBackend::SQLite, "sqlite3*"))) {
  if (sqlite_) sqlite3_progress_handler(sqlite_, kInstructionsBetweenPolls, &StopWhenEndRequested, nullptr);
  if (connection.backend() == DbBackend::PostgreSQL) {
    const QSqlDatabase db = connection.database();
    if (db.isValid() && db.driver())
      server_ = std::make_unique<PgCancelWhile>(db.driver()->handle(), [] { return EndRequested(); });
  }
}

StopOnEnd::~StopOnEnd() {
  if (sqlite_) sqlite3_progress_handler(sqlite_, 0, nullptr, nullptr);
}
