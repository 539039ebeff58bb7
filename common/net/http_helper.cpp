/*
 * Builds a platform::HttpTransfer from the caller's parameters, runs it on the calling thread and
 * turns the outcome into a result and an error text. GET and POST share the helpers for limits,
 * proxy, extra CA and percentages, but GET streams the body into the caller's device while POST
 * gathers it in memory. Both clear the last error at the start and set it again only on failure.
 * That error is shared between them, so a caller must read it before the next request begins.
 */
#include "common/net/http_helper.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <optional>

#include "common/config/ini_file.h"
#include "common/messages/message_boxes.h"
#include "common/net/net_errors.h"
#include "common/net/network_limits.h"
#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "platform/codecs.h"
#include "platform/http_transfer.h"

namespace {

QString lastErrorText;
platform::NetError lastError;
QString lastStatusText;
qint64 requestNumber = 0;

// The integer value of Key, or nothing when the key is missing or holds no integer.
std::optional<qint64> TagInteger(const QString &key, const QString &record) {
  const qint64 value = GetTagInt(key, record, 0);
  // GetTagInt returns its default when there is no integer, so a 0 is checked by asking again with
  // default 1. A stored 0 gives 0 both times and is kept; a missing key gives 0, then 1, and
  // counts as absent.
  if (value == 0 && GetTagInt(key, record, 1) != 0) return std::nullopt;
  return value;
}

// Sets basicUpFront for both GET and POST. Only the first five characters are compared, in any
// letter case.
bool IsHttps(const QString &url) { return url.left(5).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

void ApplyProxy(const HttpParamList &params, platform::HttpTransfer &transfer) {
  transfer.proxyHost = GetTagValue(QStringLiteral("ProxyServer"), params);
  const std::optional<qint64> port = TagInteger(QStringLiteral("ProxyPort"), params);
  // The range is checked before the cast, which could cut a huge value down to a plausible port.
  // 8080 is kept; 0, 70000 and a missing key all give 80.
  transfer.proxyPort = port && *port > 0 && *port < 65536 ? static_cast<int>(*port) : 80;
  transfer.proxyUser = GetTagValue(QStringLiteral("ProxyUserID"), params);
  transfer.proxyPassword = GetTagValue(QStringLiteral("ProxyPassword"), params);
}

// An absent or unknown ReplyKind falls through to the caller's own kind. Only HttpGetEx asks here;
// a POST keeps the upload limits whatever the record says.
NetKind KindOf(const HttpParamList &params, NetKind otherwise) {
  const QString kind = GetTagValue(QStringLiteral("ReplyKind"), params);
  if (kind.compare(QLatin1String("Picture"), Qt::CaseInsensitive) == 0) return NetKind::Picture;
  if (kind.compare(QLatin1String("Download"), Qt::CaseInsensitive) == 0) return NetKind::Download;
  if (kind.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) return NetKind::TextReply;
  return otherwise;
}

// The limits of the request's kind (network_limits.h), then the request's
// own "ConnectTimeout" (ms), "ReadTimeout" (ms without a byte, rounded up
// to seconds), "TotalTimeout" (ms) and "MaxReplyBytes" where it gives them.
void ApplyLimits(const HttpParamList &params, NetKind kind, platform::HttpTransfer &transfer) {
  // The kind's limits go in first and the request's keys then replace single ones; the other way
  // round they would overwrite what the request asked for. A zero or negative key changes nothing.
  const NetLimits limits = NetworkLimits(kind);
  transfer.connectTimeoutMs = limits.connectMs;
  transfer.stallTimeoutSec = limits.stallSec;
  transfer.overallTimeoutSec = limits.overallSec;
  transfer.maxBodyBytes = limits.maxReplyBytes;
  // Adding 999 rounds up: 1500 ms gives 2 s, and 1 ms gives 1 s where plain division would give 0.
  // The cap matters where long has 32 bits.
  const auto seconds = [](qint64 ms) { return static_cast<long>(qMin<qint64>((ms + 999) / 1000, LONG_MAX)); };
  if (const auto ms = TagInteger(QStringLiteral("ConnectTimeout"), params); ms && *ms > 0)
    transfer.connectTimeoutMs = static_cast<long>(qMin<qint64>(*ms, LONG_MAX));
  if (const auto ms = TagInteger(QStringLiteral("ReadTimeout"), params); ms && *ms > 0)
    transfer.stallTimeoutSec = seconds(*ms);
  if (const auto ms = TagInteger(QStringLiteral("TotalTimeout"), params); ms && *ms > 0)
    transfer.overallTimeoutSec = seconds(*ms);
  if (const auto bytes = TagInteger(QStringLiteral("MaxReplyBytes"), params); bytes && *bytes > 0)
    transfer.maxBodyBytes = *bytes;
}

void SetLastError(const platform::NetError &error) {
  lastError = error;
  lastErrorText = NetErrorText(error);
}

}  // namespace

QByteArray HttpExtraCaPem() {
  const QString named =
      IniFile(GetProgramIniFileName()).ReadValue(QStringLiteral("Internet"), QStringLiteral("CAFil")).value_or(QString());
  if (named.isEmpty()) return QByteArray();
  QFile file(ResolvePathNoCase(ExpandRelativePath(named)));
  if (!file.open(QIODevice::ReadOnly)) {
    // An unreadable file does not stop the request: it goes on without the extra CA.
    qWarning("HTTP: the CA file %s cannot be read", qPrintable(named));
    return QByteArray();
  }
  return file.readAll();
}

namespace {

QString StageText(platform::HttpStage stage, const QString &subject) {
  const QString text = platform::HttpStageText(stage, subject);
  return text + QStringLiteral(" (") + QString::number(static_cast<int>(stage)) + QLatin1Char(')');
}

int Percent(qint64 progress, qint64 total) {
  // Divides as double because whole-number division would give 0 until the last byte; 500 of 2000
  // gives 25.
  return static_cast<int>(RoundHalfEven(static_cast<double>(progress) / static_cast<double>(total) * 100.0));
}

}  // namespace

QString UrlEncodeText(const QString &Url) {
  static const QByteArray kEncoded = "\"*<>#%{}|\\^[]`+";
  QByteArray out;
  // Works on UTF-8 bytes, so one character may become several groups: "å" becomes "%C3%A5". The
  // unsigned cast is needed because a signed char above 0x7F would be negative, and the padding
  // turns a line feed into "%0A" instead of "%A".
  for (const char byte : Url.toUtf8()) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x21 || value > 0x7F || kEncoded.contains(byte)) {
      out += '%';
      out += QByteArray::number(value, 16).toUpper().rightJustified(2, '0');
    } else {
      out += byte;
    }
  }
  return QString::fromLatin1(out);
}

QString HttpLastErrorText() { return lastErrorText; }
platform::NetError HttpLastError() { return lastError; }
QString HttpLastStatusText() { return lastStatusText; }

bool HttpGetEx(QIODevice &Dest, const HttpParamList &Params, const HttpProgress &Progress) {
  SetLastError({});
  const qint64 request = ++requestNumber;
  const QString given = GetTagValue(QStringLiteral("Url"), Params);
  const QString url = GetTagValue(QStringLiteral("UrlEncoded"), Params) == QLatin1String("1") ? given
                                                                                              : UrlEncodeText(given);

  platform::HttpTransfer transfer;
  transfer.url = url.toLatin1();
  ApplyLimits(Params, KindOf(Params, NetKind::TextReply), transfer);
  transfer.user = GetTagValue(QStringLiteral("Username"), Params);
  transfer.password = GetTagValue(QStringLiteral("Password"), Params);
  transfer.basicUpFront = IsHttps(url);
  transfer.accept = GetTagValue(QStringLiteral("Accept"), Params).toUtf8();
  transfer.contentType = GetTagValue(QStringLiteral("Content-Type"), Params).toUtf8();
  ApplyProxy(Params, transfer);
  transfer.extraCaPem = HttpExtraCaPem();
  const qint64 byteLimit = qMax<qint64>(0, TagInteger(QStringLiteral("MaxBytes"), Params).value_or(0));
  const bool extended = GetTagValue(QStringLiteral("ProgressEx"), Params) == QLatin1String("1");
  lastStatusText.clear();

  qint64 total = -1;
  if (Progress) {
    if (GetTagValue(QStringLiteral("NoHeader"), Params) != QLatin1String("1")) {
      // Copied before onStatus and onBody are set, so the HEAD request shares the address, login,
      // proxy and limits but reports no stage and writes nothing to Dest. If it fails, total stays
      // -1 and the GET still runs.
      platform::HttpTransfer head = transfer;
      head.method = platform::HttpTransfer::Method::Head;
      const platform::HttpOutcome headOutcome = platform::PerformHttpTransfer(head);
      if (headOutcome.completed && headOutcome.status < 400 && headOutcome.contentLength >= 0)
        total = static_cast<qint32>(headOutcome.contentLength & 0xFFFFFFFF);
    }
    transfer.onStatus = [](platform::HttpStage stage, const QString &subject) {
      lastStatusText = StageText(stage, subject);
    };
  }

  qint64 received = 0;
  bool cutAtLimit = false;
  bool destFailed = false;
  transfer.onBody = [&](const char *data, qsizetype size) {
    // Takes only what is left up to MaxBytes: with a limit of 1000 and 900 received, a chunk of
    // 300 writes 100 and then stops the transfer. The difference stays positive, since reaching
    // the limit ends the calls.
    const qsizetype take = byteLimit > 0 ? qMin<qint64>(size, byteLimit - received) : size;
    if (Dest.write(data, take) != take) {
      destFailed = true;
      return false;
    }
    received += take;
    if (byteLimit > 0 && received >= byteLimit) {
      cutAtLimit = true;
      return false;
    }
    // Plain progress stays silent without a known total; the extended form still reports the byte
    // count, with -1 as the percentage. The chunk that reaches MaxBytes returns earlier and is not
    // reported.
    if (Progress && (total >= 1 || extended)) {
      const int percent = total > 0 ? Percent(received, total) : -1;
      if (extended) {
        QString record;
        if (total > 0) record = SetTagInt(QStringLiteral("Percent"), record, percent);
        record = SetTagInt(QStringLiteral("TotalBytes"), record, total);
        record = SetTagInt(QStringLiteral("ProgressBytes"), record, received);
        record = SetTagInt(QStringLiteral("HttpComp"), record, request);
        Progress(percent, record);
      } else if (total > 0) {
        Progress(percent, QString());
      }
    }
    return true;
  };

  const platform::HttpOutcome outcome = platform::PerformHttpTransfer(transfer);
  bool result = outcome.completed && outcome.status < 400;
  // Checked before the outcome, because a transfer stopped by our own callback need not count as
  // completed although the caller got all it asked for.
  if (cutAtLimit) {
    result = true;
  } else if (destFailed) {
    // The device's own error text is used here, as the transfer knows only that the callback
    // stopped it.
    SetLastError({platform::NetFailure::LocalFile, outcome.error.host, Dest.errorString()});
  } else if (!result) {
    // A reply of 400 or above may carry no transfer error, so the status line becomes the detail
    // of an Other failure.
    SetLastError(outcome.error.failed() ? outcome.error
                                        : platform::NetError{platform::NetFailure::Other, outcome.error.host,
                                                             QString::fromLatin1(outcome.statusLine)});
  }

  if (GetTagValue(QStringLiteral("Test"), Params) == QLatin1String("1")) {
    ShowFormatBox(LangText(QStringLiteral("Url: %s\r\n\r\nFile: %s\r\n\r\nReported size: %d bytes\r\n\r\nReceived size: %d bytes"),
                           QStringLiteral("Url: %s\r\n\r\nFil: %s\r\n\r\nRapporterad storlek: %d bytes\r\n\r\nHämtad storlek: %d bytes")),
                  {url, GetTagValue(QStringLiteral("Filename"), Params), total, Dest.size()});
  }
  return result;
}

bool HttpGetToString(QString &Text, const HttpParamList &Params, const HttpProgress &Progress) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  const bool result = HttpGetEx(buffer, Params, Progress);
  // Decoded on failure too: Text then holds whatever arrived before the transfer ended, so the
  // result must be checked first.
  Text = platform::DecodeCp1252(buffer.data());
  return result;
}

void HttpPostMultipartEx(const QString &Url, const QString &Fields, const QString &Files,
                         const QString &FileTypes, const HttpParamList &Params,
                         const HttpProgress &Progress, QString &Response) {
  Response.clear();
  SetLastError({});
  platform::HttpTransfer transfer;
  transfer.method = platform::HttpTransfer::Method::PostForm;
  transfer.url = Url.toUtf8();
  ApplyLimits(Params, NetKind::OrderUpload, transfer);
  ApplyProxy(Params, transfer);
  transfer.basicUpFront = IsHttps(Url);
  if (HasTag(QStringLiteral("UserID"), Params)) {
    transfer.user = GetTagValue(QStringLiteral("UserID"), Params);
    transfer.password = GetTagValue(QStringLiteral("Password"), Params);
  }
  transfer.extraCaPem = HttpExtraCaPem();

  for (int i = 0, count = CountTabFields(Fields); i < count; ++i) {
    const QString key = GetTabFieldKey(i, Fields);
    // An entry without a key is skipped, while one with an empty value is still sent as an empty
    // field.
    if (!key.isEmpty()) transfer.form.append({key.toUtf8(), GetTagValueAt(i, Fields).toUtf8(), QString(), QByteArray()});
  }
  for (int i = 0, count = CountTabFields(Files); i < count; ++i) {
    const QString key = GetTabFieldKey(i, Files);
    if (key.isEmpty()) continue;
    const QString path = GetTagValueAt(i, Files);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      throw FileError(LangFormat(QStringLiteral("File \"%s\" cannot be read."),
                                 QStringLiteral("Filen \"%s\" kan inte läsas."), {path}));
    QString type = GetTagValue(key, FileTypes);
    if (type.isEmpty()) type = QStringLiteral("image/pjpeg");
    // Each file is read whole into the form, so all of them are in memory together until the
    // transfer is over.
    transfer.form.append({key.toUtf8(), file.readAll(), ExtractFileNameEx(path, true), type.toUtf8()});
  }

  if (Progress) {
    // Capturing Progress by reference holds because the transfer runs and ends within this call.
    transfer.onUpload = [&Progress](qint64 total, qint64 sent) {
      Progress(Percent(sent, total), QString());
      return true;
    };
  }
  QByteArray body;
  transfer.onBody = [&body](const char *data, qsizetype size) {
    body.append(data, size);
    return true;
  };

  const platform::HttpOutcome outcome = platform::PerformHttpTransfer(transfer);
  if (outcome.completed && outcome.status < 400) {
    Response = platform::DecodeCp1252(body);
  } else {
    platform::NetError error = outcome.error;
    // A refused request can complete without a transfer error; marking it Other makes it count as
    // a failure when the text is made.
    if (!error.failed()) error.failure = platform::NetFailure::Other;
    if (outcome.completed) error.detail = QUrl::fromPercentEncoding(outcome.statusLine);
    SetLastError(error);
  }
  // The error was cleared at the start, so text here belongs to this request and replaces the
  // empty Response.
  if (!lastErrorText.isEmpty()) Response = lastErrorText;
}
