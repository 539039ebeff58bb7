#include "database/card_data/register_pack.h"

#include "common/messages/message_boxes.h"
#include "database/card_data/person_sync.h"
#include "database/card_data/progress_pass.h"
#include "database/db_connection.h"
#include "database/sqlite_journal.h"

namespace {

// SQLite's answer for a file another connection holds.
bool IsBusy(const DbConnection &connection, const DbError &error) {
  for (const DbErrorEntry &entry : connection.errors())
    if ((entry.number & 0xff) == 5 || (entry.number & 0xff) == 6) return true;
  const QString text = error.message();
  return text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive) ||
         text.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

// The connection waits for no lock while it lives.
class NoBusyWait {
 public:
  explicit NoBusyWait(DbConnection &connection) : connection_(connection) {
    connection_.setBusyWait(false);
  }
  ~NoBusyWait() {
    try {
      connection_.setBusyWait(true);
    } catch (const DbError &) {
      // The connection keeps the error; a destructor throws nothing.
    }
  }
  NoBusyWait(const NoBusyWait &) = delete;
  NoBusyWait &operator=(const NoBusyWait &) = delete;

 private:
  DbConnection &connection_;
};

}  // namespace

bool DoPackTables(DbConnection &connection) {
  const bool compact = connection.backend() == DbBackend::SQLite;
  try {
    StatusPass status(QStringLiteral("Kontrollerar personer..."));
    if (!compact) {
      FixLatestCardFlags(connection);
      return false;
    }
    const NoBusyWait noWait(connection);
    FixLatestCardFlags(connection);
    status.Text(QStringLiteral("Kontrollerar om exklusiv"));
    status.Text(QStringLiteral("Packar databas"));
    connection.execute(QStringLiteral("VACUUM"));
    // In WAL mode the compacted pages are in the WAL file: they go into the
    // register, which shrinks, now rather than at some later checkpoint.
    if (SQLiteJournalMode(connection) == QLatin1String("wal"))
      connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
  } catch (const DbError &error) {
    if (compact && IsBusy(connection, error))
      MsgBox(QStringLiteral("Kunde inte få exklusiv tillgång till databasen"), MB_ICONWARNING);
    return false;
  }
}
