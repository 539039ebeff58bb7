// Removing cards: a removed card keeps its row, permit number and dates; its
// status is negated, the holder's personal data is emptied and the card log
// records the removal. A holder with no live card left loses his pictures
// and person note.
#pragma once

#include <QString>

class DbConnection;
class RecordSet;

// Removes the live card CardId when it meets Condition (program-built SQL
// text, empty for none). The card's log row, edit, anonymising and note, and
// the holder's step after it, run in one write transaction: any failure (a
// row another workstation changed included) rolls it all back and is told
// by its kind with "Inget togs bort.". True when the card was removed;
// false when it failed or no live card meets the condition (not told).
bool DeleteCard(DbConnection &connection, qint64 cardId, const QString &condition);

// Removes every live card of the holder that meets Condition, each card in a
// transaction of its own as DeleteCard, and shows how many live cards are
// left when any is. A card that fails stays as it was while the others are
// removed; the first failure is told by its kind, followed by "Inget togs
// bort." when no card was removed, else by how many live cards are left.
void DeletePersonCards(DbConnection &connection, qint64 personId, const QString &condition);

// Empties the personal columns of the set's current row (in edit state):
// each of ENAMN, FNAMN, COADRESS, UTADRESS, POSTNRORT, TELEFON, Epost and
// EXTRA1-3 that the set has becomes the empty text, PERSONNR the two-digit
// birth year.
void AnonymizeCardRecord(RecordSet &cards);

// The negated status of a removed card: 0 becomes -10.
int RemovedStatus(int status);
