// Synchronisation with the block service: the outside register of valid,
// blocked and cancelled permit cards. A card is sent once, and again after
// each change of its validity date or status; its "DizozOvorEzuz" column
// holds where it stands (NULL never sent, 0 changed and not sent, 10 changed
// after an earlier send, 1 accepted, -1 expired and left out).
//
// Everything here runs on the main thread; a request blocks it until the
// service answers or the time-out of online_transport.h ends it.
#pragma once

#include <QString>

class RecordSet;

// The block service's values for the run: filled by the start-up, changed by
// the settings dialog. ProxyAddress is held deciphered.
struct BlockServiceConfig {
  QString DovaRer;    // the office's reference at the service; empty: not set up
  QString UpdateUrl;  // where cards are sent
  QString StatusUrl;  // kept, never requested
  bool Active = false;  // synchronise after each change
  bool UseProxy = false;
  QString ProxyAddress;  // "[user[:password]@]host"
  QString ProxyPort = QStringLiteral("80");
  QString ActivationRecord;  // "Spärrtjänst - Mail sent", kept as read
};
using BlockServiceValues = BlockServiceConfig;

// The program's one instance; main thread only.
BlockServiceConfig &BlockService();
// The text of the last failure, emptied when a request starts.
QString LastBlockServiceError();

// The update URL: the issuer's "VudarUvavUpdateServer", else
// "https://" + "VudarUvavServer" + "/services/updateQZH.php" (empty when
// neither is set); the status URL likewise with "VudarUvavStatusServer" and
// "/services/getQZH.php".
QString DefaultBlockServiceUpdateUrl();
QString DefaultBlockServiceStatusUrl();

// Sends the current card of Cards (a QzData row) and, when the service
// accepts it, sets its "DizozOvorEzuz" to 1 and writes card-log type 6 in
// one write transaction. Every failure sets LastBlockServiceError and, unless
// Silent, is shown in a box; the row then keeps its state. A service not
// reached (no address, a refused one, a failed transfer) reads "Kunde inte
// synkronisera med spärrtjänsten." and what failed, in Swedish, under the
// error icon; the library's own text goes to "log.txt".
bool UpdateVudarUvavStatus(RecordSet &cards, bool silent);
// Sends the current card (null: the card list TKort) when the service is
// Active and the card is pending (status 1, 3 or 4; NULL, 0 or 10); false
// when nothing was sent.
bool SyncCardVudarUvavIfPending(RecordSet *cards);
// Counts := "Totalt", "Godkända", "Spärrade", "Makulerade", "Utgångna" of
// the pending cards; left unchanged when the query fails.
void CountPendingVudarUvav(QString &counts);

// How the bulk run shows its progress; the forms install one.
class SyncProgress {
 public:
  virtual ~SyncProgress() = default;
  virtual void start(const QString &caption, int maximum) = 0;
  virtual void step() = 0;
  virtual void finish() = 0;
};
// Installs the reporter (null: none) and returns the one it replaces.
SyncProgress *SetSyncProgress(SyncProgress *progress);

// Sends every pending card; expired ones are set to -1 unsent. Shows the
// summary, and writes the failures over "LastVudarUvavErrorLog.txt" in the
// program folder when there were any.
void SyncAllVudarUvavStatus();
