/*
 * Sends permit cards to the block service over HTTP and records the outcome in each row's mark
 * column. UpdateVudarUvavStatus does the work for one row: it checks the settings, builds the
 * query, fetches the reply, and on status code 1 marks the row and writes the card log in one
 * transaction. SyncCardVudarUvavIfPending calls it for the current card with message boxes, and
 * SyncAllVudarUvavStatus calls it silently for each unexpired pending row and collects the
 * failures. Failure texts travel through the shared lastError, which has to be read before the
 * next request clears it.
 */
#include "online/block_service.h"

#include "common/files/save_file.h"
#include <QSaveFile>
#include <QStringList>
#include <memory>
#include <utility>

#include "common/users/current_user.h"
#include "common/config/issuer_configuration.h"
#include "common/messages/message_boxes.h"
#include "common/net/http_helper.h"
#include "common/net/net_errors.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/format_text.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/program_folder.h"
#include "common/text/tagged_records.h"
#include "common/text/text_helpers.h"
#include "database/card_data/card_log.h"
#include "database/card_data/card_numbers.h"
#include "database/card_data/notes.h"
#include "database/db_connection.h"
#include "database/record_set.h"
#include "database/register/data_module.h"
#include "database/sql_helpers.h"
#include "online/online_transport.h"
#include "platform/codecs.h"

namespace {

// Shared by all calls; a failure in the bulk run's next row replaces the text, so
// SyncAllVudarUvavStatus copies it row by row.
QString lastError;
// Borrowed, not owned: nothing here deletes it, so whoever installs a reporter must replace it
// before destroying it.
SyncProgress *installedProgress = nullptr;

const QString kMarkField = QStringLiteral("DizozOvorEzuz");

// A complete address under the given name wins over one built from the server name. The path is
// joined to the host as it is, so it must begin with a slash.
QString UrlFromIssuer(const QString &named, const QString &path) {
  QString url;
  GetNamedConfigValue(named, url);
  if (!url.isEmpty()) return url;
  QString host;
  GetNamedConfigValue(QStringLiteral("VudarUvavServer"), host);
  return host.isEmpty() ? QString() : QStringLiteral("https://") + host + path;
}

QString FieldText(const RecordSet &cards, const char *name) {
  return cards.FieldByName(QString::fromLatin1(name))->AsString();
}

// "DizozOvorEzuz" of the current row, NULL as 0.
qint64 MarkOf(const RecordSet &cards) {
  // FindField tolerates a query without the column, which then counts as 0, that is, as not sent.
  const RecordField *mark = cards.FindField(kMarkField);
  return mark && !mark->IsNull() ? mark->AsInteger() : 0;
}

// Translates the card's own status to the service's numbering: blocked 3 becomes 1, cancelled 4
// becomes 2 and valid 1 becomes 3. Any other status gives 0.
int StatusIdOf(int status) {
  switch (status) {
    case 3: return 1;
    case 4: return 2;
    case 1: return 3;
    default: return 0;
  }
}

QString FullNameOfUser() {
  const CurrentUserRecord &user = CurrentUser();
  // Gives "Name(login)", or the login alone when the full name is empty or differs from it only in
  // case.
  if (!user.fullName.isEmpty() && user.fullName.compare(user.login, Qt::CaseInsensitive) != 0)
    return user.fullName + QLatin1Char('(') + user.login + QLatin1Char(')');
  return user.login;
}

// The query's pairs in their order; a pair with an empty value is left out.
QString BuildQuery(const RecordSet &cards) {
  const int status = static_cast<int>(cards.FieldByName(QStringLiteral("Status"))->AsInteger());
  int infoId = 0;
  QString comment;
  // Only a blocked card carries a reason; for other statuses InfoID stays 0 and Comment is left
  // out as empty.
  if (status == 3) {
    const qint64 cardId = cards.FieldByName(QStringLiteral("ID_KORT"))->AsInteger();
    const QString reason = ReadNote(*cards.Connection(), kBlockReasonNote, cardId);
    // The note's first line names the kind of reason and the rest is free text: "Annan orsak", a
    // line break and "abc" give InfoID 2 and Comment "abc". A note with no line break matches
    // neither kind.
    const qsizetype lineEnd = reason.indexOf(QLatin1String("\r\n"));
    const QString firstLine = lineEnd < 0 ? QString() : reason.left(lineEnd);
    if (firstLine == QStringLiteral("Polisanmälan")) infoId = 1;
    else if (firstLine == QStringLiteral("Annan orsak")) infoId = 2;
    // The 2 skips the CR and LF. With an unknown first line no part of the note is sent.
    if (infoId != 0) comment = reason.mid(lineEnd + 2);
  }
  const std::pair<const char *, QString> pairs[] = {
      {"PermitNo", GetPermitBarcodeText(cards)},
      {"ValidUntilDT", FieldText(cards, "GiltigtTom").left(10) + QStringLiteral(" 00:00:00")},
      {"StatusID", QString::number(StatusIdOf(status))},
      {"InfoID", QString::number(infoId)},
      {"Comment", comment},
      {"FullName", FullNameOfUser()},
      {"Aktiv", QStringLiteral("true")},
      {"DovaRer", BlockService().DovaRer},
  };
  QStringList query;
  // Only values are encoded, the names being plain ASCII. InfoID and StatusID are sent even when
  // 0, because "0" is not an empty text.
  for (const auto &pair : pairs)
    if (!pair.second.isEmpty()) query << QLatin1String(pair.first) + QLatin1Char('=') + EncodeQueryValue(pair.second);
  return query.join(QLatin1Char('&'));
}

QString ProxyParams(QString params) {
  const BlockServiceConfig &config = BlockService();
  // Without a proxy the parameters pass through unchanged; otherwise the address is split so that
  // host, user and password each get a tag of their own.
  if (!config.UseProxy) return params;
  const ProxyAddressParts proxy = SplitProxyAddress(config.ProxyAddress);
  params = SetTagValue(QStringLiteral("ProxyServer"), proxy.host, params);
  params = SetTagValue(QStringLiteral("ProxyUserID"), proxy.user, params);
  params = SetTagValue(QStringLiteral("ProxyPassword"), proxy.password, params);
  return SetTagValue(QStringLiteral("ProxyPort"), config.ProxyPort, params);
}

// Returns false so that callers can store the text, show it and leave in one return statement.
bool Fail(const QString &text, bool silent) {
  lastError = text;
  if (!silent) MsgInfo(text);
  return false;
}

// The service was not reached or gave no answer: what failed, under the
// error icon.
bool FailTransport(const QString &reason, bool silent) {
  lastError = LangText(QStringLiteral("Could not synchronise with the block service.\r\n\r\n"),
                       QStringLiteral("Kunde inte synkronisera med spärrtjänsten.\r\n\r\n")) +
              reason;
  if (!silent) MsgBox(lastError, MB_OK | MB_ICONERROR);
  return false;
}

void LogRequest(const QString &params, const QString &reply) {
  try {
    // The parameters can hold the proxy password, so the whole line goes through RedactSecrets
    // before it is written.
    AppendLogIfPresent(RedactSecrets(QStringLiteral("UpdateVudarUvavStatus - params: %1, Result: %2").arg(params, reply)),
                       false, true, QStringLiteral("log.txt"));
  } catch (const FileError &) {
    // A log that cannot be written does not stop the synchronisation.
  }
}

// The row is accepted: "DizozOvorEzuz" 1 and the card-log row, together.
bool MarkAccepted(RecordSet &cards, bool silent) {
  DbConnection &connection = *cards.Connection();
  try {
    // Mark and log row share this transaction. A failed log write throws before commit(), so the
    // mark is not committed without its log row.
    WriteTransaction transaction(connection);
    cards.Edit();
    cards.FieldByName(kMarkField)->SetValue(1);
    cards.Post();
    if (!WriteCardLog(kLogBlockService, cards))
      throw DbError(LangText(QStringLiteral("The card log could not be written."),
                             QStringLiteral("Kortloggen kunde inte skrivas.")));
    transaction.commit();
    return true;
  } catch (const AppError &error) {
    // An error between Edit and Post leaves the row in edit state, and it must be cancelled before
    // the record set is used further. After a successful Post there is nothing to cancel.
    if (cards.State() == DataSetState::Edit) cards.Cancel();
    return Fail(error.message(), silent);
  }
}

bool IsPendingRow(const RecordSet &cards) {
  // The same test as kPendingCondition and the select in SyncAllVudarUvavStatus, here for a row
  // already loaded; a change to one belongs in all three.
  const qint64 status = cards.FieldByName(QStringLiteral("Status"))->AsInteger();
  const qint64 mark = MarkOf(cards);
  return (status == 1 || status == 3 || status == 4) && (mark == 0 || mark == 10);
}

// Before today; an empty date counts as the earliest day.
bool IsExpired(const RecordSet &cards, const QString &today) {
  // Compares texts, which follows the calendar only while both sides are written year, month, day
  // with leading zeros. A card valid until today is not yet expired.
  return FieldText(cards, "GiltigtTom").left(10) < today;
}

const QString kPendingCondition = QStringLiteral(
    "((status = 1) or (status = 3) or (status = 4)) and ((DizozOvorEzuz = 0) or (DizozOvorEzuz = 10) or "
    "(DizozOvorEzuz is null)) ");

struct Tally {
  int rows = 0, valid = 0, blocked = 0, cancelled = 0, expired = 0;
  // Status is tested before the date, so a blocked or cancelled card past its date counts as
  // blocked or cancelled, and only the remaining cards can count as expired.
  void add(const RecordSet &cards, const QString &today) {
    ++rows;
    const qint64 status = cards.FieldByName(QStringLiteral("Status"))->AsInteger();
    if (status == 3) ++blocked;
    else if (status == 4) ++cancelled;
    else if (IsExpired(cards, today)) ++expired;
    else ++valid;
  }
};

}  // namespace

BlockServiceConfig &BlockService() {
  // Created at the first call, and the reference stays valid for the rest of the run.
  static BlockServiceConfig config;
  return config;
}

QString LastBlockServiceError() { return lastError; }

QString DefaultBlockServiceUpdateUrl() {
  return UrlFromIssuer(QStringLiteral("VudarUvavUpdateServer"), QStringLiteral("/services/updateQZH.php"));
}

QString DefaultBlockServiceStatusUrl() {
  return UrlFromIssuer(QStringLiteral("VudarUvavStatusServer"), QStringLiteral("/services/getQZH.php"));
}

bool UpdateVudarUvavStatus(RecordSet &cards, bool silent) {
  lastError.clear();
  const BlockServiceConfig &config = BlockService();
  // Both setup checks come before the query is built, so an office that is not set up causes no
  // note lookup and no request.
  if (config.DovaRer.isEmpty())
    return Fail(LangText(QStringLiteral("DovaRer missing"), QStringLiteral("DovaRer saknas")), silent);

  if (config.UpdateUrl.trimmed().isEmpty())
    return FailTransport(LangText(QStringLiteral("No address of the block service is given."),
                                  QStringLiteral("Ingen adress till spärrtjänsten är angiven.")),
                         silent);
  const QString url = config.UpdateUrl + QLatin1Char('?') + BuildQuery(cards);
  QString refusal;
  // The check sees the bare address, without the card's query, and a refusal ends the call before
  // anything is sent.
  if (!CheckOnlineAddress(config.UpdateUrl, refusal)) return FailTransport(refusal, silent);
  QString params = OnlineHttpParams(url);
  params = SetTagValue(QStringLiteral("UrlEncoded"), QStringLiteral("1"), params);
  params = SetTagValue(QStringLiteral("sslv"), QStringLiteral("TLSv1"), params);
  params = ProxyParams(params);

  QString reply;
  const bool fetched = HttpGetToString(reply, params, HttpProgress());
  // Logged before the result is examined, so that failed transfers leave a line too.
  LogRequest(params, reply);
  if (!fetched) {
    LogNetError(QStringLiteral("Spärrtjänsten"), HttpLastError());
    return FailTransport(HttpLastErrorText(), silent);
  }
  const QString statusCode = GetXmlElementText(QStringLiteral("StatusCode"), reply);
  // Anything but exactly "1" is a refusal, including a reply without the element. The whole reply
  // is put in the message, since it may not be the expected XML.
  if (statusCode != QLatin1String("1")) {
    return Fail(LangFormat(QStringLiteral("Could not synchronise the card with VudarUvav.\r\n\r\nStatusCode: %s, "
                                          "StatusMsg: %s\r\n\r\n%s"),
                           QStringLiteral("Misslyckades att synkronisera post mot VudarUvav.\r\n\r\nStatusCode: %s, "
                                          "StatusMsg: %s\r\n\r\n%s"),
                           {statusCode, GetXmlElementText(QStringLiteral("StatusMsg"), reply), reply}),
                silent);
  }
  // The service has accepted the card at this point, so a false from here means that only the
  // local marking failed.
  return MarkAccepted(cards, silent);
}

// False covers an inactive service, a missing or empty card list, a card that is not pending and a
// failed send; only the last sets LastBlockServiceError.
bool SyncCardVudarUvavIfPending(RecordSet *cards) {
  if (!BlockService().Active) return false;
  if (!cards) {
    if (!frmDB()) return false;
    cards = &frmDB()->TKort;
  }
  if (!cards->Active() || cards->IsEmpty() || !IsPendingRow(*cards)) return false;
  // Not silent: this follows a single card, so the user sees a failure at once.
  return UpdateVudarUvavStatus(*cards, false);
}

void CountPendingVudarUvav(QString &counts) {
  if (!frmDB()) return;
  std::unique_ptr<RecordSet> query;
  // Two columns are enough, as Tally::add reads no others.
  if (!OpenQuery(QStringLiteral("select Status, GiltigtTom from qzdata where ") + kPendingCondition,
                 frmDB()->ADOConnection1, true, query))
    return;
  const QString today = DateToIsoStr(Today());
  Tally tally;
  for (query->First(); !query->Eof(); query->Next()) tally.add(*query, today);
  // Starts from an empty record and reaches counts only in the last step, so whatever the caller
  // had there is replaced in one go.
  QString record = SetTagInt(QStringLiteral("Totalt"), QString(), tally.rows);
  record = SetTagInt(QStringLiteral("Godkända"), record, tally.valid);
  record = SetTagInt(QStringLiteral("Spärrade"), record, tally.blocked);
  record = SetTagInt(QStringLiteral("Makulerade"), record, tally.cancelled);
  counts = SetTagInt(QStringLiteral("Utgångna"), record, tally.expired);
}

SyncProgress *SetSyncProgress(SyncProgress *progress) { return std::exchange(installedProgress, progress); }

void SyncAllVudarUvavStatus() {
  // Tested once up front; otherwise every row would fail with the same message. Active is not
  // consulted, so the bulk run also works with automatic sending switched off.
  if (BlockService().DovaRer.isEmpty()) {
    MsgInfo(LangText(QStringLiteral("DovaRer missing"), QStringLiteral("DovaRer saknas")));
    return;
  }
  if (!frmDB()) return;
  std::unique_ptr<RecordSet> query;
  // All columns are needed here, because each row is passed to UpdateVudarUvavStatus, which reads
  // the card's fields and edits the mark through this same query.
  if (!OpenQuery(QStringLiteral("select * from qzdata where ( (status = 1) or (status = 3) or (status = 4) ) and "
                                "( (DizozOvorEzuz = 0) or (DizozOvorEzuz = 10) or (DizozOvorEzuz is null) ) "),
                 frmDB()->ADOConnection1, true, query))
    return;

  SyncProgress *progress = installedProgress;
  if (progress)
    progress->start(LangText(QStringLiteral("Synchronising..."), QStringLiteral("Synkroniserar...")),
                    query->RecordCount());
  const QString today = DateToIsoStr(Today());
  Tally tally;
  QStringList failures;
  for (query->First(); !query->Eof(); query->Next()) {
    if (progress) progress->step();
    tally.add(*query, today);
    bool sent = true;
    // Decided by date alone, whatever the status. The -1 takes the row out of the pending
    // condition, so later runs do not select it, and no card-log row is written.
    if (IsExpired(*query, today)) {
      try {
        query->Edit();
        query->FieldByName(kMarkField)->SetValue(-1);
        query->Post();
      } catch (const AppError &error) {
        if (query->State() == DataSetState::Edit) query->Cancel();
        lastError = error.message();
        sent = false;
      }
    } else {
      // Silent, so that a long run is not halted by a box for each failed card.
      sent = UpdateVudarUvavStatus(*query, true);
    }
    // Line breaks inside the error become spaces, which keeps each failed card on one line of the
    // list and the log file.
    if (!sent)
      failures << GetPermitBarcodeText(*query) + QStringLiteral(" - ") +
                      QString(lastError).replace(QLatin1String("\r\n"), QLatin1String(" "));
  }
  if (progress) progress->finish();

  // The order must match the placeholders of both the Swedish and the English text below.
  const QVariantList totals = {tally.rows, tally.valid, tally.blocked, tally.cancelled, tally.expired};
  const QString summary = QStringLiteral("Totalt: %d\r\nGodkända: %d\r\nSpärrade: %d\r\nMakulerade: %d\r\nUtgångna: %d");
  if (failures.isEmpty()) {
    MsgInfo(LangFormat(QStringLiteral("Total: %d\r\nValid: %d\r\nBlocked: %d\r\nCancelled: %d\r\nExpired: %d"),
                       summary, totals));
    // Leaves before the file is touched, so a run without failures keeps the error log of an
    // earlier one.
    return;
  }
  QString lines;
  for (const QString &line : failures) lines += line + QStringLiteral("\r\n");
  // The number of failures and their lines are appended after the five totals, for the two extra
  // placeholders.
  MsgInfo(LangFormat(QStringLiteral("Total: %d\r\nValid: %d\r\nBlocked: %d\r\nCancelled: %d\r\nExpired: %d\r\n\r\n"
                                    "Could not synchronise: %d\r\n%s"),
                     summary + QStringLiteral("\r\n\r\nMisslyckades att synkronisera: %d\r\n%s"),
                     totals + QVariantList{failures.size(), lines}));
  QSaveFile file(GetProgramFolder() + QStringLiteral("LastVudarUvavErrorLog.txt"));
  // If the file cannot be opened the log is skipped without a message; the failures have already
  // been listed in the box.
  if (file.open(QIODevice::WriteOnly)) {
    file.write(platform::EncodeCp1252(lines));
    CommitSaveFile(file);
  }
}
