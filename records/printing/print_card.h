// Printing a permit card: the card's values and pictures, its permit layout
// on the card printer (or in the preview), the card marked printed, and the
// documents that the printer settings name.
#pragma once

#include <QList>

#include "database/record_set.h"

enum class PrintMode { Preview = 1, Printer = 2 };
enum class PrintWhat { CardAndDocuments = 0, CardOnly = 1, DocumentsOnly = 2 };

// Builds the values and pictures of the current row of cards, then prints
// or previews its permit layout (the program folder's "Layout" folder) and
// the documents. After a real print the card's log gets a "printed" entry
// and a card not yet printed becomes valid with today's print date, both in
// one transaction. False when the print dialog is cancelled, the job did
// not print, or the card could not be marked printed (the database error
// is shown); nothing is marked and no document printed then.
//
// In a card batch (card_batch.h) a card whose job went into the batch's
// "PDF-fil" file is not marked yet: its bookmark goes to held, for
// MarkCardsPrinted once the batch's file is written.
bool PrintCard(PrintMode mode, RecordSet &cards, PrintWhat what, QList<RecordSet::Bookmark> *held = nullptr);

// Marks each held card printed, as PrintCard does after a real print; false
// when one could not be (its database error is shown; the others are
// marked).
bool MarkCardsPrinted(RecordSet &cards, const QList<RecordSet::Bookmark> &held);
