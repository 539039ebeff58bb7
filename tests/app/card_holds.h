// A PostgreSQL register whose server holds chosen statements on the card
// table: for the tests of what the program does while the server works.
#pragma once

#include <QString>

#include "database/db_connection.h"

// The server holds each statement on the card table whose text matches the
// pattern (ILIKE) for the seconds, the first one only when once (a view in
// the table's place whose gate looks at the statement it serves). The first
// statement takes a once-hold by the ticket drawn from a sequence, which no
// rollback gives back: a held statement that is cancelled leaves the hold
// taken, where a row deleted would come back for the next statement.
inline void HoldCardStatements(DbConnection &db, const QString &pattern, double seconds, bool once) {
  if (!db.selectValue(QStringLiteral("SELECT to_regclass('qzdata_gated') IS NOT NULL")).toBool()) {
    db.execute(QStringLiteral("CREATE SEQUENCE card_hold_tickets"));
    db.execute(QStringLiteral("CREATE TABLE card_holds (pattern text, seconds float8, ticket bigint)"));
    db.execute(QStringLiteral(
        "CREATE FUNCTION card_gate() RETURNS boolean AS $$ DECLARE h record; BEGIN "
        "FOR h IN SELECT * FROM card_holds LOOP IF current_query() ILIKE h.pattern THEN "
        "IF h.ticket IS NOT NULL AND nextval('card_hold_tickets') <> h.ticket THEN RETURN true; END IF; "
        "PERFORM pg_sleep(h.seconds); RETURN true; END IF; END LOOP; RETURN true; END $$ LANGUAGE plpgsql"));
    db.execute(QStringLiteral("ALTER TABLE QzData RENAME TO qzdata_gated"));
    db.execute(QStringLiteral("CREATE VIEW QzData AS SELECT * FROM qzdata_gated WHERE (SELECT card_gate())"));
  }
  db.execute(QStringLiteral("DELETE FROM card_holds"));
  if (seconds > 0)
    db.execute(QStringLiteral("INSERT INTO card_holds VALUES (?, ?, CASE WHEN ? THEN nextval('card_hold_tickets') + 1 "
                              "END)"),
               {pattern, seconds, once});
}

