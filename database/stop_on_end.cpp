#include "database/stop_on_end.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include "common/messages/end_request.h"
#include "database/db_connection.h"

namespace {

sqlite3 *SQLiteHandleOf(const DbConnection &connection) {
  if (connection.backend() != DbBackend::SQLite) return nullptr;
  const QSqlDatabase db = connection.database();
  const QVariant handle = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
  return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
             ? *static_cast<sqlite3 *const *>(handle.data())
             : nullptr;
}

// Called by the engine on the thread that runs the statement, every
// kInstructionsBetweenPolls steps of its program: non-zero stops it.
int StopWhenEndRequested(void *) { return EndRequested() ? 1 : 0; }

// A poll is an atomic load: often enough costs nothing that shows.
constexpr int kInstructionsBetweenPolls = 1000;

}  // namespace

StopOnEnd::StopOnEnd(DbConnection &connection) : sqlite_(SQLiteHandleOf(connection)) {
  if (sqlite_) sqlite3_progress_handler(sqlite_, kInstructionsBetweenPolls, &StopWhenEndRequested, nullptr);
}

StopOnEnd::~StopOnEnd() {
  if (sqlite_) sqlite3_progress_handler(sqlite_, 0, nullptr, nullptr);
}
