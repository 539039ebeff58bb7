/*
 * Moves the block service's values between the stored settings and the shared BlockService()
 * object, and links the online check to the card commands. Filling happens at start, storing after
 * the settings dialog has changed the shared object. Once that dialog is done, the pending cards
 * are counted and the user may start a bulk synchronisation.
 */
#include "app/commands/block_service_commands.h"

#include "app/commands/block_service_link.h"
#include "app/main_settings.h"
#include "common/config/issuer_configuration.h"
#include "database/settings/settings_store.h"
#include "common/messages/message_boxes.h"
#include "common/text/lang.h"
#include "common/text/tagged_records.h"
#include "online/block_service.h"
#include "online/online_transport.h"
#include "online/ui/block_service_dialog.h"

void FillBlockServiceConfig(const IssuerConfig &issuer, const MainSettings &settings) {
  BlockServiceConfig &config = BlockService();
  const QString none;
  // The issuer's own reference wins; the system value is read only when that is empty.
  config.DovaRer = issuer.blockReference.isEmpty() ? settings.Text(none, QStringLiteral("Spärrtjänst - DovaRer"))
                                                   : issuer.blockReference;
  config.UpdateUrl = DefaultBlockServiceUpdateUrl();
  config.StatusUrl = DefaultBlockServiceStatusUrl();
  config.Active = settings.Boolean(none, QStringLiteral("Spärrtjänst - Active"));
  config.UseProxy = settings.Boolean(none, QStringLiteral("Spärrtjänst - Use proxy"));
  config.ProxyAddress = DecipherProxyAddress(settings.Text(none, QStringLiteral("Spärrtjänst - Proxy adress")));
  config.ProxyPort = settings.Text(none, QStringLiteral("Spärrtjänst - Proxy port"));
  config.ActivationRecord = settings.Text(none, QStringLiteral("Spärrtjänst - Mail sent"));
}

void InstallBlockServiceCheck() {
  // Passing the address picks the online overload that takes a pointer. Passing the reference
  // would call the link's function of the same name, which runs this check again without end.
  SetCardSyncCheck([](RecordSet &cards) { return SyncCardVudarUvavIfPending(&cards); });
  InstallSyncProgressWindow();
}

void StoreBlockServiceSettings() {
  const BlockServiceConfig &config = BlockService();
  // The cache stays open around the four writes. The reference, the URLs and the activation record
  // are not written back here.
  OpenSettingsCache();
  WriteSystemVar(QStringLiteral("Spärrtjänst - Active"), config.Active ? 1 : 0);
  WriteSystemVar(QStringLiteral("Spärrtjänst - Use proxy"), config.UseProxy ? 1 : 0);
  // Must stay the counterpart of DecipherProxyAddress in FillBlockServiceConfig, or the next start
  // reads a garbled address.
  WriteSystemVar(QStringLiteral("Spärrtjänst - Proxy adress"), EncipherProxyAddress(config.ProxyAddress));
  WriteSystemVar(QStringLiteral("Spärrtjänst - Proxy port"), config.ProxyPort);
  CloseSettingsCache();
}

void OfferPendingSynchronisation() {
  if (VudarUvavSynchronisedInDialog()) return;
  QString counts;
  CountPendingVudarUvav(counts);
  // A tag absent from the record counts as 0.
  const qint64 valid = GetTagInt(QStringLiteral("Godkända"), counts, 0);
  const qint64 blocked = GetTagInt(QStringLiteral("Spärrade"), counts, 0);
  const qint64 cancelled = GetTagInt(QStringLiteral("Makulerade"), counts, 0);
  // With 2, 0 and 1 the sum is 3 and the question is asked; with three zeros the user is not
  // disturbed.
  if (valid + blocked + cancelled <= 0) return;
  const QString question = LangFormat(
      QStringLiteral("There are cards that are not synchronised.\r\n\r\nValid: %d\r\nBlocked: %d\r\nCancelled: "
                     "%d\r\n\r\nDo you want to synchronise them now?"),
      QStringLiteral("Det finns poster som inte är synkroniserade.\r\n\r\nGiltiga: %d\r\nSpärrade: %d\r\nMakulerade: "
                     "%d\r\n\r\nVill du synkronisera dessa nu?"),
      {valid, blocked, cancelled});
  if (MsgBoxEx(question, LangText(QStringLiteral("Block service"), QStringLiteral("Spärrtjänst")),
               MB_YESNO | MB_ICONQUESTION, 0) == IDYES)
    SyncAllVudarUvavStatus();
}
