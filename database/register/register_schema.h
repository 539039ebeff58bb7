// The card register's tables, made from the DDL of the engine (kept as data
// in database/schema/, compiled in), and the column types that DDL uses.
#pragma once

#include <QString>
#include <QStringList>

#include "database/db_backend.h"

class DbConnection;

// Runs the register's DDL for the connection's engine (SQLite or PostgreSQL)
// in one transaction: the tables QzData, Notes, Images, Attachments, Log and
// Settings with their indexes. False, with nothing changed, when QzData
// exists already; nothing is ever dropped. Throws DbError when the engine
// has no register DDL or a statement fails (everything rolled back).
bool CreateRegister(DbConnection &connection);

// The indexes of the card list's sort columns (ENAMN, FNAMN, PERSONNR,
// TILLSTNR and the date columns), each followed by ID_KORT (on SQLite the
// text declared with the collation SWEDISH, as the list sorts it), and
// carrying the columns of the status tabs and the tally (STATUS, PFILTER,
// KON, PASSAGE, GILTIGTTOM; on PostgreSQL as INCLUDE columns), and on the
// two name indexes the other name. Creates those missing, replaces one whose
// definition differs (an earlier version's; kept as it is where it cannot be
// replaced), and returns how many it made, in counted steps of the progress
// reporter (one per index made). Throws DbError when a missing one cannot be
// made (a read-only register).
int EnsureCardListIndexes(DbConnection &connection);
// The sort index of another column of the card table, by which the card
// list is sorted (a text column in the collation SWEDISH on SQLite), of the
// same shape as those: made, in one counted step of the progress reporter,
// when the register has no index of its name. True when it was made now.
// Throws DbError when the register cannot take it now (read-only, a login
// that does not own the table, another connection writing to the SQLite
// file: never waited for; a PostgreSQL write holding the table for more than
// five seconds), with nothing made. The column must be a plain
// name of a column of QzData.
bool EnsureCardSortIndex(DbConnection &connection, const QString &column, bool text);
// Whether the column (any case) is one of those sort columns.
bool HasCardListIndex(const QString &column);
// Whether a prefix search on a sort column may also name a range of the
// column (database::BuildPrefixRangeCondition) for the engine to seek in
// the sort index: on SQLite, in the collation SWEDISH; on PostgreSQL when
// the database sorts with an ICU Swedish collation, which the range relies
// on (another collation could put a matching name outside it). False on
// other engines or when the database cannot say.
bool CardListRangeSeek(DbConnection &connection);

// The register DDL for an engine, as compiled in; empty for an engine that
// has none.
QString RegisterDdl(DbBackend backend);

// The statements of an SQL script: "--" comments dropped, split at every
// ";" outside quotes, blank statements left out.
QStringList SqlScriptStatements(const QString &script);

// A column type as the register DDL writes it for the engine: the SQLite
// spelling (NVARCHAR(n), NTEXT, INT, BIGINT, DATETIME, BLOB) as it stands on
// SQLite and mapped on PostgreSQL (varchar(n), text, integer, bigint,
// timestamp(0), bytea). Any other type is kept.
QString EngineColumnType(const QString &declared, DbBackend backend);
