// The main window's link to the block service: after a card was written, the
// service is told about it when its change is still pending. The online
// services install the real check; until one is installed the service counts
// as inactive, and an inactive service is told nothing.
#pragma once

#include <functional>

class RecordSet;

using CardSyncCheck = std::function<bool(RecordSet &cards)>;

// Installs the check and returns the one it replaces (empty: none).
CardSyncCheck SetCardSyncCheck(CardSyncCheck check);

// Runs the installed check on the current card of Cards; false, and nothing
// done, while no check is installed.
bool SyncCardVudarUvavIfPending(RecordSet &cards);
