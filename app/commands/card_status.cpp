/*
 * Changes the status of a card list's current card together with its block reason, service mark
 * and log entry. The checks and the reason dialog come first, and the writes then share one
 * transaction. A failing step throws, which leaves the transaction without a commit, and the outer
 * handler turns the error into a message and a Failed result.
 */
#include "app/commands/card_status.h"

#include "common/messages/message_boxes.h"
#include "database/card_data/card_log.h"
#include "database/card_data/notes.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/sql_helpers.h"
#include "records/block/block_reason.h"

namespace {

constexpr int kBlocked = 3;
const QString kMarkField = QStringLiteral("DizozOvorEzuz");

// A failing step inside the status change's transaction.
class StatusStepError : public DbError {
 public:
  using DbError::DbError;
};

void ShowStatusError(const RecordSet &cards, const AppError &error) {
  QString text = error.message();
  const QString details = GetDbErrorText(&cards, true);
  if (!details.isEmpty()) text += QStringLiteral("\r\n\r\n") + details;
  MsgInfo(text);
}

}  // namespace

const QList<StatusMenuItem> &StatusMenuItems() {
  static const QList<StatusMenuItem> items = {
      {"Ansökan", 5}, {"Klart för tillverkning", 2}, {"Giltigt", 1},
      {"Spärrat", 3}, {"Makulerat", 4},              {"Avslag", 6}};
  return items;
}

// A mark of 10 stays 10, so a second status change does not lose it.
int BlockServiceMarkAfterStatusChange(int mark) { return mark == 1 || mark == 10 ? 10 : 0; }

StatusChangeResult ChangeCardStatus(RecordSet &cards, int newStatus) {
  DbConnection *connection = cards.Connection();
  // Unchanged also covers a set without connection, a closed set and one with no current row.
  if (!connection || !cards.Active() || cards.RecNo() == 0) return StatusChangeResult::Unchanged;
  RecordField *status = cards.FieldByName(QStringLiteral("Status"));
  // A null status is not taken as equal to anything, so such a card goes on to be changed.
  if (!status->IsNull() && status->AsInteger() == newStatus) return StatusChangeResult::Unchanged;
  const qint64 cardId = cards.FieldByName(QStringLiteral("id_kort"))->AsInteger();

  QString storedReason;
  // The dialog runs before the transaction starts, so no write transaction is held open while the
  // user types. The text goes in and comes back through the shared BlockReasonText().
  if (newStatus == kBlocked) {
    storedReason = ReadNote(*connection, kBlockReasonNote, cardId);
    BlockReasonText() = storedReason;
    if (!ExecuteBlockReason()) return StatusChangeResult::Cancelled;
  }

  try {
    WriteTransaction transaction(*connection);
    if (newStatus == kBlocked) {
      const QString reason = BlockReasonText();
      // Blank before and after means no note is written. Clearing an existing reason still counts
      // as a change and is written.
      const bool nothingToWrite = reason.trimmed().isEmpty() && storedReason.trimmed().isEmpty();
      if (!nothingToWrite && !WriteNote(*connection, kBlockReasonNote, cardId, reason))
        throw StatusStepError(QStringLiteral("Spärrorsaken kunde inte sparas."));
    }
    // A list without the block-service mark (the earlier cards) has it set
    // in the card's row directly.
    RecordField *mark = cards.FindField(kMarkField);
    cards.Edit();
    try {
      if (mark) mark->SetValue(BlockServiceMarkAfterStatusChange(int(mark->AsInteger())));
      status->SetValue(newStatus);
      cards.Post();
    } catch (...) {
      // Post may fail with the set still in edit state, and the edit must not linger in the list.
      // The rethrow then ends the transaction.
      if (cards.State() == DataSetState::Edit) cards.Cancel();
      throw;
    }
    // Runs on the same connection inside the transaction, so this mark and the posted row stand or
    // fall together.
    if (!mark) {
      const QVariant stored = connection->selectValue(
          QStringLiteral("select DizozOvorEzuz from QzData where ID_KORT = ?"), {cardId});
      connection->execute(QStringLiteral("update QzData set DizozOvorEzuz = ? where ID_KORT = ?"),
                          {BlockServiceMarkAfterStatusChange(stored.toInt()), cardId});
    }
    if (!WriteCardLog(kLogChanged, cards))
      throw StatusStepError(QStringLiteral("Kortloggen kunde inte skrivas."));
    transaction.commit();
  } catch (const AppError &error) {
    // Unwinding has already ended the transaction here, so the message box does not hold it open.
    ShowStatusError(cards, error);
    return StatusChangeResult::Failed;
  }
  return StatusChangeResult::Changed;
}
