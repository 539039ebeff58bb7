// Card ids, holder ids and permit numbers: the next id (the largest in use
// plus one), the permit-number counter (a counter file when one is set, else
// the system value "Nytt kort - Senaste Löpnummer" in the table "Settings"),
// free-number checks and suggestions, the permit barcode text, and the
// posting of a new card that draws its numbers inside one write transaction,
// so that two workstations never get the same ones.
//
// Permit numbers are texts of five decimal digits ("00042"); a longer result
// is cut to its first five characters, so 99999 is followed by 10000. A
// stored number that is no decimal number counts as 0 and is written to the
// program's log.
#pragma once

#include <QString>

#include "common/text/errors.h"
#include "database/db_error.h"

class DbConnection;
class RecordSet;

// A counter that could not be read for drawing or could not be stored: no
// number was handed out. A failure of the register keeps its kind, which a
// person is told (db_failure.h); any other failure is told with its reason.
class PermitCounterError : public DbError {
 public:
  explicit PermitCounterError(const QString &reason, DbFailure kind = DbFailure::Own);
};

// The counter file (native or "/" path), set at start-up; empty: the system
// value holds the counter.
void SetPermitCounterFile(const QString &fileName);
QString PermitCounterFile();

// The largest ID_KORT (ID_PERSON) of QzData plus one; 1 for an empty
// register; 0 when the query fails.
int GetMaxCardId(DbConnection &connection);
int GetMaxPersonId(DbConnection &connection);

// The number after the counter. With Store it also becomes the counter, read
// and written under the counter file's lock, or in one write transaction on
// the system value's row; a counter that cannot be stored throws
// PermitCounterError and hands out nothing.
QString NextPermitNumber(DbConnection &connection, bool store);
QString PeekNextPermitNumber(DbConnection &connection);
// The counter as the system value holds it, five digits (the counter file is
// not consulted).
QString ReadLastPermitNumber(DbConnection &connection);
// Makes Number the counter: into the counter file padded and cut to five
// characters, else into the system value as given. Throws PermitCounterError.
void StoreLastPermitNumber(DbConnection &connection, const QString &number);
// Makes Next the next number handed out: stores Next minus one, written with
// as many digits as Next has.
void SetLastPermitNumber(DbConnection &connection, const QString &next);

// TILLSTNR of the card with the largest ID_KORT, five digits; empty when it
// has none or the query fails.
QString LatestCardPermitNumber(DbConnection &connection);
// The largest TILLSTNR, five digits; 00000 for none.
QString MaxPermitNumber(DbConnection &connection);
// The number after the latest card's when free, else the one after the
// largest when free, else empty.
QString SuggestNextPermitNumber(DbConnection &connection);
// True when no card but CardId (-1: none) holds Number; an empty number is
// free; a failing query counts as not free.
bool PermitNumberIsFree(DbConnection &connection, const QString &number, qint64 cardId);

// Municipality code, "-", permit number, "-", two-digit birth year, "M" for a
// man, for a woman "F" on layout 1 and "K" on others, then "-P" for passage
// 1 and "-F" for passage 2.
QString FormatPermitBarcodeText(const QString &personnr, bool isMan, int layout, int passage,
                                const QString &permitNumber);
// The same from tillstnr, passage, layout, kon ("1": a man) and personnr of
// the current row.
QString GetPermitBarcodeText(const RecordSet &cards);

// No diary counter is kept: the proposed diary number is empty and nothing
// is counted.
QString GetDiaryNumber();
void IncrementDiaryCounter();

// Takes the card table's write lock for the open write transaction of the
// connection (PostgreSQL: LOCK TABLE QzData IN SHARE ROW EXCLUSIVE MODE;
// SQLite's write transaction holds it already). A save that changes QzData
// and draws a number takes it before anything else, so every such save locks
// QzData before Settings, in one order.
void LockCardTable(DbConnection &connection);

// What PostNewCard draws for the new card.
struct NewCardNumbers {
  bool newHolder = false;         // ID_PERSON := the largest + 1
  bool drawPermitNumber = false;  // TILLSTNR := NextPermitNumber, stored
};

// Posts the new card row of Cards (in insert state) in one write transaction
// of its connection: ID_PERSON when a new holder is asked for, ID_KORT when
// it is NULL, TILLSTNR drawn from the counter when asked for; then the insert
// and the counter. On any failure nothing is stored, the fields keep the
// values they had, and the error reaches the caller.
void PostNewCard(RecordSet &cards, NewCardNumbers numbers);
