// What the card editor's flows write when the user confirms: the card row,
// its log entry, the holder's pictures, the notes and the block reason, all
// in one write transaction of the card set's connection. A save writes only
// what the user changed since the editor opened, and refuses (the conflict
// message of a changed row) to overwrite a card value, note or picture that
// another workstation changed meanwhile. On any database error the
// transaction is rolled back, the card set is read again from the register
// (a row posted before a failed commit must not stay in the list, where it
// could be printed), the failure is told in Swedish by its kind with "Inget
// sparades.", and the result is false: nothing is half-written and no caller
// acts on a row that was not saved. A picture, note or log row the register
// refuses fails the whole save the same way.
//
// On a server register the connection may break after the server got the
// COMMIT and before its answer came: the save may or may not be in the
// register, and the server may still be committing it. The save then
// connects again, ends the server session that had the COMMIT and waits
// until the server no longer lists it (its transaction has ended either
// way); only then does it look for the card log row the transaction wrote:
// found, the card is saved (and the user is told so); not found, the save
// is made again. When the server cannot be reached to look, or still lists
// that session after the wait's limit, or the user cancels the wait, the
// message says that it is not known whether the card was saved; the
// SaveTrail keeps the try, and the next OK ends that session, waits and
// looks first, so that a card is never stored twice.
//
// "Avbryt" during the COMMIT means that nothing more is tried. Where the
// server did not give the COMMIT up (the connection was shut down after the
// cancel's grace), the save may be in the register: the session that had
// the COMMIT is ended and looked after as above, once, and the message
// names the cancel and says what the register holds ("kortet sparades", or
// "Inget sparades." with the editor open), or that it is not known; a
// server that answered not even the request to cancel is not asked again
// then, and the next OK looks first.
#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class RecordSet;

// The editor's values as they are saved.
struct CardEntry {
  // Card columns and their texts, in the editor's order.
  QList<QPair<QString, QString>> columns;
  QString personNote;
  QString cardNote;
  QString blockReason;  // the note of type 3
  bool imagesChanged = false;
  QImage photo;
  QImage signature;

  // The text of a column ("" when the entry has none).
  QString value(const QString &column) const;
  void set(const QString &column, const QString &text);
};

// The permit-number counter settings a save needs.
struct PermitCounterRule {
  bool counterOn = true;
  bool numberAtApplication = false;
  // The counter draws a number for a new card of this status.
  bool DrawsFor(int status) const {
    return counterOn && (status == 2 || (status == 5 && numberAtApplication));
  }
};

// What became of a flow's saves, kept between its OKs.
struct SaveTrail {
  enum class Result { NotTried, Saved, NotSaved, Unknown };
  Result result = Result::NotTried;
  // The log row of a try whose commit lost its answer, not yet looked for
  // (0: none).
  qint64 unresolvedLogId = 0;
  // The server session that had that COMMIT: its process id and when it
  // began (microseconds since 1970), so that a later session that happens
  // to get the same id is never taken for it.
  qint64 committingPid = 0;
  qint64 committingSince = 0;
  // That COMMIT's wait was cancelled by the user.
  bool commitCancelled = false;
  // The card and holder of the save that is in the register.
  qint64 cardId = 0;
  qint64 personId = 0;
};

// How long a save waits for the server to end the session whose COMMIT
// lost its answer (30 s; the caseworker may cancel sooner). For the whole
// process; tests shorten it.
void SetLostCommitWaitLimit(int limitMs);
constexpr int kLostCommitWaitMs = 30000;

// Writes the entry's columns into the current record (in edit or insert
// state): an empty text is NULL in a number column; "Layout" gets -1 and
// "Passage" 0 when empty afterwards.
void ApplyCardEntry(RecordSet &cards, const CardEntry &entry);

// A new holder with his first card: a row appended to Cards with a new
// holder id, card id, PFILTER 1, the permit number drawn when the rule says
// so, the login as signature, today as created and changed, layout -1; the
// created entry of the log, the pictures when replaced, the notes and the
// block reason when not empty.
bool SaveNewPersonCard(RecordSet &cards, const CardEntry &entry, const PermitCounterRule &rule,
                       SaveTrail *trail = nullptr);

// What the editor saw when it opened: the card (for a change) and its
// holder's note and pictures (for a change and a new card). A save compares
// with it: what the entry holds unchanged is not written, and what the user
// changed is written only while the register still holds what the editor
// saw.
struct CardOpening {
  QVariant cardId;    // the card's ID_KORT (for a change)
  QVariant personId;  // its holder's ID_PERSON
  int status = 0;
  QString permitNumber;
  // The card row's texts (RecordField::AsString) by upper-case column name.
  QHash<QString, QString> values;
  QString personNote;
  QString cardNote;
  QString blockReason;
  QByteArray pictures;  // PersonImagesStamp
};
// The opening of Cards' current card and its holder (Card: the card's own
// values and notes too, for a change). Throws DbError.
CardOpening ReadCardOpening(RecordSet &cards, bool card);

// A new card for the holder of Cards' current card: that card's PFILTER is
// cleared in the same transaction; the new row as for a new person, for the
// same holder. A number the user took in the editor's question is saved as
// shown (takenInEditor). The person note is stored when the user changed it
// from the one the opening holds.
bool SaveNewCard(RecordSet &cards, const CardEntry &entry, const PermitCounterRule &rule,
                 bool takenInEditor, const CardOpening &opening = CardOpening(), SaveTrail *trail = nullptr);

// Changes the current card: the columns the user changed (a column that
// another workstation changed since the editor opened is a conflict,
// unless it already holds what the user typed; one the user left keeps
// whatever the register holds now), the login, today as changed; an application without number saved as "ready" with a number
// shown draws the counter's number; a changed valid-until or status turns
// the block-service mark 1 or 10 into 10 and anything else into 0; the
// changed entry of the log with the card's status as saved; the pictures
// when replaced; the notes and the block reason when changed (an emptied
// text removes the stored one). The card set's row holds what the register
// holds afterwards.
bool SaveEditedCard(RecordSet &cards, const CardEntry &entry, const CardOpening &opening,
                    const PermitCounterRule &rule, SaveTrail *trail = nullptr);
