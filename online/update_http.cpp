/*
 * Carries out one GET or HEAD at a time and keeps its result in file-level variables that the
 * small accessors read. Prepare clears the old error, checks the request and fills the transfer;
 * only then does a BusyMark hold the busy flag, while RunWaiting performs the transfer and
 * Succeeded turns the outcome into the stored error, length and time. The caller's events are
 * served during the wait, so a handler can call back in here; the flag makes Prepare refuse that
 * call.
 */
#include "online/update_http.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QSaveFile>
#include <atomic>
#include <thread>

#include "common/files/save_file.h"
#include "common/net/http_helper.h"
#include "common/net/net_errors.h"
#include "common/net/network_limits.h"
#include "common/text/date_time_value.h"
#include "common/text/rounding.h"
#include "common/text/tagged_records.h"
#include "online/online_transport.h"
#include "platform/codecs.h"
#include "platform/http_transfer.h"

namespace {

// A plain bool with no lock, so requests must come from one thread; what it stops is a second call
// made from an event served during the wait.
bool busy = false;
// Set only by a successful request: after a failed one, this and lastModified still describe the
// last success.
qint64 lastLength = -1;
double lastModified = 0;
QString lastError;
platform::NetError lastNetError;

void SetError(const platform::NetError &error) {
  lastNetError = error;
  lastError = NetErrorText(error);
}

// Runs the transfer on a worker thread; the calling thread serves its
// events meanwhile and runs Progress for each new percentage.
platform::HttpOutcome RunWaiting(platform::HttpTransfer &transfer, const HttpSyncProgress &progress) {
  // Without an application object there are no events to serve: the transfer runs on the calling
  // thread and Progress isn't called.
  if (!QCoreApplication::instance()) return platform::PerformHttpTransfer(transfer);
  QObject context;
  QEventLoop loop;
  std::atomic<qint64> length{-1};
  qint64 received = 0;
  int reported = -1;
  if (progress) {
    auto head = transfer.onHead;
    transfer.onHead = [head, &length](long status, const QList<QByteArray> &lines, qint64 announced) {
      length = announced;
      if (head) head(status, lines, announced);
    };
    auto body = transfer.onBody;
    transfer.onBody = [&, body](const char *data, qsizetype size) {
      if (body && !body(data, size)) return false;
      received += size;
      const qint64 total = length;
      if (total <= 0) return true;
      const int percent = static_cast<int>(RoundHalfEven(static_cast<double>(received) / total * 100.0));
      // With 1000 bytes announced, 250 received give 25; 2 more bytes still give 25 and post
      // nothing.
      if (percent != reported) {
        reported = percent;
        // Posted to context, which lives in the waiting thread, so Progress runs there and not on
        // the worker.
        QMetaObject::invokeMethod(&context, [progress, percent] { progress(percent); }, Qt::QueuedConnection);
      }
      return true;
    };
  }
  platform::HttpOutcome outcome;
  std::thread worker([&] {
    outcome = platform::PerformHttpTransfer(transfer);
    // Queued, not called directly: a quit before exec has started would be lost, while a posted
    // one waits for the loop. It also follows the percentages posted earlier, so those are
    // delivered first.
    QMetaObject::invokeMethod(&context, [&loop] { loop.quit(); }, Qt::QueuedConnection);
  });
  loop.exec();
  // The join must come before the return, since the worker uses outcome, context and loop from
  // this stack frame.
  worker.join();
  return outcome;
}

// Made only after Prepare has returned true, as Prepare refuses while busy is set; the destructor
// frees the flag on every return path.
struct BusyMark {
  BusyMark() { busy = true; }
  ~BusyMark() { busy = false; }
};

// The transfer of a request, or false with lastError set. A request into a
// file has the limits of a download, at most the options' "ExpectedSize";
// every other one those of a text reply.
bool Prepare(const QString &url, const HttpProxyParams &options, platform::HttpTransfer::Method method,
             bool toFile, platform::HttpTransfer &transfer) {
  SetError({});
  if (busy) {
    lastError = QStringLiteral("En hämtning pågår redan.");
    lastNetError = {platform::NetFailure::Other, QString(), lastError};
    return false;
  }
  if (url.trimmed().isEmpty()) {
    SetError({platform::NetFailure::NoAddress, QString(), url});
    return false;
  }
  // CheckOnlineAddress puts its reason in lastError, so lastNetError is filled by hand; SetError
  // would replace that text.
  if (!CheckOnlineAddress(url, lastError)) {
    lastNetError = {platform::NetFailure::NoAddress, platform::NetAddressHost(url), lastError};
    return false;
  }
  const bool encoded = GetTagValue(QStringLiteral("UrlEncoded"), options) == QLatin1String("1");
  transfer.method = method;
  transfer.url = (encoded ? url : UrlPathEncode(url)).toUtf8();
  transfer.http11 = true;
  transfer.fileTime = true;
  const NetLimits limits = NetworkLimits(toFile ? NetKind::Download : NetKind::TextReply);
  transfer.connectTimeoutMs = limits.connectMs;
  transfer.stallTimeoutSec = limits.stallSec;
  transfer.overallTimeoutSec = limits.overallSec;
  transfer.maxBodyBytes =
      toFile ? DownloadLimit(GetTagInt(QStringLiteral("ExpectedSize"), options, 0)) : limits.maxReplyBytes;
  transfer.extraCaPem = HttpExtraCaPem();
  transfer.proxyHost = GetTagValue(QStringLiteral("proxy"), options);
  if (!transfer.proxyHost.isEmpty()) {
    const qint64 port = GetTagInt(QStringLiteral("proxyport"), options, 80);
    // A port outside 1 to 65535 falls back to 80: both 0 and 70000 give 80.
    transfer.proxyPort = port > 0 && port < 65536 ? static_cast<int>(port) : 80;
    transfer.proxyUser = GetTagValue(QStringLiteral("proxyuserid"), options);
    transfer.proxyPassword = GetTagValue(QStringLiteral("proxypassword"), options);
  }
  return true;
}

// True for a complete answer below 400; else lastError says why.
bool Succeeded(const platform::HttpOutcome &outcome) {
  if (outcome.error.failed()) {
    SetError(outcome.error);
    return false;
  }
  // A 404 fails with its status line as the text, while a 304 passes.
  if (!outcome.completed || outcome.status >= 400 || outcome.status == 0) {
    SetError({platform::NetFailure::Other, outcome.error.host,
              outcome.completed ? QString::fromLatin1(outcome.statusLine) : outcome.errorText});
    return false;
  }
  SetError({});
  lastLength = outcome.contentLength;
  lastModified = outcome.fileTime >= 0 ? QDateTimeToDateTime(QDateTime::fromSecsSinceEpoch(outcome.fileTime)) : 0;
  return true;
}

}  // namespace

HttpProxyParams MakeHttpProxyParams(bool useProxy, const QString &proxyAddress, const QString &proxyPort) {
  if (!useProxy) return QString();
  const ProxyAddressParts parts = SplitProxyAddress(proxyAddress);
  QString options;
  options = SetTagValue(QStringLiteral("proxy"), parts.host, options);
  options = SetTagValue(QStringLiteral("proxyport"), proxyPort, options);
  options = SetTagValue(QStringLiteral("proxyuserid"), parts.user, options);
  options = SetTagValue(QStringLiteral("proxypassword"), parts.password, options);
  return options;
}

QString UrlPathEncode(const QString &Url) { return UrlEncodeText(Url); }

qint64 HttpLastContentLength() { return lastLength; }
double HttpLastModified() { return lastModified; }
QString HttpSyncLastError() { return lastError; }
platform::NetError HttpSyncLastNetError() { return lastNetError; }

bool HttpGetSync(const QString &Url, QString &Target, const HttpProxyParams &Options, const HttpSyncProgress &Progress) {
  platform::HttpTransfer transfer;
  if (!Prepare(Url, Options, platform::HttpTransfer::Method::Get, !Target.isEmpty(), transfer)) return false;
  const BusyMark mark;
  QByteArray body;
  std::unique_ptr<QSaveFile> file;
  if (Target.isEmpty()) {
    transfer.onBody = [&body](const char *data, qsizetype size) {
      body.append(data, size);
      return true;
    };
  } else {
    file = std::make_unique<QSaveFile>(Target);
    if (!file->open(QIODevice::WriteOnly)) {
      SetError({platform::NetFailure::LocalFile, QString(), file->errorString()});
      return false;
    }
    QSaveFile *out = file.get();
    // A short write returns false to stop the transfer; stoppedByCaller then leads to the file's
    // own error below.
    transfer.onBody = [out](const char *data, qsizetype size) { return out->write(data, size) == size; };
  }
  const platform::HttpOutcome outcome = RunWaiting(transfer, Progress);
  if (!Succeeded(outcome) || outcome.stoppedByCaller) {
    // The file's error text is read before cancelWriting, which sets an error of its own.
    if (outcome.stoppedByCaller && file) SetError({platform::NetFailure::LocalFile, QString(), file->errorString()});
    if (file) {
      // After cancelWriting, commit discards the temporary file, so an existing Target keeps its
      // old content.
      file->cancelWriting();
      file->commit();
    }
    return false;
  }
  if (!file) {
    Target = platform::DecodeCp1252(body);
    return true;
  }
  if (!CommitSaveFile(*file)) {
    SetError({platform::NetFailure::LocalFile, QString(), file->errorString()});
    return false;
  }
  return true;
}

bool HttpHeadSync(const QString &Url, QString &HeaderText, const HttpProxyParams &Options) {
  HeaderText.clear();
  platform::HttpTransfer transfer;
  if (!Prepare(Url, Options, platform::HttpTransfer::Method::Head, false, transfer)) return false;
  const BusyMark mark;
  QList<QByteArray> head;
  transfer.onHead = [&head](long, const QList<QByteArray> &lines, qint64) { head = lines; };
  const platform::HttpOutcome outcome = RunWaiting(transfer, {});
  if (!Succeeded(outcome)) return false;
  // Starts at 1 to leave out the first line of the head: three lines received give two in
  // HeaderText.
  for (qsizetype i = 1; i < head.size(); ++i) HeaderText += QString::fromLatin1(head[i]) + QStringLiteral("\r\n");
  return true;
}
