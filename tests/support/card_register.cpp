/*
 * Fills a new register with the card set, running its script statement by statement in one
 * transaction.
 */
#include "tests/support/card_register.h"

#include "common/text/date_time_value.h"
#include "database/db_connection.h"
#include "database/register/register_schema.h"
#include "tests/support/test_support.h"

double CardFixtureToday() { return QDateTimeToDateTime(QDateTime(QDate(2018, 6, 12), QTime(10, 0))); }

void LoadCardRegister(DbConnection &connection) {
  if (!CreateRegister(connection)) throw DbError(QStringLiteral("The register exists already."));
  const QString script = QString::fromUtf8(ReadFileBytes(FixturePath(QStringLiteral("cards.sql"))));
  // Without this check an unreadable script would pass as a register with no cards.
  if (script.isEmpty()) throw DbError(QStringLiteral("cards.sql cannot be read."));
  // Begins after CreateRegister, so this commit covers the cards and not the tables.
  WriteTransaction transaction(connection);
  for (const QString &statement : SqlScriptStatements(script)) connection.execute(statement);
  transaction.commit();
}
