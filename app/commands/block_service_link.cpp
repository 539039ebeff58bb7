/*
 * Holds one replaceable check function, through which card commands reach the block service.
 */
#include "app/commands/block_service_link.h"

#include <utility>

namespace {

CardSyncCheck &InstalledCheck() {
  // Created on first use, whatever the start-up order.
  static CardSyncCheck check;
  return check;
}

}  // namespace

CardSyncCheck SetCardSyncCheck(CardSyncCheck check) {
  return std::exchange(InstalledCheck(), std::move(check));
}

bool SyncCardVudarUvavIfPending(RecordSet &cards) {
  const CardSyncCheck &check = InstalledCheck();
  return check ? check(cards) : false;
}
