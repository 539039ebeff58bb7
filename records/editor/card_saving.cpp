#include "records/editor/card_saving.h"
#include "records/editor/save_retries.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
#include <functional>
#include <memory>

#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "database/card_data/card_log.h"
#include "database/card_data/card_numbers.h"
#include "database/card_data/notes.h"
#include "database/card_data/person_images.h"
#include "database/current_login.h"
#include "database/dataset_utils.h"
#include "database/field_kind.h"
#include "database/db_connection.h"
#include "database/db_failure.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"

QString CardEntry::value(const QString &column) const {
  for (const auto &pair : columns)
    if (pair.first.compare(column, Qt::CaseInsensitive) == 0) return pair.second;
  return QString();
}

void CardEntry::set(const QString &column, const QString &text) {
  for (auto &pair : columns)
    if (pair.first.compare(column, Qt::CaseInsensitive) == 0) {
      pair.second = text;
      return;
    }
  columns.append({column, text});
}

namespace {

void SetText(RecordSet &cards, const QString &column, const QString &text) {
  RecordField *field = cards.FindField(column);
  if (!field) return;
  if (text.isEmpty() && !IsTextKind(field->Kind()))
    field->Clear();
  else
    field->SetValue(text);
}

QString TodayIso() { return DateToIsoStr(Today()); }

// The second paragraph of every failed save's message.
QString NothingSaved() { return QStringLiteral("Inget sparades."); }

void CancelPending(RecordSet &cards) {
  if (cards.State() == DataSetState::Edit || cards.State() == DataSetState::Insert) {
    try {
      cards.Cancel();
    } catch (const AppError &) {
    }
  }
}

// A step that answered false: its own words, or the engine's failure when
// the connection has one (a full disk, a lost server) so that the kind is
// told.
void Require(bool done, DbConnection &connection, const QString &what) {
  if (done) return;
  for (const DbErrorEntry &entry : connection.errors())
    if (entry.engine) throw DbError(what, connection.errors(), QString());
  throw DbError(what);
}

void Conflict() { throw DbError(RecordConflictText()); }

// The new row's fixed values and its post with the numbers; the log entry.
void PostNewRow(RecordSet &cards, const CardEntry &entry, const PermitCounterRule &rule,
                bool newHolder, bool drawAllowed) {
  ApplyCardEntry(cards, entry);
  cards.FieldByName(QStringLiteral("PFILTER"))->SetValue(1);
  cards.FieldByName(QStringLiteral("SIGNATUR"))->SetValue(CurrentLogin());
  cards.FieldByName(QStringLiteral("SKAPAT"))->SetValue(TodayIso());
  cards.FieldByName(QStringLiteral("SENAST"))->SetValue(TodayIso());
  cards.FieldByName(QStringLiteral("LAYOUT"))->SetValue(-1);
  TruncateTextFieldsToSize(cards);
  IncrementDiaryCounter();
  const int status = entry.value(QStringLiteral("Status")).toInt();
  NewCardNumbers numbers;
  numbers.newHolder = newHolder;
  numbers.drawPermitNumber = drawAllowed && rule.DrawsFor(status);
  PostNewCard(cards, numbers);
  Require(WriteCardLog(kLogCreated, cards), *cards.Connection(), QStringLiteral("Kortloggen kunde inte skrivas."));
}

// The pictures when replaced in the editor; a holder whose pictures another
// workstation replaced since the editor opened keeps them. A picture the
// register refuses fails the save (by the engine's kind when it has one).
void StoreImages(DbConnection &connection, qint64 personId, const CardEntry &entry, const CardOpening *opening) {
  if (!entry.imagesChanged || (entry.photo.isNull() && entry.signature.isNull())) return;
  if (opening && PersonImagesStamp(connection, personId) != opening->pictures) Conflict();
  Require(SavePersonImages(connection, personId, entry.photo, entry.signature), connection,
          QStringLiteral("Bilderna kunde inte sparas."));
}

void StoreNoteIfAny(DbConnection &connection, int type, qint64 id, const QString &text) {
  if (text.trimmed().isEmpty()) return;
  Require(WriteNote(connection, type, id, text), connection, QStringLiteral("Anteckningen kunde inte sparas."));
}

// A note the editor showed as Loaded and the user left as Typed: written
// (an empty text removes it) only when the user changed it, and only while
// the register still holds what the editor showed.
void StoreChangedNote(DbConnection &connection, int type, qint64 id, const QString &loaded, const QString &typed) {
  if (typed == loaded) return;
  const QString stored = ReadStoredNote(connection, type, id);
  // Another workstation stored what this user typed: nothing to write.
  if (stored == typed) return;
  if (stored != loaded) Conflict();
  Require(WriteStoredNote(connection, type, id, typed), connection, QStringLiteral("Anteckningen kunde inte sparas."));
}

// How often a save that another workstation's work got in the way of is
// tried again before the user is told.
const int kBusyRetries = 3;

QAtomicInt retriesSoFar;

// Whether a row of the set was posted (inserted or changed in memory).
class PostWatch : public RecordSetListener {
 public:
  explicit PostWatch(RecordSet &cards) : cards_(cards) { cards_.AddListener(this); }
  ~PostWatch() override { cards_.RemoveListener(this); }
  PostWatch(const PostWatch &) = delete;
  PostWatch &operator=(const PostWatch &) = delete;
  void recordSetAboutToChange(const RecordSetEvent &) override {}
  void recordSetChanged(const RecordSetEvent &event) override {
    if (event.change == RecordSetChange::RowInserted || event.change == RecordSetChange::RowChanged) posted = true;
  }
  bool posted = false;

 private:
  RecordSet &cards_;
};

// After a rollback: the set as the register holds it, on the card it stood
// on. A row posted in the rolled-back transaction is gone from the list, so
// it can be neither shown nor printed. A set that cannot be read again (the
// server is gone) stays closed.
void ReadAgain(RecordSet &cards, const QVariant &cardId) {
  try {
    cards.Close();
    cards.Open();
    if (!cardId.isNull()) cards.LocateRow(QStringLiteral("ID_KORT"), cardId);
  } catch (const AppError &) {
  }
}

QVariant CurrentCardId(const RecordSet &cards) {
  if (cards.IsEmpty() || cards.State() == DataSetState::Inactive) return QVariant();
  const RecordField *field = cards.FindField(QStringLiteral("ID_KORT"));
  return field && !field->IsNull() ? field->Value() : QVariant();
}

qint64 CurrentId(const RecordSet &cards, const char *column) {
  if (cards.IsEmpty() || cards.State() == DataSetState::Inactive) return 0;
  const RecordField *field = cards.FindField(QString::fromLatin1(column));
  return field && !field->IsNull() ? field->AsInteger() : 0;
}

// What a save notes before its COMMIT, to find out later what became of
// it when the answer is lost: the id of the log row the transaction wrote
// last (every save writes one), on PostgreSQL the session's last value of
// the log's counter, which the server never hands out again, even when the
// transaction rolls back; and the server session that sends the COMMIT.
// All 0 where a commit's answer cannot be lost (an SQLite file).
struct CommitMarks {
  qint64 logId = 0;
  qint64 pid = 0;
  qint64 since = 0;
};

// The moment a server session began, in whole microseconds: the same text
// in every statement that names a session by its process id and start.
const char *const kSessionSince = "CAST(extract(epoch FROM backend_start) * 1000000 AS bigint)";

CommitMarks MarksBeforeCommit(DbConnection &connection) {
  CommitMarks marks;
  if (connection.backend() != DbBackend::PostgreSQL) return marks;
  const DbRows rows = connection.select(
      QStringLiteral("SELECT currval(pg_get_serial_sequence('log', 'logid')), pg_backend_pid(), (SELECT %1 FROM "
                     "pg_stat_activity WHERE pid = pg_backend_pid())")
          .arg(QLatin1String(kSessionSince)));
  if (rows.rows.isEmpty()) return marks;
  marks.logId = rows.rows.first().value(0).toLongLong();
  marks.pid = rows.rows.first().value(1).toLongLong();
  marks.since = rows.rows.first().value(2).toLongLong();
  return marks;
}

int lostCommitWaitMs = kLostCommitWaitMs;

// How the wait for the end of the session that had a lost COMMIT ended.
enum class SessionEnd { Ended, StillListed, Cancelled };

// The session that had a COMMIT whose answer was lost, ended: the server
// is asked to end it (a login may end its own sessions) and no longer
// lists it. Until then its transaction may still be committing, and a log
// row not found proves nothing. After a second the wait is shown with
// "Avbryt". Throws DbError when the server cannot be asked.
SessionEnd EndCommittingSession(DbConnection &connection, const SaveTrail &trail) {
  if (trail.committingPid <= 0) return SessionEnd::StillListed;
  const QString thatSession =
      QStringLiteral(" FROM pg_stat_activity WHERE pid = ? AND %1 = ?").arg(QLatin1String(kSessionSince));
  const QVariantList ids{trail.committingPid, trail.committingSince};
  connection.select(QStringLiteral("SELECT pg_terminate_backend(pid)") + thatSession, ids);
  QElapsedTimer waited;
  waited.start();
  bool shown = false;
  struct Window {
    bool &shown;
    ~Window() {
      if (shown) Progress().EndSteps();
    }
  } window{shown};
  const int pauseMs = 100;
  while (connection.selectValue(QStringLiteral("SELECT COUNT(*)") + thatSession, ids).toInt() > 0) {
    if (waited.elapsed() >= lostCommitWaitMs) return SessionEnd::StillListed;
    if (!shown && waited.elapsed() >= 1000) {
      Progress().BeginCancellableSteps(QStringLiteral("Väntar på databasservern..."), lostCommitWaitMs / pauseMs,
                                       QStringLiteral("Avbryt"));
      shown = true;
    }
    if (shown) Progress().Step(QString());
    if (Progress().CancelRequested()) return SessionEnd::Cancelled;
    QThread::msleep(pauseMs);
  }
  return SessionEnd::Ended;
}

void ForgetLostCommit(SaveTrail &trail) {
  trail.unresolvedLogId = 0;
  trail.committingPid = 0;
  trail.committingSince = 0;
  trail.commitCancelled = false;
}

bool LogRowStored(DbConnection &connection, qint64 logId) {
  return connection.selectValue(QStringLiteral("SELECT COUNT(*) FROM Log WHERE LogID = ?"), {logId}).toInt() > 0;
}

// Whether the try whose COMMIT lost its answer is in the register, looked
// for once the session that had the COMMIT has ended. Throws DbError, in
// words that say why, when that cannot be known.
bool LostCommitStored(DbConnection &connection, const SaveTrail &trail) {
  switch (EndCommittingSession(connection, trail)) {
    case SessionEnd::Ended:
      break;
    case SessionEnd::StillListed:
      throw DbError(QStringLiteral("Databasservern svarar, men den har inte avslutat sessionen som fick kortet."),
                    DbFailure::Own);
    case SessionEnd::Cancelled:
      throw DbError(QStringLiteral("Väntan på att databasservern ska avsluta sessionen som fick kortet avbröts."),
                    DbFailure::Own);
  }
  return LogRowStored(connection, trail.unresolvedLogId);
}

// How often a try whose commit lost its answer is looked for (and, when
// it is not there, made again) before the user is told.
const int kLostCommitTries = 3;

// Why (a paragraph of its own), then that it is not known whether the card
// was saved and how to find out; Cancelled: the wait for the COMMIT was
// cancelled, rather than the connection broken.
QString UnknownOutcomeText(const QString &why, bool cancelled) {
  return why + QStringLiteral("\r\n\r\n") + QStringLiteral("Det går inte att veta om kortet sparades: ") +
         (cancelled ? QStringLiteral("servern hade fått kortet men hade inte svarat när väntan avbröts.")
                    : QStringLiteral("förbindelsen bröts när databasservern hade fått kortet, innan den svarade.")) +
         QStringLiteral(" Tryck på OK igen när servern svarar: programmet ser då efter i registret och sparar "
                        "kortet bara om det inte redan finns där. Du kan också söka efter kortet i kortlistan.");
}

// A try whose commit lost its answer is in the register after all: the
// card set shows it, and the user is told.
bool FoundSaved(RecordSet &cards, SaveTrail &trail) {
  const bool cancelled = trail.commitCancelled;
  ForgetLostCommit(trail);
  trail.result = SaveTrail::Result::Saved;
  ReadAgain(cards, trail.cardId > 0 ? QVariant(trail.cardId) : QVariant());
  MsgInfo(cancelled ? QStringLiteral("Väntan på databasservern avbröts, men servern hade redan fått kortet och det "
                                     "finns i registret: kortet sparades.")
                    : QStringLiteral("Förbindelsen med databasservern bröts medan kortet sparades, men kortet finns i "
                                     "registret: det sparades."));
  return true;
}

// "Avbryt" during a COMMIT that the server did not give up within the
// cancel's grace: the COMMIT may have gone through. Nothing is tried again.
// The session that had it is ended as for a lost answer, and the user is
// told what the register holds: the card, or nothing (Cancel's words with
// "Inget sparades."). A server that answered not even the request to
// cancel is not asked now, which would hold the user as long again: the
// outcome is told as unknown, and the next OK looks first.
bool AfterCancelledCommit(RecordSet &cards, SaveTrail &state, const AppError &cancel, bool serverSilent,
                          const QVariant &cardId) {
  DbConnection &connection = *cards.Connection();
  QString why = QStringLiteral("Väntan på databasservern avbröts medan kortet sparades, och servern svarar inte.");
  if (!serverSilent) {
    try {
      Reconnect(connection);
      if (LostCommitStored(connection, state)) return FoundSaved(cards, state);
      ForgetLostCommit(state);
      if (!cards.Active()) ReadAgain(cards, cardId);
      state.result = SaveTrail::Result::NotSaved;
      ShowDbFailure(QStringLiteral("Kortet sparades inte"), cancel, NothingSaved());
      return false;
    } catch (const AppError &look) {
      CloseIfLost(connection);
      LogDbError(QStringLiteral("Kortets avbrutna COMMIT kunde inte eftersökas"), look);
      why = DbErrorText(look);
    }
  }
  state.result = SaveTrail::Result::Unknown;
  MsgBoxEx(UnknownOutcomeText(why, true), QString(), MB_ICONWARNING | MB_OK, 0);
  return false;
}

// Runs the steps in one write transaction of the card set's connection. A
// deadlock, serialization failure or busy register rolls back and runs the
// whole transaction again (up to three more times, after a short random
// pause), unless it has already waited for another connection's lock for
// half as long as a statement may (a busy wait ran out, rather than a
// deadlock found at once): the user is told after that one wait, not after
// four of them. Any other database error, or the last of those, rolls back,
// cancels the set's pending row, reads the set again when a row was posted,
// tells the failure and answers false.
bool SaveInOneTransaction(RecordSet &cards, const std::function<void(DbConnection &)> &steps,
                          SaveTrail *trail) {
  SaveTrail own;
  SaveTrail &state = trail ? *trail : own;
  DbConnection &connection = *cards.Connection();
  // Inside a caller's transaction a new try would repeat only part of it.
  const bool mayRetry = !connection.inTransaction();
  const QVariant cardId = CurrentCardId(cards);
  QElapsedTimer saving;
  saving.start();
  int lostCommits = 0;
  for (int attempt = 0;; ++attempt) {
    PostWatch watch(cards);
    CommitMarks marks;
    try {
      // A connection lost in an earlier try (its server restarted) is
      // opened again, and a set it left closed is read again: OK once the
      // server answers saves what the editor still holds.
      Reconnect(connection);
      if (!cards.Active()) cards.Open();
      // An earlier try whose commit lost its answer: in the register or
      // not, once its session has ended, before anything is saved again.
      if (state.unresolvedLogId > 0) {
        if (LostCommitStored(connection, state)) return FoundSaved(cards, state);
        ForgetLostCommit(state);
      }
      WriteTransaction transaction(connection);
      steps(connection);
      marks = MarksBeforeCommit(connection);
      state.cardId = CurrentId(cards, "ID_KORT");
      state.personId = CurrentId(cards, "ID_PERSON");
      transaction.commit();
      state.result = SaveTrail::Result::Saved;
      return true;
    } catch (const AppError &error) {
      const bool answerLost = connection.commitAnswerLost();
      // The user's "Avbryt" during the COMMIT, which the server did not
      // give up in time: nothing is tried again.
      const bool commitCancelled = answerLost && connection.commitCancelled();
      const bool serverSilent = commitCancelled && connection.commitServerSilent();
      CancelPending(cards);
      CloseIfLost(connection);
      if (watch.posted) ReadAgain(cards, cardId);
      if (answerLost && marks.logId > 0) {
        LogDbError(commitCancelled ? QStringLiteral("Kortets COMMIT avbröts utan att servern gav upp det")
                                   : QStringLiteral("Kortets COMMIT fick inget svar"),
                   error);
        state.unresolvedLogId = marks.logId;
        state.committingPid = marks.pid;
        state.committingSince = marks.since;
        state.commitCancelled = commitCancelled;
        if (commitCancelled) return AfterCancelledCommit(cards, state, error, serverSilent, cardId);
        if (++lostCommits < kLostCommitTries) continue;
      }
      if (state.unresolvedLogId > 0 || (answerLost && marks.logId == 0)) {
        // Neither found nor known to be missing: only a look at the
        // register can tell, once the server answers.
        state.result = SaveTrail::Result::Unknown;
        LogDbError(QStringLiteral("Kortet kanske sparades"), error);
        const bool cancelled = state.commitCancelled || commitCancelled;
        MsgBoxEx(UnknownOutcomeText(commitCancelled ? QStringLiteral("Väntan på databasservern avbröts medan kortet "
                                                                     "sparades.")
                                                    : DbErrorText(error),
                                    cancelled),
                 QString(), MB_ICONWARNING | MB_OK, 0);
        return false;
      }
      if (IsBusyDbError(connection, error) && mayRetry && attempt < kBusyRetries &&
          saving.elapsed() < DbConnection::kBusyWaitMs / 2) {
        retriesSoFar.fetchAndAddRelaxed(1);
        QThread::msleep(50 + QRandomGenerator::global()->bounded(200));
        continue;
      }
      state.result = SaveTrail::Result::NotSaved;
      ShowDbFailure(QStringLiteral("Kortet sparades inte"), error, NothingSaved());
      return false;
    }
  }
}

// A new card's own note and block reason, when not empty.
void StoreNewCardNotes(DbConnection &connection, qint64 cardId, const CardEntry &entry) {
  StoreNoteIfAny(connection, kCardNote, cardId, entry.cardNote);
  StoreNoteIfAny(connection, kBlockReasonNote, cardId, entry.blockReason);
}

// The text of a column when the editor opened.
QString OpenedText(const CardOpening &opening, const QString &column) {
  return opening.values.value(column.toUpper());
}

// The entry without the columns the user left as the editor showed them:
// those are not written, so that another workstation's change of them
// since stays. A column the user changed must still hold, in the register
// (Stored: the card's row as it stands), what the editor showed; otherwise
// the save is a conflict, unless it holds what the user typed (nothing to
// write then).
CardEntry ChangedColumns(const RecordSet &stored, const CardEntry &entry, const CardOpening &opening) {
  CardEntry changed = entry;
  changed.columns.clear();
  for (const auto &pair : entry.columns) {
    const QString shown = OpenedText(opening, pair.first);
    if (pair.second == shown) continue;
    if (const RecordField *field = stored.FindField(pair.first)) {
      if (field->AsString() == pair.second) continue;
      if (field->AsString() != shown) Conflict();
    }
    changed.columns.append(pair);
  }
  return changed;
}

// The card's row as the register holds it now (read under the save's lock).
std::unique_ptr<RecordSet> StoredCard(DbConnection &connection, const QVariant &cardId) {
  auto stored = std::make_unique<RecordSet>(&connection);
  stored->SetSql(QStringLiteral("select * from QzData where ID_KORT = ?"), {cardId});
  stored->Open();
  if (stored->IsEmpty()) Conflict();
  return stored;
}

// Writes the set's current row by its key alone while it lives (the save
// has checked the columns it changes itself, under its lock).
class KeyOnlyUpdates {
 public:
  explicit KeyOnlyUpdates(RecordSet &cards) : cards_(cards) { cards_.SetUpdateCriteria(UpdateCriteria::KeyOnly); }
  ~KeyOnlyUpdates() { cards_.SetUpdateCriteria(UpdateCriteria::KeyAndOriginalValues); }
  KeyOnlyUpdates(const KeyOnlyUpdates &) = delete;
  KeyOnlyUpdates &operator=(const KeyOnlyUpdates &) = delete;

 private:
  RecordSet &cards_;
};

}  // namespace

int CardSaveRetries() { return retriesSoFar.loadRelaxed(); }

void SetLostCommitWaitLimit(int limitMs) { lostCommitWaitMs = limitMs; }

void ApplyCardEntry(RecordSet &cards, const CardEntry &entry) {
  for (const auto &pair : entry.columns) SetText(cards, pair.first, pair.second);
  if (RecordField *layout = cards.FindField(QStringLiteral("Layout")); layout && layout->IsNull())
    layout->SetValue(-1);
  if (RecordField *passage = cards.FindField(QStringLiteral("Passage")); passage && passage->IsNull())
    passage->SetValue(0);
}

CardOpening ReadCardOpening(RecordSet &cards, bool card) {
  CardOpening opening;
  DbConnection &connection = *cards.Connection();
  const RecordField *person = cards.FindField(QStringLiteral("ID_PERSON"));
  const qint64 personId = person && !person->IsNull() ? person->AsInteger() : 0;
  if (person && !person->IsNull()) opening.personId = person->Value();
  opening.personNote = ReadPersonNote(connection, personId);
  opening.pictures = PersonImagesStamp(connection, personId);
  if (!card) return opening;
  const RecordField *status = cards.FindField(QStringLiteral("STATUS"));
  opening.status = status && !status->IsNull() ? int(status->AsInteger()) : 0;
  opening.permitNumber = cards.FieldByName(QStringLiteral("TILLSTNR"))->AsString();
  for (int i = 0; i < cards.FieldCount(); ++i)
    opening.values.insert(cards.Field(i)->FieldName().toUpper(), cards.Field(i)->AsString());
  opening.cardId = cards.FieldByName(QStringLiteral("ID_KORT"))->Value();
  const qint64 cardId = opening.cardId.toLongLong();
  opening.cardNote = ReadCardNote(connection, cardId);
  opening.blockReason = ReadStoredNote(connection, kBlockReasonNote, cardId);
  return opening;
}

bool SaveNewPersonCard(RecordSet &cards, const CardEntry &entry, const PermitCounterRule &rule, SaveTrail *trail) {
  return SaveInOneTransaction(cards, [&](DbConnection &connection) {
    cards.Append();
    PostNewRow(cards, entry, rule, true, true);
    const qint64 personId = cards.FieldByName(QStringLiteral("ID_PERSON"))->AsInteger();
    StoreImages(connection, personId, entry, nullptr);
    StoreNoteIfAny(connection, kPersonNote, personId, entry.personNote);
    StoreNewCardNotes(connection, cards.FieldByName(QStringLiteral("ID_KORT"))->AsInteger(), entry);
  }, trail);
}

bool SaveNewCard(RecordSet &cards, const CardEntry &entry, const PermitCounterRule &rule,
                 bool takenInEditor, const CardOpening &opening, SaveTrail *trail) {
  return SaveInOneTransaction(cards, [&](DbConnection &connection) {
    // The holder the editor opened on, whatever row the list stands on now
    // (a failed try reads the list again).
    const QVariant personId =
        opening.personId.isValid() ? opening.personId : cards.FieldByName(QStringLiteral("ID_PERSON"))->Value();
    // The card table's lock comes first, before any update: two such saves
    // then wait for each other instead of deadlocking.
    LockCardTable(connection);
    // Every card of the holder loses its mark in the same transaction, under
    // the same lock, as the new card gets it: one current card per holder,
    // also when another workstation added a card meanwhile, and a failed
    // insert never leaves him without one. The set's copy of the old row is
    // left as it was: the caller reads the list again after a save.
    connection.execute(QStringLiteral("UPDATE QzData SET PFILTER = 0 WHERE ID_PERSON = ?"), {personId});

    cards.Append();
    cards.FieldByName(QStringLiteral("ID_PERSON"))->SetValue(personId);
    PostNewRow(cards, entry, rule, false, !takenInEditor);
    const qint64 holder = personId.toLongLong();
    StoreImages(connection, holder, entry, &opening);
    StoreChangedNote(connection, kPersonNote, holder, opening.personNote, entry.personNote);
    StoreNewCardNotes(connection, cards.FieldByName(QStringLiteral("ID_KORT"))->AsInteger(), entry);
  }, trail);
}

bool SaveEditedCard(RecordSet &cards, const CardEntry &entry, const CardOpening &opening,
                    const PermitCounterRule &rule, SaveTrail *trail) {
  return SaveInOneTransaction(cards, [&](DbConnection &connection) {
    // It may draw a number: the card table's lock first, as every save.
    LockCardTable(connection);
    // The card the editor opened on: a failed try read the list again, and
    // a card another workstation took out of it is a conflict, never another
    // card's row.
    if (opening.cardId.isValid() && CurrentCardId(cards) != opening.cardId &&
        !cards.LocateRow(QStringLiteral("ID_KORT"), opening.cardId))
      Conflict();
    // The list's row is as the list read it; the register may hold newer
    // values by now. The change is made on the card's row as the register
    // holds it (read under the lock), so that what the user left stays as
    // another workstation saved it and the block-service mark and the log
    // follow the card as it is; then the list's row takes the saved values.
    const auto stored = StoredCard(connection, cards.FieldByName(QStringLiteral("ID_KORT"))->Value());
    const CardEntry changed = ChangedColumns(*stored, entry, opening);
    QHash<QString, QString> before;
    for (int i = 0; i < stored->FieldCount(); ++i)
      before.insert(stored->Field(i)->FieldName().toUpper(), stored->Field(i)->AsString());
    RecordSet &card = *stored;
    card.Edit();
    ApplyCardEntry(card, changed);
    card.FieldByName(QStringLiteral("SIGNATUR"))->SetValue(CurrentLogin());
    card.FieldByName(QStringLiteral("SENAST"))->SetValue(TodayIso());
    RecordField *permit = card.FieldByName(QStringLiteral("TILLSTNR"));
    const int status = card.FieldByName(QStringLiteral("STATUS"))->AsInteger();
    if (rule.counterOn && opening.permitNumber.isEmpty() && opening.status == 5 && status == 2 &&
        !permit->AsString().isEmpty())
      permit->SetValue(NextPermitNumber(connection, true));
    TruncateTextFieldsToSize(card);
    RecordField *mark = card.FindField(QStringLiteral("DizozOvorEzuz"));
    RecordField *validUntil = card.FieldByName(QStringLiteral("GiltigtTom"));
    RecordField *statusField = card.FieldByName(QStringLiteral("Status"));
    if (mark && (validUntil->AsString() != before.value(validUntil->FieldName().toUpper()) ||
                 statusField->AsString() != before.value(statusField->FieldName().toUpper()))) {
      const qint64 old = mark->IsNull() ? 0 : mark->AsInteger();
      mark->SetValue(old == 1 || old == 10 ? 10 : 0);
    }
    card.Post();
    // The list's row as saved: by its key, the register holds it already.
    cards.Edit();
    for (int i = 0; i < card.FieldCount(); ++i)
      if (RecordField *field = cards.FindField(card.Field(i)->FieldName()); field && field->CanModify())
        field->SetValue(card.Field(i)->Value());
    {
      const KeyOnlyUpdates byKey(cards);
      cards.Post();
    }
    Require(WriteCardLog(kLogChanged, cards), connection, QStringLiteral("Kortloggen kunde inte skrivas."));
    const qint64 personId = cards.FieldByName(QStringLiteral("ID_PERSON"))->AsInteger();
    const qint64 cardId = cards.FieldByName(QStringLiteral("ID_KORT"))->AsInteger();
    StoreImages(connection, personId, entry, &opening);
    StoreChangedNote(connection, kPersonNote, personId, opening.personNote, entry.personNote);
    StoreChangedNote(connection, kCardNote, cardId, opening.cardNote, entry.cardNote);
    StoreChangedNote(connection, kBlockReasonNote, cardId, opening.blockReason, entry.blockReason);
  }, trail);
}
