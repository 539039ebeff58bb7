#include "online/send_mail.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QThread>
#include <QUuid>
#include <atomic>

#include "common/config/program_ini.h"
#include "common/crypto/encrypted_files.h"
#include "common/messages/message_boxes.h"
#include "common/net/http_helper.h"
#include "common/net/net_errors.h"
#include "common/net/network_limits.h"
#include "common/text/date_time_value.h"
#include "common/text/lang.h"
#include "common/text/log_file.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/format_text.h"
#include "common/text/tagged_records.h"
#include "common/worker_thread.h"
#include "online/online_transport.h"
#include "platform/smtp_transfer.h"

namespace {

const QString kInternet = QStringLiteral("Internet");
const QString kHidden = QStringLiteral("-1");
const QString kCipherMark = QStringLiteral("Encrypted.Hex:");

std::atomic<bool> busy{false};

MailComposer &Composer() {
  static MailComposer composer;
  return composer;
}

QStringList TabItems(const QString &list) {
  QStringList items;
  for (const QString &item : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    if (!item.trimmed().isEmpty()) items << item.trimmed();
  return items;
}

bool IsAscii(const QString &text) {
  for (const QChar c : text)
    if (c.unicode() > 0x7E || c.unicode() < 0x20) return false;
  return true;
}

// A header text, as RFC 2047 encoded words when it is not plain ASCII.
QByteArray HeaderText(const QString &text) {
  if (IsAscii(text)) return text.toLatin1();
  QByteArray out;
  // Encoded words of at most 45 bytes each, never splitting a character.
  QByteArray chunk;
  for (const QChar c : text) {
    const QByteArray bytes = QString(c).toUtf8();
    if (chunk.size() + bytes.size() > 45 && !c.isLowSurrogate()) {
      out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
      chunk.clear();
    }
    chunk += bytes;
  }
  if (!chunk.isEmpty()) out += (out.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + chunk.toBase64() + "?=";
  return out;
}

QByteArray Base64Lines(const QByteArray &data) {
  const QByteArray encoded = data.toBase64();
  QByteArray out;
  for (qsizetype i = 0; i < encoded.size(); i += 76) out += encoded.mid(i, 76) + "\r\n";
  return out;
}

QByteArray ZoneOffset(const QDateTime &moment) {
  const int seconds = moment.offsetFromUtc();
  const int minutes = qAbs(seconds) / 60;
  return (seconds < 0 ? "-" : "+") + QByteArray::number(minutes / 60).rightJustified(2, '0') +
         QByteArray::number(minutes % 60).rightJustified(2, '0');
}

struct SmtpTarget {
  QString host;  // as given, for the messages and the log
  platform::SmtpMessage smtp;
};

QString SmtpPassword() {
  const QString stored = ReadIniString(kInternet, QStringLiteral("SmtpPassword"));
  QString password;
  ReadIniStringDecoded(kInternet, QStringLiteral("SmtpPassword"), QString(), password);
  // A password typed into the file in the clear is stored enciphered from
  // its first use on.
  if (!stored.isEmpty() && !stored.startsWith(kCipherMark, Qt::CaseInsensitive))
    WriteIniValueEncrypted(kInternet, QStringLiteral("SmtpPassword"), password);
  return password;
}

SmtpTarget TargetOf(const QString &options) {
  SmtpTarget target;
  target.host = GetTagValue(QStringLiteral("Host"), options);
  QString host = target.host;
  int port = static_cast<int>(GetTagInt(QStringLiteral("Port"), options, 25));
  const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
  if (colon >= 0 && !host.endsWith(QLatin1Char(']'))) {
    bool ok = false;
    const int given = host.mid(colon + 1).toInt(&ok);
    if (ok) port = given;
    host = host.left(colon);
  }
  if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
  target.smtp.host = host;
  target.smtp.port = port > 0 && port < 65536 ? port : 25;
  target.smtp.user = GetTagValue(QStringLiteral("UserID"), options);
  QString password;
  DecodeIniValue(GetTagValue(QStringLiteral("Password"), options), password);
  if (target.smtp.user.isEmpty()) target.smtp.user = ReadIniString(kInternet, QStringLiteral("SmtpUser"));
  if (password.isEmpty() && !target.smtp.user.isEmpty()) password = SmtpPassword();
  target.smtp.password = password;
  // A login goes only over TLS, unless the ini allows the password in the clear.
  target.smtp.tlsRequired = DemandsTls(ReadTlsUse(SmtpTlsKey), !target.smtp.user.isEmpty());
  target.smtp.extraCaPem = HttpExtraCaPem();
  const NetLimits limits = NetworkLimits(NetKind::Mail);
  target.smtp.connectTimeoutMs = limits.connectMs;
  target.smtp.stallTimeoutSec = limits.stallSec;
  target.smtp.overallTimeoutSec = limits.overallSec;
  target.smtp.replyTimeoutSec = limits.stallSec;
  return target;
}

void AddRecipients(platform::SmtpMessage &smtp, const QString &list) {
  if (list == kHidden) return;
  for (const QString &entry : TabItems(list)) smtp.recipients << MailAddressOf(entry).toUtf8();
}

// The outcome of one exchange: empty when sent, else the box's text and the
// log's text.
struct Exchange {
  bool sent = false;
  QString shown, logged;
  platform::NetError error;
};

Exchange Deliver(const MailMessage &message, const SmtpTarget &given) {
  Exchange exchange;
  const QString sendFormat = LangText(QStringLiteral("Failed to send message via %s"),
                                      QStringLiteral("Misslyckades att skicka meddelande via %s"));
  const QString headerError = CheckMailHeaders(message);
  if (!headerError.isEmpty()) {
    exchange.shown = FormatText(sendFormat, {given.host}) + QStringLiteral("\r\n") + headerError;
    exchange.logged = exchange.shown;
    return exchange;
  }
  SmtpTarget target = given;
  target.smtp.sender = MailAddressOf(message.from).toUtf8();
  AddRecipients(target.smtp, message.to);
  AddRecipients(target.smtp, message.cc);
  AddRecipients(target.smtp, message.bcc);
  target.smtp.content = ComposeMailContent(message);
  const platform::SmtpOutcome outcome = platform::SendSmtpMessage(target.smtp);
  exchange.sent = outcome.sent;
  if (outcome.sent) return exchange;
  exchange.error = outcome.error;
  const QString why = NetErrorText(outcome.error);
  exchange.logged = FormatText(sendFormat, {given.host}) + QStringLiteral("\r\n") + why;
  exchange.shown = outcome.connected
                       ? exchange.logged
                       : LangFormat(QStringLiteral("Failed to connect to %s"), QStringLiteral("Misslyckades att ansluta till %s"),
                                    {given.host}) +
                             QStringLiteral("\r\n") + why;
  return exchange;
}

// The log's fields: the non-empty ones, each closed by a TAB.
QString LogFields(const MailMessage &message, const QString &host) {
  QString record;
  const QString hidden = kHidden;
  const std::pair<const char *, QString> fields[] = {
      {"From", message.from},
      {"To", message.to},
      {"CC", message.cc == hidden ? QString() : message.cc},
      {"BCC", message.bcc == hidden ? QString() : message.bcc},
      {"Subject", message.subject},
      {"Host", host}};
  for (const auto &[key, value] : fields)
    if (!value.isEmpty()) record += QString::fromLatin1(key) + QLatin1Char('=') + value + QLatin1Char('\t');
  return record;
}

}  // namespace

QString &SmtpOptions() {
  static QString options;
  return options;
}

QString MailAddressOf(const QString &entry) {
  const qsizetype open = entry.indexOf(QLatin1Char('<'));
  if (open < 0) return entry.trimmed();
  const qsizetype close = entry.indexOf(QLatin1Char('>'), open);
  return entry.mid(open + 1, close < 0 ? -1 : close - open - 1).trimmed();
}

QString CheckMailHeaders(const MailMessage &message) {
  for (const QString *field : {&message.from, &message.to, &message.cc, &message.bcc, &message.name, &message.subject})
    if (field->contains(QLatin1Char('\r')) || field->contains(QLatin1Char('\n')))
      return LangText(QStringLiteral("Invalid character in e-mail address or subject."),
                      QStringLiteral("Ogiltigt tecken i e-postadress eller ämne."));
  return QString();
}

QByteArray ComposeMailContent(const MailMessage &message) {
  QByteArray out;
  const QString from = MailAddressOf(message.from);
  if (!message.name.isEmpty() && message.name != kHidden)
    out += "From: " + HeaderText(message.name) + " <" + from.toUtf8() + ">\r\n";
  else
    out += "From: " + from.toUtf8() + "\r\n";
  out += "To: " + TabItems(message.to).join(QStringLiteral(", ")).toUtf8() + "\r\n";
  if (message.cc != kHidden && !TabItems(message.cc).isEmpty())
    out += "Cc: " + TabItems(message.cc).join(QStringLiteral(", ")).toUtf8() + "\r\n";
  out += "Subject: " + HeaderText(message.subject) + "\r\n";
  const QDateTime now = DateTimeToQDateTime(Now());
  out += "Date: " + QLocale::c().toString(now, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
         ZoneOffset(now) + "\r\n";
  const QByteArray domain = from.contains(QLatin1Char('@')) ? from.section(QLatin1Char('@'), -1).toUtf8() : "localhost";
  out += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + domain + ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  const QByteArray boundary = "=_morvik_" + QUuid::createUuid().toByteArray(QUuid::Id128);
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  const bool html = message.body.contains(QLatin1String("<html>"), Qt::CaseInsensitive);
  out += "--" + boundary + "\r\n";
  out += QByteArray("Content-Type: ") + (html ? "text/html" : "text/plain") + "; charset=UTF-8\r\n";
  out += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64Lines(message.body.toUtf8());
  for (const QString &path : message.attachments) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString name = QFileInfo(path).fileName();
    const QByteArray quoted = IsAscii(name) ? '"' + name.toLatin1().replace('"', "") + '"' : HeaderText(name);
    out += "--" + boundary + "\r\n";
    out += "Content-Type: application/octet-stream; name=" + quoted + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; filename=" + quoted + "\r\n\r\n";
    out += Base64Lines(file.readAll());
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

void SetMailComposer(MailComposer composer) { Composer() = std::move(composer); }

bool SendMail(QString &From, QString &To, QString &CC, QString &BCC, QString &Subject, QString &Body, QString &Name,
              int Mode, const QString &Caption, const QString &Fields, const QString &Attachments) {
  while (busy.load()) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  if (Mode == 1 || Mode == 2 || Mode == -1) {
    if (!Composer()) return false;
    MailComposerValues values{From, To, CC, BCC, Subject, Body, Name, Mode, Caption, Fields, Attachments};
    if (!Composer()(values)) return false;
    From = values.from;
    To = values.to;
    CC = values.cc;
    BCC = values.bcc;
    Subject = values.subject;
    Body = values.body;
    Name = values.name;
    if (Mode != 1) return Mode == 2;
  }
  MailMessage message{From, To, CC, BCC, Subject, Body, Name, TabItems(Attachments)};
  const SmtpTarget target = TargetOf(SmtpOptions());
  if (Mode == 10) {
    // The worker only sends: nothing of the user interface is made, shown
    // or freed there.
    busy.store(true);
    DoWithThread(
        [message, target] {
          struct Clear {
            ~Clear() { busy.store(false); }
          } clear;
          Deliver(message, target);
        },
        false, 0);
    return false;
  }
  if (Mode != 0 && Mode != 1) return false;
  const Exchange exchange = Deliver(message, target);
  if (exchange.sent) {
    WriteMailLog(QString(), LogFields(message, target.host));
    return true;
  }
  LogNetError(QStringLiteral("SMTP"), exchange.error);
  MsgBox(exchange.shown, MB_OK | MB_ICONERROR);
  WriteMailLog(exchange.logged, LogFields(message, target.host));
  return false;
}

void WriteMailLog(const QString &FailureText, const QString &FieldsRecord) {
  const bool failed = !FailureText.isEmpty();
  const QString folder = IncludeTrailingBackslashIfAny(GetProgramFolder());
  QString target = QStringLiteral("MailLog.txt");
  if (!QFileInfo::exists(ResolvePathNoCase(folder + target))) {
    target = failed ? QStringLiteral("MailLogFailed.txt") : QStringLiteral("MailLogOK.txt");
    if (!QFileInfo::exists(ResolvePathNoCase(folder + target))) return;
  }
  QString record = QStringLiteral("Result=") + (failed ? QStringLiteral("Failed - ") + FailureText : QStringLiteral("OK")) +
                   QLatin1Char('\t') + FieldsRecord;
  if (!record.endsWith(QLatin1Char('\t'))) record += QLatin1Char('\t');
  record.replace(QLatin1Char('='), QStringLiteral(": "));
  record.replace(QLatin1Char('\t'), QStringLiteral(", "));
  WriteLogFile(RedactSecrets(record), true, target);
}
