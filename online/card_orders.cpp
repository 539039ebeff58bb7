/*
 * Turns the selected card rows into order files, hands them to one transport and marks the cards
 * whose files went. The transports share one OrderRun: they read its files and settings and report
 * back by filling sent and failed, while the status window is reached through a file-wide pointer.
 * They are looked up in a table by method code, so one can be swapped without touching the run.
 * Afterwards the names in sent are traced back to permit numbers, and these to rows, so a name
 * that matches no order file marks nothing.
 */
#include "online/card_orders.h"

#include <QFileInfo>
#include <QHash>
#include <map>
#include <optional>

#include "common/config/issuer_configuration.h"
#include "common/files/file_utils.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/net/http_helper.h"
#include "common/net/net_errors.h"
#include "common/text/date_time_value.h"
#include "common/text/dates.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/system_names.h"
#include "common/text/tagged_records.h"
#include "database/card_data/card_log.h"
#include "database/db_connection.h"
#include "database/db_error.h"
#include "common/users/current_user.h"
#include "online/card_order_file.h"
#include "online/desktop_mail.h"
#include "online/ftp_upload.h"
#include "online/online_transport.h"
#include "online/send_mail.h"

namespace {

constexpr int kStatusValid = 1;
constexpr int kStatusNotPrinted = 2;

// Not owned here: whoever installs a status must keep it alive until it is replaced. Null means no
// window, which the OrderRun methods test for.
OrderSendStatus *sendStatus = nullptr;

QString FileNameOf(const QString &path) { return QFileInfo(path).fileName(); }

QString FailureLine(const QString &fileName, const QString &why) { return fileName + QStringLiteral(" - ") + why; }

// The reply as an integer; nothing when it is no integer.
std::optional<qint64> ReplyNumber(const QString &reply) {
  // An empty reply fails the conversion too, so it comes back as nothing and not as 0.
  bool ok = false;
  const qint64 number = reply.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

// The request values of an upload: the online time-outs and, when the order
// settings ask for it, their proxy.
QString UploadParams(const OrderSendSettings &settings) {
  QString params = OnlineHttpParams(settings.Http);
  if (!settings.UseProxy) return params;
  const ProxyAddressParts proxy = SplitProxyAddress(settings.ProxyAddress);
  params = SetTagValue(QStringLiteral("ProxyServer"), proxy.host, params);
  params = SetTagValue(QStringLiteral("ProxyUserID"), proxy.user, params);
  params = SetTagValue(QStringLiteral("ProxyPassword"), proxy.password, params);
  return SetTagValue(QStringLiteral("ProxyPort"), settings.ProxyPort, params);
}

// The server's reply is the number of bytes it took, and it is held against the file's size on
// disk. For a file of 5000 bytes the reply "5000" puts it in sent, while "4096" gives a failure
// line ending in "4096 / 5000".
void SendByHttp(OrderRun &run) {
  // Set before the address is judged, so a refused address also ends in the summary box, with the
  // refusal on the line of each file.
  run.summary = true;
  QString refusal;
  // Judged once for the whole run. A blank address never reaches CheckOnlineAddress and gets its
  // own text below.
  const bool allowed = !run.settings.Http.trimmed().isEmpty() && CheckOnlineAddress(run.settings.Http, refusal);
  if (run.settings.Http.trimmed().isEmpty())
    refusal = LangText(QStringLiteral("No address of the order server is given."),
                       QStringLiteral("Ingen adress till beställningsservern är angiven."));
  const QString params = UploadParams(run.settings);
  for (int i = 0; i < run.files.size(); ++i) {
    const QString &path = run.files[i];
    const QString name = FileNameOf(path);
    run.beginFile(i);
    if (!allowed) {
      run.failed << FailureLine(name, refusal);
      continue;
    }
    const qint64 size = QFileInfo(path).size();
    QString reply;
    QString error;
    try {
      HttpPostMultipartEx(run.settings.Http, SetTagValue(QStringLiteral("fname"), name, QString()),
                          SetTagValue(QStringLiteral("fname"), path, QString()), QString(), params,
                          [&run](int percent, const QString &) { run.filePercent(percent); }, reply);
      // A post can fail in two ways, by an AppError or by returning with the last error set. Both
      // end up in error, so the choice below has one value to test.
      error = HttpLastErrorText();
      LogNetError(QStringLiteral("Beställning via HTTP"), HttpLastError());
    } catch (const AppError &failure) {
      error = failure.message();
    }
    // With an error the reply is not read at all, so a number left in it cannot count the file as
    // sent.
    const std::optional<qint64> number = error.isEmpty() ? ReplyNumber(reply) : std::nullopt;
    if (number.value_or(0) == size && error.isEmpty()) {
      run.sent << name;
    } else if (!error.isEmpty()) {
      run.failed << FailureLine(name, error);
    } else if (number) {
      run.failed << FailureLine(name, LangFormat(QStringLiteral("The whole file was not sent %d / %d"),
                                                 QStringLiteral("Hela filen skickades inte %d / %d"), {*number, size}));
    }
    // A reply that is no number, without an error, counts neither way.
  }
  run.endFiles();
}

void SendByCopy(OrderRun &run) {
  const QString folder = IncludeTrailingBackslashIfAny(run.settings.CopyFolder);
  // ForceFolder shows its own box when the folder cannot be made.
  if (!FolderExists(folder) && !ForceFolder(folder)) return;
  // Set only once the folder is there. The return above leaves it false, so the box of ForceFolder
  // is not followed by a summary of nothing.
  run.summary = true;
  for (int i = 0; i < run.files.size(); ++i) {
    const QString &path = run.files[i];
    const QString name = FileNameOf(path);
    run.beginFile(i);
    bool copied = false;
    // An exception counts as a plain false, so one file that cannot be copied does not stop those
    // after it.
    try {
      copied = ShellCopyFiles(path, folder, false);
    } catch (const AppError &) {
      copied = false;
    }
    // The copy gives no progress of its own: the gauge goes from 0 straight to 100, for a failed
    // file as well.
    run.filePercent(100);
    if (copied)
      run.sent << name;
    else
      run.failed << FailureLine(name, LangText(QStringLiteral("Copying failed"), QStringLiteral("Misslyckades att kopiera")));
  }
  run.endFiles();
}

QString SendFailedText() { return LangText(QStringLiteral("Sending failed"), QStringLiteral("Misslyckades att skicka")); }

// One FTP session for the run. A failed connection or login ends the run
// (its error reaches the caller); a failed file is listed and the run goes
// on, so the files that arrived still count.
void SendByFtp(OrderRun &run) {
  const FtpAccount account{run.settings.Ftp, run.settings.FtpUserID, run.settings.FtpPassword};
  // Declared before FtpOpen so that the session is closed on every way out, an exception included.
  // FtpDisconnect does nothing when no session is open.
  struct Disconnect {
    ~Disconnect() { FtpDisconnect(); }
  } disconnect;
  // A refused folder comes back as false and is told here. A connection that fails throws instead,
  // which leaves SendCardOrders before any card is marked.
  if (!FtpOpen(account)) {
    MsgInfo(LangFormat(QStringLiteral("Could not open the folder %s on the FTP server."),
                       QStringLiteral("Kunde inte öppna mappen %s på FTP-servern."), {FtpAccountFolder(account)}));
    return;
  }
  run.summary = true;
  for (int i = 0; i < run.files.size(); ++i) {
    const QString &path = run.files[i];
    const QString name = FileNameOf(path);
    run.beginFile(i);
    try {
      if (FtpPutFile(path, [&run](int percent) { run.filePercent(percent); }))
        run.sent << name;
      else
        run.failed << FailureLine(name, SendFailedText());
    } catch (const AppError &error) {
      run.failed << FailureLine(name, SendFailedText() + QStringLiteral(": ") + error.message());
    }
  }
  run.endFiles();
}

// For customer number "1234" and 3 files this gives "1234 3 cards".
QString OrderSubject(const OrderRun &run) {
  return run.customerNumber + QLatin1Char(' ') + QString::number(run.files.size()) +
         LangText(QStringLiteral(" cards"), QStringLiteral(" st kort"));
}

// One mail with every order file through the order settings' SMTP server;
// the mail sender reports its own failures.
void SendBySmtp(OrderRun &run) {
  const QString saved = SmtpOptions();
  // SmtpOptions gives a reference to a shared value, so the order server's host may stand there
  // for this one mail only. The destructor puts the old text back after a failure or an exception
  // too.
  struct Restore {
    QString saved;
    ~Restore() { SmtpOptions() = saved; }
  } restore{saved};
  SmtpOptions() = SetTagValue(QStringLiteral("Host"), run.settings.SmtpServer, saved);
  QString from = CurrentUser().email, to = run.settings.EMail, cc, bcc, subject = OrderSubject(run), body, name;
  // One mail carries all the files, so either all of them count as sent or none. The run's summary
  // flag stays false, so no summary box follows.
  if (!SendMail(from, to, cc, bcc, subject, body, name, 0, QString(), QString(), run.files.join(QLatin1Char('\t'))))
    return;
  for (const QString &path : run.files) run.sent << FileNameOf(path);
}

// One mail through the desktop's mail program. Its success means only that
// the program took the message: the user says whether it went.
void SendByDesktopMail(OrderRun &run) {
  MapiMailRequest request;
  request.to = run.settings.EMail;
  request.subject = OrderSubject(run);
  request.attachments = run.files.join(QLatin1Char('\t'));
  request.showDialog = true;
  const QString error = MapiSendMail(request);
  if (!error.isEmpty()) {
    MsgInfo(error);
    return;
  }
  // Any answer but Yes leaves sent empty, so SendCardOrders returns false and the cards keep their
  // status.
  if (MsgBox(LangText(QStringLiteral("Send the message in the mail program and then answer.\r\n\r\nHas the e-mail been sent?"),
                      QStringLiteral("Skicka meddelandet i e-postprogrammet och svara sedan.\r\n\r\nÄr e-postmeddelandet skickat?")),
             MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  for (const QString &path : run.files) run.sent << FileNameOf(path);
}

// Built at the first use and changed only through SetOrderTransport.
std::map<SendMethodCode, OrderTransport> &Transports() {
  static std::map<SendMethodCode, OrderTransport> transports = {
      {SendMethodCode::Http, SendByHttp},
      {SendMethodCode::Ftp, SendByFtp},
      {SendMethodCode::Copy, SendByCopy},
      {SendMethodCode::Smtp, SendBySmtp},
      {SendMethodCode::Mapi, SendByDesktopMail},
  };
  return transports;
}

void ShowSummary(const OrderRun &run) {
  // One failure is enough to show the list of failures in place of the count. The count can also
  // fall short without any failure: with 3 files, one of them answered over HTTP by a text that is
  // no number, the box reads "2 of 3 files sent."
  if (!run.failed.isEmpty()) {
    QString text = LangText(QStringLiteral("Failed to send these files\r\n\r\n"),
                            QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n"));
    for (const QString &line : run.failed) text += line + QStringLiteral("\r\n");
    MsgBox(text, MB_OK | MB_ICONERROR);
  } else {
    MsgInfo(QString::number(run.sent.size()) + LangText(QStringLiteral(" of "), QStringLiteral(" av ")) +
            QString::number(run.files.size()) +
            LangText(QStringLiteral(" files sent."), QStringLiteral(" filer skickade.")));
  }
}

// Status 2 becomes 1 with today's print date, and the card log gets its
// "printed" row whatever the status: together or not at all.
void MarkSent(RecordSet &cards) {
  // Works on the row the set stands on, so the caller must have moved to the card first.
  DbConnection &connection = *cards.Connection();
  try {
    WriteTransaction transaction(connection);
    // A card with another status that is sent again keeps its status and print date and only gets
    // the log row.
    if (cards.FieldByName(QStringLiteral("Status"))->AsInteger() == kStatusNotPrinted) {
      cards.Edit();
      cards.FieldByName(QStringLiteral("UtSkrivet"))->SetValue(DateToIsoStr(Today()));
      cards.FieldByName(QStringLiteral("Status"))->SetValue(kStatusValid);
      cards.Post();
    }
    // A false return is made into an exception so that the commit below is passed by and the
    // status change does not stand without its log row.
    if (!WriteCardLog(kLogPrinted, cards))
      throw DbError(LangText(QStringLiteral("The card log could not be written."),
                             QStringLiteral("Kortloggen kunde inte skrivas.")));
    transaction.commit();
  } catch (const AppError &error) {
    // An error between Edit and Post leaves the row half edited. The edit is dropped here, before
    // SendCardOrders moves the set to the next card.
    if (cards.State() == DataSetState::Edit) cards.Cancel();
    MsgBox(error.message(), MB_ICONERROR | MB_OK);
  }
}

}  // namespace

SendMethodCode SendMethodFromInt(qint64 value) {
  switch (value) {
    // 9001 has no case of its own: it reaches Ftp through the default, as an unknown number does.
    case 9000: return SendMethodCode::Http;
    case 9002: return SendMethodCode::Copy;
    case 9003: return SendMethodCode::Smtp;
    case 9004: return SendMethodCode::Mapi;
    default: return SendMethodCode::Ftp;
  }
}

OrderSendSettings &OrderSettings() {
  static OrderSendSettings settings;
  return settings;
}

// The old pointer is handed back so that a caller can put it in place again when its own window
// goes away.
OrderSendStatus *SetOrderSendStatus(OrderSendStatus *status) {
  OrderSendStatus *previous = sendStatus;
  sendStatus = status;
  return previous;
}

void OrderRun::beginFile(int index) const {
  if (!sendStatus) return;
  // The index counts from 0 and the caption from 1: index 0 of 3 files gives "Sending card 1 of
  // 3". An index out of range gives an empty file name, since value() is used and not [].
  sendStatus->file(LangFormat(QStringLiteral("Sending card %d of %d"), QStringLiteral("Skickar kort %d av %d"),
                              {index + 1, int(files.size())}),
                   FileNameOf(files.value(index)));
  sendStatus->percent(0);
}

void OrderRun::filePercent(int percent) const {
  if (sendStatus) sendStatus->percent(percent);
}

void OrderRun::endFiles() const {
  if (sendStatus) sendStatus->finish();
}

OrderTransport SetOrderTransport(SendMethodCode method, OrderTransport transport) {
  // Stays empty when the method had no transport. Passing the returned value back in therefore
  // restores the table in both cases, as an empty one erases the entry.
  OrderTransport previous;
  if (const auto found = Transports().find(method); found != Transports().end()) previous = found->second;
  if (transport)
    Transports()[method] = std::move(transport);
  else
    Transports().erase(method);
  return previous;
}

bool SendCardOrders(RecordSet &cards, const QList<RecordSet::Bookmark> &selected) {
  // Must come before the first MakeCardOrderFile, since the order files are written under the
  // cipher set here.
  PrepareCardOrderCipher();
  OrderRun run;
  // A copy, so a change to the shared settings while the run shows boxes and windows does not
  // reach it halfway.
  run.settings = OrderSettings();
  run.customerNumber = CustomerRecord().customerNumber;
  // Filled while the set stands on each card, because the transports report file names only and
  // know nothing of rows.
  QHash<QString, QString> permits;  // order file path -> permit number
  {
    // The block around the steps ends the progress display before a transport starts showing its
    // own status.
    ProgressSteps steps(LangText(QStringLiteral("Creating card files"), QStringLiteral("Skapar kortfiler")),
                        int(selected.size()));
    QStringList usedNames;
    for (const RecordSet::Bookmark bookmark : selected) {
      steps.Step();
      if (EndRequested()) break;
      try {
        cards.GotoBookmark(bookmark);
        const QString path = MakeCardOrderFile(cards, usedNames);
        // An empty path is a refused card, whose box has already been shown; the other cards go
        // on.
        if (path.isEmpty()) continue;
        run.files << path;
        permits.insert(path, cards.FieldByName(QStringLiteral("tillstnr"))->AsString());
      } catch (const AppError &error) {
        MsgInfo(error.message());
      }
    }
  }
  // Nothing is sent once the program is ending: no card is marked sent.
  if (run.files.isEmpty() || EndRequested()) return false;

  const auto transport = Transports().find(run.settings.SendMethod);
  if (transport != Transports().end()) transport->second(run);
  if (run.summary) ShowSummary(run);
  if (run.sent.isEmpty()) return false;

  QStringList sentPermits;
  for (const QString &entry : run.sent) {
    // The transports above report bare names while the keys are full paths, so the second lookup,
    // with the temporary folder put in front, is the one that finds them. The first serves a
    // registered transport that reports whole paths. The second needs the files to lie directly in
    // that folder and GetTempFolder to end with a separator.
    const auto found = permits.constFind(entry);
    if (found != permits.constEnd())
      sentPermits << *found;
    else if (const auto inTemp = permits.constFind(GetTempFolder() + entry); inTemp != permits.constEnd())
      sentPermits << *inTemp;
  }
  for (const RecordSet::Bookmark bookmark : selected) {
    try {
      cards.GotoBookmark(bookmark);
    } catch (const AppError &) {
      // A row that can no longer be reached is passed over so that the rest still get marked.
      continue;
    }
    const QString permit = cards.FieldByName(QStringLiteral("tillstnr"))->AsString();
    bool wasSent = false;
    // Rows are matched by permit number, whatever its case, and not by their place in the
    // selection, since refused cards and failed files leave gaps in sent. An empty number never
    // matches.
    for (const QString &sent : sentPermits)
      if (QString::compare(sent, permit, Qt::CaseInsensitive) == 0) wasSent = !permit.isEmpty();
    if (wasSent) MarkSent(cards);
  }
  // Tells that files went, not that each card was marked: MarkSent shows its own errors and
  // returns nothing.
  return true;
}
