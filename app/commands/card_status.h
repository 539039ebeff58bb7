// Changing a card's status from the card lists' pop-up menus: the block
// reason for a blocked card, the block-service mark, the status, and the
// card log entry, written together or not at all.
#pragma once

#include <QList>
#include <QString>

class RecordSet;

struct StatusMenuItem {
  const char *caption;
  int status;
};

// The six items of "Ändra kortstatus", in menu order, with the status each
// one sets.
const QList<StatusMenuItem> &StatusMenuItems();

enum class StatusChangeResult {
  Unchanged,  // the card already has the status
  Cancelled,  // the block reason dialog was cancelled
  Changed,
  Failed,     // shown to the user; nothing was written
};

// Sets the current card of Cards to NewStatus. For status 3 the card's
// stored block reason is offered in the block reason dialog first (cancel
// stops). Then, in one write transaction: the reason as the card's note of
// type 3, the card row with "DizozOvorEzuz" 10 when it was 1 or 10 and 0
// otherwise, and a card log entry of type 3. A failure (a row changed
// meanwhile by another workstation included) is shown, rolled back and
// leaves the edit cancelled; the caller then reads the list again, since the
// row in Cards may no longer match the register.
StatusChangeResult ChangeCardStatus(RecordSet &cards, int newStatus);

// The block-service mark that a status change leaves.
int BlockServiceMarkAfterStatusChange(int mark);
