// The four ways into the card editor: a new person with his first card, a
// new card for a holder, changing a card and viewing one. Each prepares the
// editor, shows it and, when the user confirms, saves through card_saving.h.
// True when the card was written.
#pragma once

#include "records/editor/edit_kort.h"

class RecordSet;

// What every editor applies: the new-card settings and the typing help as
// they stand when it opens.
EditorOptions CardEditorOptions();
// The pages every editor shows besides "Kort" (the main window sets them
// from its own pages).
EditorPages &CardEditorPages();

// On the main window's card list (the data module's TKort).
bool NewPersonCard();
bool NewCard();
bool EditCurrentCard();
// On a given card set (its current card for NewCard, EditCard, ShowCard).
bool NewPersonCardOn(RecordSet &cards);
bool NewCardOn(RecordSet &cards);
bool EditCard(RecordSet &cards);
// Read-only; always false, nothing is written.
bool ShowCard(RecordSet &cards);
