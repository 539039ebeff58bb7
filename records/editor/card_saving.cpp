#include "records/editor/card_saving.h"
#include "records/editor/save_retries.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QThread>
#include <functional>

#include "common/messages/message_boxes.h"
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

const QString kRegisterBusyText =
    QStringLiteral("Registret är upptaget av en annan arbetsstation. Försök igen om en stund.");

// The error as the program shows database errors: its lines and, when there
// is one, its statement.
void ShowSaveError(const AppError &error) {
  if (const auto *db = dynamic_cast<const DbError *>(&error)) {
    const bool withSql = !db->sql().isEmpty();
    QString text = DbErrorListText(db->entries(), db->sql(), withSql);
    if (db->entries().isEmpty()) {
      text = db->message();
      if (withSql) text += QStringLiteral("\r\n\r\nSQL: ") + db->sql();
    }
    ShowTextBox(text);
    return;
  }
  ShowTextBox(error.message());
}

// The engine's own words on a failure, for the details under a message.
QString ServerText(const DbConnection &connection, const AppError &error) {
  const auto *db = dynamic_cast<const DbError *>(&error);
  const QList<DbErrorEntry> &entries = db && !db->entries().isEmpty() ? db->entries() : connection.errors();
  return entries.isEmpty() ? error.message() : DbErrorListText(entries, QString(), false);
}

void CancelPending(RecordSet &cards) {
  if (cards.State() == DataSetState::Edit || cards.State() == DataSetState::Insert) {
    try {
      cards.Cancel();
    } catch (const AppError &) {
    }
  }
}

void Require(bool done, const QString &what) {
  if (!done) throw DbError(what);
}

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
  Require(WriteCardLog(kLogCreated, cards), QStringLiteral("Kortloggen kunde inte skrivas."));
}

void StoreImages(DbConnection &connection, qint64 personId, const CardEntry &entry) {
  if (entry.imagesChanged) SavePersonImages(connection, personId, entry.photo, entry.signature);
}

void StoreNoteIfAny(DbConnection &connection, int type, qint64 id, const QString &text) {
  if (text.trimmed().isEmpty()) return;
  Require(WriteNote(connection, type, id, text), QStringLiteral("Anteckningen kunde inte sparas."));
}

// How often a save that another workstation's work got in the way of is
// tried again before the user is told.
const int kBusyRetries = 3;

QAtomicInt retriesSoFar;

// Runs the steps in one write transaction of the card set's connection. A
// deadlock, serialization failure or busy register rolls back and runs the
// whole transaction again (up to three more times, after a short random
// pause); any other database error, or the last of those, rolls back,
// cancels the set's pending row, shows the error and answers false.
bool SaveInOneTransaction(RecordSet &cards, const std::function<void(DbConnection &)> &steps) {
  DbConnection &connection = *cards.Connection();
  // Inside a caller's transaction a new try would repeat only part of it.
  const bool mayRetry = !connection.inTransaction();
  for (int attempt = 0;; ++attempt) {
    try {
      WriteTransaction transaction(connection);
      steps(connection);
      transaction.commit();
      return true;
    } catch (const AppError &error) {
      CancelPending(cards);
      const bool busy = IsBusyDbError(connection, error);
      if (busy && mayRetry && attempt < kBusyRetries) {
        retriesSoFar.fetchAndAddRelaxed(1);
        QThread::msleep(50 + QRandomGenerator::global()->bounded(200));
        continue;
      }
      if (busy)
        ShowTextBox(kRegisterBusyText + QStringLiteral("\r\n\r\n") + ServerText(connection, error));
      else
        ShowSaveError(error);
      return false;
    }
  }
}

// A new card's own note and block reason, when not empty.
void StoreNewCardNotes(DbConnection &connection, qint64 cardId, const CardEntry &entry) {
  StoreNoteIfAny(connection, kCardNote, cardId, entry.cardNote);
  StoreNoteIfAny(connection, kBlockReasonNote, cardId, entry.blockReason);
}

}  // namespace

int CardSaveRetries() { return retriesSoFar.loadRelaxed(); }

void ApplyCardEntry(RecordSet &cards, const CardEntry &entry) {
  for (const auto &pair : entry.columns) SetText(cards, pair.first, pair.second);
  if (RecordField *layout = cards.FindField(QStringLiteral("Layout")); layout && layout->IsNull())
    layout->SetValue(-1);
  if (RecordField *passage = cards.FindField(QStringLiteral("Passage")); passage && passage->IsNull())
    passage->SetValue(0);
}

bool SaveNewPersonCard(RecordSet &cards, const CardEntry &entry, const PermitCounterRule &rule) {
  return SaveInOneTransaction(cards, [&](DbConnection &connection) {
    cards.Append();
    PostNewRow(cards, entry, rule, true, true);
    const qint64 personId = cards.FieldByName(QStringLiteral("ID_PERSON"))->AsInteger();
    StoreImages(connection, personId, entry);
    StoreNoteIfAny(connection, kPersonNote, personId, entry.personNote);
    StoreNewCardNotes(connection, cards.FieldByName(QStringLiteral("ID_KORT"))->AsInteger(), entry);
  });
}

bool SaveNewCard(RecordSet &cards, const CardEntry &entry, const PermitCounterRule &rule,
                 bool takenInEditor) {
  return SaveInOneTransaction(cards, [&](DbConnection &connection) {
    const QVariant personId = cards.FieldByName(QStringLiteral("ID_PERSON"))->Value();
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
    StoreImages(connection, holder, entry);
    Require(WritePersonNote(connection, holder, entry.personNote),
            QStringLiteral("Anteckningen kunde inte sparas."));
    StoreNewCardNotes(connection, cards.FieldByName(QStringLiteral("ID_KORT"))->AsInteger(), entry);
  });
}

bool SaveEditedCard(RecordSet &cards, const CardEntry &entry, const CardOpening &opening,
                    const PermitCounterRule &rule) {
  // The row as it was opened, taken once: a try after a busy register must
  // compare with it, not with the values an earlier try posted.
  const QString before = RecordToTagString(&cards, true);
  return SaveInOneTransaction(cards, [&](DbConnection &connection) {
    // It may draw a number: the card table's lock first, as every save.
    LockCardTable(connection);
    cards.Edit();
    ApplyCardEntry(cards, entry);
    cards.FieldByName(QStringLiteral("SIGNATUR"))->SetValue(CurrentLogin());
    cards.FieldByName(QStringLiteral("SENAST"))->SetValue(TodayIso());
    RecordField *permit = cards.FieldByName(QStringLiteral("TILLSTNR"));
    const int status = cards.FieldByName(QStringLiteral("STATUS"))->AsInteger();
    if (rule.counterOn && opening.permitNumber.isEmpty() && opening.status == 5 && status == 2 &&
        !permit->AsString().isEmpty())
      permit->SetValue(NextPermitNumber(connection, true));
    TruncateTextFieldsToSize(cards);
    RecordField *mark = cards.FindField(QStringLiteral("DizozOvorEzuz"));
    RecordField *validUntil = cards.FieldByName(QStringLiteral("GiltigtTom"));
    RecordField *statusField = cards.FieldByName(QStringLiteral("Status"));
    const auto beforeOf = [&before](const RecordField *field) {
      const QString key = field->FieldName() + QLatin1Char('=');
      for (const QString &item : before.split(QLatin1Char('\t')))
        if (item.startsWith(key, Qt::CaseInsensitive)) return item.mid(key.size());
      return QString();
    };
    if (mark && (validUntil->AsString() != beforeOf(validUntil) ||
                 statusField->AsString() != beforeOf(statusField))) {
      const qint64 old = mark->IsNull() ? 0 : mark->AsInteger();
      mark->SetValue(old == 1 || old == 10 ? 10 : 0);
    }
    cards.Post();
    Require(WriteCardLog(kLogChanged, cards), QStringLiteral("Kortloggen kunde inte skrivas."));
    const qint64 personId = cards.FieldByName(QStringLiteral("ID_PERSON"))->AsInteger();
    const qint64 cardId = cards.FieldByName(QStringLiteral("ID_KORT"))->AsInteger();
    StoreImages(connection, personId, entry);
    Require(WritePersonNote(connection, personId, entry.personNote),
            QStringLiteral("Anteckningen kunde inte sparas."));
    Require(WriteCardNote(connection, cardId, entry.cardNote),
            QStringLiteral("Anteckningen kunde inte sparas."));
    WriteNote(connection, kBlockReasonNote, cardId, entry.blockReason);
  });
}
