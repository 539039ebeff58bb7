#include "database/card_data/card_removal.h"

#include <memory>

#include "common/messages/message_boxes.h"
#include "common/text/format_text.h"
#include "database/card_data/card_log.h"
#include "database/card_data/card_values.h"
#include "database/card_data/notes.h"
#include "database/card_data/person_images.h"
#include "database/db_connection.h"
#include "database/db_failure.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"

namespace {

const QString kRemoveContext = QStringLiteral("Kortet togs inte bort");
const QString kLeftText = QStringLiteral("Det finns fortfarande %d kort som inte kunde tas bort på denna person.");

// The second paragraph of a failed removal's message when nothing was
// removed.
QString NothingRemoved() { return QStringLiteral("Inget togs bort."); }

// A step that answered false: its own words, or the engine's failure when
// the connection has one (a lock, a lost server) so that the kind is told.
[[noreturn]] void Refused(DbConnection &connection, const QString &what) {
  for (const DbErrorEntry &entry : connection.errors())
    if (entry.engine) throw DbError(what, connection.errors(), QString());
  throw DbError(what);
}

// The failure as a DbError to be told later.
std::unique_ptr<DbError> Kept(const AppError &error) {
  if (const auto *db = dynamic_cast<const DbError *>(&error)) return std::make_unique<DbError>(*db);
  return std::make_unique<DbError>(error.message());
}

// Tells a removal's failure by its kind, More on a paragraph of its own; a
// connection that was lost is closed, so that the next command connects
// again.
void TellFailure(DbConnection &connection, const AppError &error, const QString &more) {
  CloseIfLost(connection);
  ShowDbFailure(kRemoveContext, error, more);
}

const char *const kPersonalColumns[] = {"enamn",     "fnamn",  "coadress", "utadress",
                                        "postnrort", "telefon", "epost",    "extra1",
                                        "extra2",    "extra3"};

QString WithCondition(QString sql, const QString &condition) {
  if (!condition.trimmed().isEmpty()) sql += QStringLiteral("and (") + condition + QLatin1Char(')');
  return sql;
}

std::unique_ptr<RecordSet> OpenLiveCards(DbConnection &connection, const QString &sql,
                                         qint64 id) {
  auto cards = std::make_unique<RecordSet>(&connection);
  cards->SetSql(sql, {id});
  cards->Open();
  return cards;
}

// The log row, the status, the personal data and the card's note of the
// set's current card. Throws on any failure.
void RemoveCurrentCard(RecordSet &cards) {
  if (!WriteCardLog(kLogRemoved, cards)) Refused(*cards.Connection(), QStringLiteral("Kortloggen kunde inte skrivas."));
  const qint64 cardId = cards.FieldByName(QStringLiteral("id_kort"))->AsInteger();
  cards.Edit();
  RecordField *status = cards.FieldByName(QStringLiteral("status"));
  status->SetValue(RemovedStatus(int(status->AsInteger())));
  AnonymizeCardRecord(cards);
  cards.Post();
  if (!WriteCardNote(*cards.Connection(), cardId, QString()))
    Refused(*cards.Connection(), QStringLiteral("Kortets anteckning kunde inte tas bort."));
}

// The holder's live cards, the latest first.
std::unique_ptr<RecordSet> OpenHolderLiveCards(DbConnection &connection, qint64 personId) {
  return OpenLiveCards(connection,
                       QStringLiteral("SELECT * FROM [QzData] where (status > -1) and [id_Person] = ? "
                                      "order by id_kort desc"),
                       personId);
}

// No live card left: the pictures and the person note go. Throws on a
// failing write. Returns the live cards left.
int ClearHolderWithoutCards(DbConnection &connection, qint64 personId, RecordSet &live) {
  if (!live.IsEmpty()) return live.RecordCount();
  DeletePersonImages(connection, personId);
  if (!WritePersonNote(connection, personId, QString()))
    Refused(connection, QStringLiteral("Personens anteckning kunde inte tas bort."));
  return 0;
}

void MarkLatest(RecordSet &live) {
  live.First();
  RecordField *filter = live.FieldByName(QStringLiteral("pFilter"));
  if (filter->AsInteger() == 1 && !filter->IsNull()) return;
  live.Edit();
  filter->SetValue(1);
  live.Post();
}

// Removes the set's current card in a transaction of its own; false (with
// everything rolled back, and the failure kept in Failure unless it holds
// an earlier one) on a failure.
bool RemoveInTransaction(RecordSet &cards, std::unique_ptr<DbError> &failure) {
  DbConnection &connection = *cards.Connection();
  try {
    WriteTransaction transaction(connection);
    RemoveCurrentCard(cards);
    transaction.commit();
    return true;
  } catch (const AppError &error) {
    if (!failure) failure = Kept(error);
    try {
      if (cards.State() == DataSetState::Edit || cards.State() == DataSetState::Insert) cards.Cancel();
    } catch (const AppError &) {
    }
    return false;
  }
}

}  // namespace

int RemovedStatus(int status) { return status == 0 ? -10 : -status; }

void AnonymizeCardRecord(RecordSet &cards) {
  for (const char *column : kPersonalColumns)
    if (RecordField *field = cards.FindField(QString::fromLatin1(column)))
      field->SetValue(QStringLiteral(""));
  if (RecordField *personnr = cards.FindField(QStringLiteral("personnr")))
    personnr->SetValue(GetBirthYear(cards).mid(2, 2));
}

bool DeleteCard(DbConnection &connection, qint64 cardId, const QString &condition) {
  try {
    Reconnect(connection);
    WriteTransaction transaction(connection);
    const auto cards = OpenLiveCards(
        connection,
        WithCondition(QStringLiteral("SELECT * FROM [QzData] where (status > -1) and ([id_kort] = ?) "),
                      condition),
        cardId);
    if (cards->IsEmpty()) return false;
    const qint64 personId = cards->FieldByName(QStringLiteral("id_person"))->AsInteger();
    const bool wasLatest = cards->FieldByName(QStringLiteral("pFilter"))->AsInteger() == 1;
    RemoveCurrentCard(*cards);

    const auto live = OpenHolderLiveCards(connection, personId);
    if (ClearHolderWithoutCards(connection, personId, *live) > 0 && wasLatest) MarkLatest(*live);
    transaction.commit();
    return true;
  } catch (const AppError &error) {
    TellFailure(connection, error, NothingRemoved());
    return false;
  }
}

void DeletePersonCards(DbConnection &connection, qint64 personId, const QString &condition) {
  std::unique_ptr<RecordSet> cards;
  try {
    Reconnect(connection);
    cards = OpenLiveCards(
        connection,
        WithCondition(QStringLiteral("SELECT * FROM [QzData] where (status > -1) and ([id_Person] = ?) "),
                      condition),
        personId);
  } catch (const AppError &error) {
    TellFailure(connection, error, NothingRemoved());
    return;
  }
  // A card that cannot be removed stays as it was and the others are
  // removed; the first failure is told once, at the end.
  std::unique_ptr<DbError> failure;
  int removed = 0;
  for (cards->First(); !cards->Eof(); cards->Next())
    if (RemoveInTransaction(*cards, failure)) ++removed;

  try {
    WriteTransaction transaction(connection);
    const auto live = OpenHolderLiveCards(connection, personId);
    if (ClearHolderWithoutCards(connection, personId, *live) > 0) MarkLatest(*live);
    transaction.commit();
  } catch (const AppError &error) {
    // The removed cards stay removed; the holder's latest card is marked
    // again by the pack.
    if (!failure) failure = Kept(error);
  }
  // The live cards left; -1 when the register cannot tell.
  int left = -1;
  try {
    left = int(connection
                   .selectValue(QStringLiteral("select count(*) from QzData where (status > -1) "
                                               "and ID_PERSON = ?"),
                                {personId})
                   .toLongLong());
  } catch (const AppError &error) {
    if (!failure) failure = Kept(error);
  }
  if (failure) {
    const QString more = removed == 0 ? NothingRemoved() : left > 0 ? FormatText(kLeftText, {left}) : QString();
    TellFailure(connection, *failure, more);
  } else if (left > 0) {
    MsgInfoFmt(kLeftText, {left});
  }
}
