/*
 * Decides whether a card would lack an issuer; one text row is enough, and the logo file is
 * checked only without them.
 */
#include "app/commands/issuer_check.h"

#include <QFileInfo>

#include "records/settings/new_card_settings.h"

bool IssuerDataMissing(const IssuerSettings &issuer) {
  if (!issuer.row1.isEmpty() || !issuer.row2.isEmpty()) return false;
  return issuer.logo.isEmpty() || !QFileInfo(issuer.logo).isFile();
}
