// The card log: one row of the table "Log" per event in a card's life.
#pragma once

#include <QString>

class DbConnection;
class RecordSet;

// LogType: the events.
constexpr int kLogCreated = 1;
constexpr int kLogChanged = 3;
constexpr int kLogPrinted = 4;  // or sent to the card producer
constexpr int kLogBlockService = 6;
constexpr int kLogRemoved = 9;

// Inserts a row for the current card of Cards: its status, id_person and
// id_kort, and for type 9 its permit barcode text as data. Type 0 writes only
// the type, the user and the date. True when the row was inserted.
bool WriteCardLog(int logType, const RecordSet &cards);
// The same for the card list TKort of the data module; false before the
// register was first opened.
bool WriteCardLog(int logType);

// The row's values: the card id, holder id and status are written only when
// above 0, data only when not empty; an empty user is the current login and
// an empty date is now as "yyyy-mm-dd hh:nn:ss". With LogSet (a Log set in
// insert or edit state) the fields are set and the caller posts; the result
// then means nothing. Without it the row is inserted: true when one row was.
bool InsertLogRecord(DbConnection &connection, int logType, qint64 cardId, qint64 personId,
                     RecordSet *logSet, const QString &date, const QString &user,
                     const QString &data, int status);

// Empties the log and writes it anew from the cards' dates: created from
// SKAPAT, changed from SENAST, printed from UTSKRIVET (each when not NULL),
// in date order and then by type, with the card's SIGNATUR as user; the
// latest row of each card then gets the card's status. Errors reach the
// caller.
void RebuildCardLog(DbConnection &connection);
