/*
 * Writes rows of the card log, one event at a time or the whole log anew. Both ways meet in one
 * function that picks the columns to fill and the defaults for user and time; given a record set
 * it sets fields for the caller to post, otherwise it runs an insert with bound values. The
 * single-event path answers a failure with false, so a caller that depends on the row, as a card
 * removal does, must check the result. The rebuild runs in one transaction and lets errors
 * through.
 */
#include "database/card_data/card_log.h"

#include <memory>

#include "common/messages/progress_reporter.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/card_data/card_numbers.h"
#include "database/card_data/progress_pass.h"
#include "database/current_login.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/sql_helpers.h"

namespace {

// A column the set lacks counts as 0, which InsertLogRecord leaves out of the row, so a narrower
// query can still be logged.
qint64 IntegerOf(const RecordSet &set, const QString &name) {
  const RecordField *field = set.FindField(name);
  return field ? field->AsInteger() : 0;
}

// A card gives up to three rows, one per date that is filled. The number ev is the log type and
// also breaks ties: a card created and changed at the same moment logs type 1 before type 3.
const QString kEventSql = QStringLiteral(
    "SELECT * FROM (SELECT id_kort, id_person, Skapat AS evdt, 1 AS ev, Status, Signatur FROM "
    "qzdata UNION SELECT id_kort, id_person, Senast AS evdt, 3 AS ev, Status, Signatur FROM qzdata "
    "UNION SELECT id_kort, id_person, Utskrivet AS evdt, 4 AS ev, Status, Signatur FROM qzdata)  "
    "AS tbLog WHERE (((tbLog.[evdt]) Is Not Null)) ORDER BY tbLog.evdt, tbLog.ev");

// The highest LogID counts as a card's latest event, which holds because the rebuild inserts in
// date order. EXISTS keeps a row whose card is gone from having its status set to NULL.
const QString kLatestStatusSql = QStringLiteral(
    "UPDATE Log SET status = (SELECT q.status FROM QzData q WHERE q.id_kort = Log.id) "
    "WHERE LogID IN (SELECT MAX(LogID) FROM Log GROUP BY id) "
    "AND EXISTS (SELECT 1 FROM QzData q WHERE q.id_kort = Log.id)");

}  // namespace

bool WriteCardLog(int logType, const RecordSet &cards) {
  if (!cards.Connection()) return false;
  DbConnection &connection = *cards.Connection();
  try {
    if (logType == 0) return InsertLogRecord(connection, 0, 0, 0, nullptr, QString(), QString(), QString(), 0);
    // Must be read before the card is anonymized: RemoveCurrentCard blanks the personal data right
    // after logging, and the birth year in this text comes from personnr.
    const QString data = logType == kLogRemoved ? GetPermitBarcodeText(cards) : QString();
    return InsertLogRecord(connection, logType, IntegerOf(cards, QStringLiteral("id_kort")),
                           IntegerOf(cards, QStringLiteral("id_person")), nullptr, QString(),
                           QString(), data, int(IntegerOf(cards, QStringLiteral("status"))));
  } catch (const AppError &) {
    return false;
  }
}

bool WriteCardLog(int logType) {
  TfrmDB *module = frmDB();
  return module && WriteCardLog(logType, module->TKort);
}

bool InsertLogRecord(DbConnection &connection, int logType, qint64 cardId, qint64 personId,
                     RecordSet *logSet, const QString &date, const QString &user,
                     const QString &data, int status) {
  const QString logUser = user.isEmpty() ? CurrentLogin() : user;
  const QString logDate = date.isEmpty() ? DateTimeToIsoSecond(Now()) : date;
  // Only the values present are written; the rest stay NULL.
  QStringList columns{QStringLiteral("LogType")};
  QVariantList values{logType};
  const auto add = [&columns, &values](const char *column, const QVariant &value) {
    columns.append(QString::fromLatin1(column));
    values.append(value);
  };
  if (cardId > 0) add("id", cardId);
  if (personId > 0) add("pid", personId);
  if (status > 0) add("status", status);
  if (!data.isEmpty()) add("data", data);
  add("LogUser", logUser.isNull() ? QStringLiteral("") : logUser);
  add("LogDate", logDate);

  if (logSet) {
    for (int i = 0; i < columns.size(); ++i) logSet->FieldByName(columns.at(i))->SetValue(values.at(i));
    return true;
  }
  QStringList marks;
  for (int i = 0; i < columns.size(); ++i) marks.append(QStringLiteral("?"));
  const QString sql = QStringLiteral("insert INTO [log] ( %1 ) values ( %2 )")
                          .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
  return ExecSql(sql, values, connection, true) == 1;
}

void RebuildCardLog(DbConnection &connection) {
  // One transaction: a failure keeps the old log, and the many inserts do
  // not each wait for the disk.
  WriteTransaction transaction(connection);
  if (!DeleteRows(QStringLiteral("log"), QString(), connection))
    throw DbError(QStringLiteral("Loggen kunde inte tömmas."), connection.errors(), QString());
  RecordSet log(&connection);
  // The condition matches no row; the set is opened for its columns, to append to.
  log.SetSql(QStringLiteral("select * from [log] where 1=2"));
  log.Open();
  RecordSet events(&connection);
  events.SetSql(kEventSql);
  events.Open();
  {
    ProgressSteps progress(QStringLiteral("Skapar logg..."), events.RecordCount());
    for (events.First(); !events.Eof(); events.Next()) {
      log.Append();
      // An empty Signatur ends up as the current login. Status 0 leaves that column NULL until the
      // update below fills it for each card's latest row.
      InsertLogRecord(connection, int(events.FieldByName(QStringLiteral("ev"))->AsInteger()),
                      events.FieldByName(QStringLiteral("id_kort"))->AsInteger(),
                      events.FieldByName(QStringLiteral("id_person"))->AsInteger(), &log,
                      events.FieldByName(QStringLiteral("evdt"))->AsString(),
                      events.FieldByName(QStringLiteral("Signatur"))->AsString(), QString(), 0);
      log.Post();
      progress.Step();
    }
  }
  ProgressSteps progress(QStringLiteral("Sätter status på senaste logning..."), 1);
  connection.execute(kLatestStatusSql);
  progress.Step();
  transaction.commit();
}
