/*
 * Runs one HTTP request through a libcurl easy handle and turns the result into an HttpOutcome.
 * PerformHttpTransfer sets the options, gives the callbacks a Run on its own stack as their user
 * pointer, and blocks in curl_easy_perform. The callbacks note the status, head lines and reasons
 * for stopping in Run and pass data on to the caller's functions. Afterwards libcurl's result code
 * and Run's flags together decide between success, refusal by status and failure.
 */
#include "platform/http_transfer.h"

#include <curl/curl.h>

#include "platform/curl_common.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

// Owns the request header list. libcurl keeps only the pointer it is given, so the list has to
// live as long as the transfer; a null list is fine to free.
struct Slist {
  curl_slist *list = nullptr;
  ~Slist() { curl_slist_free_all(list); }
  // curl_slist_append copies the text, so a temporary may be passed.
  void add(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

// Owns the form, which libcurl reads while the transfer runs. It stays null for Get and Head,
// which curl_mime_free accepts.
struct Mime {
  curl_mime *mime = nullptr;
  ~Mime() { curl_mime_free(mime); }
};

// What the callbacks share during one transfer.
struct Run {
  const HttpTransfer *transfer = nullptr;
  long status = 0;
  QByteArray statusLine;
  bool stoppedByCaller = false;
  // Set when the body of an error answer was cut short on purpose; the libcurl error this causes
  // still counts as a completed transfer.
  bool stoppedOnErrorStatus = false;
  bool tooLarge = false;
  qint64 received = 0;
  // -1 differs from any real count, so the first upload figures are always reported.
  qint64 lastUploadTotal = -1, lastUploadSent = -1;
  QList<QByteArray> headLines;
};

// Takes the first Content-Length line with a valid, non-negative number, whatever the case of its
// name: "content-length: 512" gives 512. A malformed value is passed over and the search goes on.
qint64 AnnouncedLength(const QList<QByteArray> &lines) {
  for (const QByteArray &line : lines) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
      bool ok = false;
      const qint64 length = line.mid(colon + 1).trimmed().toLongLong(&ok);
      if (ok && length >= 0) return length;
    }
  }
  return -1;
}

void Report(const Run *run, HttpStage stage, const QString &subject) {
  if (run->transfer->onStatus) run->transfer->onStatus(stage, subject);
}

// libcurl calls this for each header line, including the blank one that closes a head. A line
// starting with "HTTP/" begins a new head and drops the lines of the one before, so after a 401
// challenge and a second answer the status is that of the second. "HTTP/1.1 404 Not Found" gives
// 404; a status line without a second word gives 0.
size_t OnHeader(char *data, size_t size, size_t count, void *user) {
  auto *run = static_cast<Run *>(user);
  const size_t bytes = size * count;
  const QByteArray line = QByteArray(data, static_cast<qsizetype>(bytes)).trimmed();
  if (line.startsWith("HTTP/")) {
    run->statusLine = line;
    const QList<QByteArray> words = line.split(' ');
    run->status = words.size() > 1 ? words[1].toLong() : 0;
    run->headLines.clear();
  }
  if (!line.isEmpty()) {
    run->headLines.append(line);
  } else if (!run->headLines.isEmpty() && run->transfer->onHead) {
    run->transfer->onHead(run->status, run->headLines, AnnouncedLength(run->headLines));
  }
  return bytes;
}

size_t OnBody(char *data, size_t size, size_t count, void *user) {
  auto *run = static_cast<Run *>(user);
  const size_t bytes = size * count;
  // Returning fewer bytes than were given makes libcurl abort the transfer, so each such return
  // first sets the flag that says why. An error page is dropped here and never reaches onBody.
  if (run->status >= 400) {
    run->stoppedOnErrorStatus = true;
    return 0;
  }
  const qint64 most = run->transfer->maxBodyBytes;
  // Catches a body that grows past the limit without having announced it. received never exceeds
  // the limit, so the subtraction cannot go negative: with a limit of 1000 and 900 received, a
  // piece of 100 passes and one of 101 stops.
  if (most > 0 && static_cast<qint64>(bytes) > most - run->received) {
    run->tooLarge = true;
    return 0;
  }
  run->received += static_cast<qint64>(bytes);
  if (run->transfer->onBody && !run->transfer->onBody(data, static_cast<qsizetype>(bytes))) {
    run->stoppedByCaller = true;
    return 0;
  }
  return bytes;
}

// libcurl calls this regularly, also when nothing was sent since the last call, so an unchanged
// pair of counts is filtered out. A non-zero return aborts the transfer.
int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t upTotal, curl_off_t upNow) {
  auto *run = static_cast<Run *>(user);
  if (!run->transfer->onUpload || upTotal <= 0) return 0;
  if (upTotal == run->lastUploadTotal && upNow == run->lastUploadSent) return 0;
  run->lastUploadTotal = upTotal;
  run->lastUploadSent = upNow;
  if (!run->transfer->onUpload(upTotal, upNow)) {
    run->stoppedByCaller = true;
    return 1;
  }
  return 0;
}

// Runs for each address libcurl tries, so one transfer can report Connecting several times. With a
// proxy the address is the proxy's.
curl_socket_t OnOpenSocket(void *user, curlsocktype, curl_sockaddr *address) {
  Report(static_cast<Run *>(user), HttpStage::Connecting, SocketAddressText(&address->addr));
  return OpenCurlSocket(address);
}

// libcurl calls this when the connection is ready, TLS handshake included, and just before it
// sends a request. It may run again when a challenge makes libcurl repeat the request.
int OnConnected(void *user, char *, char *, int, int) {
  Report(static_cast<Run *>(user), HttpStage::Connected, QString());
  return CURL_PREREQFUNC_OK;
}

int OnCloseSocket(void *user, curl_socket_t socketHandle) {
  auto *run = static_cast<Run *>(user);
  Report(run, HttpStage::Disconnecting, QString());
  const int result = CloseCurlSocket(socketHandle);
  Report(run, HttpStage::Disconnected, QString());
  return result;
}

QString HostOf(const QByteArray &url) {
  QString host;
  CURLU *parsed = curl_url();
  char *part = nullptr;
  if (curl_url_set(parsed, CURLUPART_URL, url.constData(), CURLU_GUESS_SCHEME) == CURLUE_OK &&
      curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = QString::fromUtf8(part);
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  return host;
}

}  // namespace

HttpOutcome PerformHttpTransfer(const HttpTransfer &transfer) {
  // Has to come before curl_easy_init, which would otherwise do the global setup itself.
  CurlGlobalInitOnce();
  HttpOutcome outcome;
  CURL *handle = curl_easy_init();
  if (!handle) {
    outcome.errorText = QStringLiteral("libcurl could not start a transfer");
    return outcome;
  }
  // run, errorBuffer, headers and mime are used by libcurl through pointers, so they must stay in
  // scope until the handle is cleaned up.
  Run run;
  run.transfer = &transfer;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  Slist headers;
  Mime mime;
  QByteArray caPem;
  const QByteArray user = transfer.user.toUtf8(), password = transfer.password.toUtf8();
  const QByteArray proxyHost = transfer.proxyHost.toUtf8();
  const QByteArray proxyUser = transfer.proxyUser.toUtf8(), proxyPassword = transfer.proxyPassword.toUtf8();

  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
  // Keeps libcurl from using signals for its timeouts, which would disturb other threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_URL, transfer.url.constData());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // A 3xx answer therefore ends as a completed transfer without an error; its Location line is
  // among those given to onHead.
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  CurlVerifyPeer(handle, transfer.extraCaPem, caPem);

  if (transfer.http11) curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  if (transfer.fileTime) curl_easy_setopt(handle, CURLOPT_FILETIME, 1L);
  if (transfer.connectTimeoutMs > 0) curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, transfer.connectTimeoutMs);
  if (transfer.stallTimeoutSec > 0) {
    // A floor of 1 byte per second makes this a check for stalls only: a slow transfer that keeps
    // moving goes on.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, transfer.stallTimeoutSec);
  }
  if (transfer.overallTimeoutSec > 0) curl_easy_setopt(handle, CURLOPT_TIMEOUT, transfer.overallTimeoutSec);
  // A HEAD announces the document's length, which no body follows.
  if (transfer.maxBodyBytes > 0 && transfer.method != HttpTransfer::Method::Head)
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBodyBytes));

  if (!user.isEmpty()) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, password.constData());
    // CURLAUTH_ONLY with one method: first ask without credentials, then
    // answer the server's challenge with that method only.
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH,
                     transfer.basicUpFront ? CURLAUTH_BASIC : (CURLAUTH_BASIC | CURLAUTH_ONLY));
  }

  // An empty proxy also keeps the environment's proxy variables out.
  curl_easy_setopt(handle, CURLOPT_PROXY, proxyHost.constData());
  if (!proxyHost.isEmpty()) {
    curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    curl_easy_setopt(handle, CURLOPT_PROXYPORT, static_cast<long>(transfer.proxyPort));
    if (!proxyUser.isEmpty()) {
      curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, proxyUser.constData());
      curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
      curl_easy_setopt(handle, CURLOPT_PROXYAUTH, CURLAUTH_BASIC);
    }
    // Without this the proxy's answer to CONNECT would reach OnHeader and be taken for a head from
    // the server.
    curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  }

  if (!transfer.accept.isEmpty()) headers.add("Accept: " + transfer.accept);
  if (!transfer.contentType.isEmpty()) headers.add("Content-Type: " + transfer.contentType);

  switch (transfer.method) {
    case HttpTransfer::Method::Get:
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      break;
    case HttpTransfer::Method::Head:
      curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
      break;
    case HttpTransfer::Method::PostForm:
      mime.mime = curl_mime_init(handle);
      for (const HttpFormPart &part : transfer.form) {
        curl_mimepart *field = curl_mime_addpart(mime.mime);
        curl_mime_name(field, part.name.constData());
        // The size is passed explicitly, so data with zero bytes in it is sent whole.
        curl_mime_data(field, part.data.constData(), static_cast<size_t>(part.data.size()));
        if (!part.fileName.isEmpty()) curl_mime_filename(field, part.fileName.toUtf8().constData());
        if (!part.contentType.isEmpty()) curl_mime_type(field, part.contentType.constData());
      }
      curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime.mime);
      // A name with nothing after the colon removes the header. libcurl could otherwise send
      // "Expect: 100-continue" and hold the body back while it waits for an interim answer.
      headers.add("Expect:");
      break;
  }
  // Set only after the switch, because the first add() changes the list from null and PostForm
  // adds a line of its own.
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.list);

  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &run);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &run);
  // Progress is off by default, and OnProgress would not be called without this.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &run);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
  curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, &run);
  curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, OnConnected);
  curl_easy_setopt(handle, CURLOPT_PREREQDATA, &run);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
  curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, &run);

  Report(&run, HttpStage::Resolving, HostOf(proxyHost.isEmpty() ? transfer.url : proxyHost));
  const CURLcode code = curl_easy_perform(handle);

  curl_off_t length = -1;
  if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK) outcome.contentLength = length;
  curl_off_t documentTime = -1;
  if (transfer.fileTime && curl_easy_getinfo(handle, CURLINFO_FILETIME_T, &documentTime) == CURLE_OK)
    outcome.fileTime = documentTime;
  outcome.status = run.status;
  outcome.statusLine = run.statusLine;
  outcome.stoppedByCaller = run.stoppedByCaller;
  // When OnBody refuses an error page libcurl returns a write error, yet the answer did arrive. A
  // 404 with a page is thus completed, and gets ServerRefused below.
  outcome.completed = code == CURLE_OK || run.stoppedOnErrorStatus;
  if (!outcome.completed)
    outcome.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
  outcome.error.host = HostOf(transfer.url);
  // Tested first, since both cases leave completed false and would otherwise get the general
  // failure. libcurl's own code covers an announced length over the limit, tooLarge a body that
  // OnBody stopped.
  if (run.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    outcome.error.failure = NetFailure::TooLarge;
    outcome.error.detail = QStringLiteral("the body passed %1 bytes").arg(transfer.maxBodyBytes);
  } else if (!outcome.completed && !run.stoppedByCaller) {
    outcome.error.failure = CurlCodeFailure(code);
    outcome.error.detail = outcome.errorText;
    // Stays 0 without a proxy or a tunnel. A 407 to a plain http request comes as an ordinary
    // status and ends as ServerRefused.
    long proxyStatus = 0;
    if (!proxyHost.isEmpty()) curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &proxyStatus);
    // A proxy refusing its credentials answers the tunnel 407 (some 401).
    const bool proxyRefused = proxyStatus == 407 || proxyStatus == 401;
    // The proxy is named as the failing host when it was the one not found or the one refusing.
    if (code == CURLE_COULDNT_RESOLVE_PROXY || proxyRefused) outcome.error.host = HostOf(proxyHost);
    if (proxyRefused) outcome.error.failure = NetFailure::LoginRefused;
  } else if (outcome.completed && outcome.status >= 400) {
    outcome.error.failure = NetFailure::ServerRefused;
    outcome.error.detail = QString::fromLatin1(outcome.statusLine);
  }
  // A connection still open is closed here, which calls OnCloseSocket and through it the caller's
  // onStatus; run and transfer must still be alive. The curl_easy_getinfo calls have to come
  // before.
  curl_easy_cleanup(handle);
  return outcome;
}

QString HttpStageText(HttpStage stage, const QString &subject) {
  switch (stage) {
    case HttpStage::Resolving: return QStringLiteral("Resolving hostname %1.").arg(subject);
    case HttpStage::Connecting: return QStringLiteral("Connecting to %1.").arg(subject);
    case HttpStage::Connected: return QStringLiteral("Connected.");
    case HttpStage::Disconnecting: return QStringLiteral("Disconnecting.");
    case HttpStage::Disconnected: return QStringLiteral("Disconnected.");
  }
  return QString();
}

}  // namespace platform
