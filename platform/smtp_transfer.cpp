/*
 * Sends one mail message over SMTP with libcurl and blocks until the transfer ends. The message is
 * first turned into local byte arrays, a recipient list and a read position; curl gets pointers to
 * the list and the position, so both must live until the transfer is over. While it runs, curl
 * pulls the content through the read callback. Afterwards the result code, the connect time and
 * the last reply code are condensed into the outcome, which separates failures before a connection
 * from later ones.
 */
#include "platform/smtp_transfer.h"

#include <cstring>

#include "platform/curl_common.h"

namespace platform {
namespace {

struct Reader {
  const QByteArray *content = nullptr;
  qsizetype offset = 0;
};

// Copies the next piece of the content and advances the offset; 0 tells curl the content has
// ended. With 100 bytes left and room for 64, successive calls return 64, 36 and 0.
size_t OnRead(char *buffer, size_t size, size_t count, void *user) {
  auto *reader = static_cast<Reader *>(user);
  const qsizetype left = reader->content->size() - reader->offset;
  const qsizetype chunk = qMin<qsizetype>(left, static_cast<qsizetype>(size * count));
  if (chunk <= 0) return 0;
  std::memcpy(buffer, reader->content->constData() + reader->offset, static_cast<size_t>(chunk));
  reader->offset += chunk;
  return static_cast<size_t>(chunk);
}

struct Slist {
  curl_slist *list = nullptr;
  ~Slist() { curl_slist_free_all(list); }
  // curl copies the line, so a temporary may be passed; the first append to the null list creates
  // it.
  void add(const QByteArray &line) { list = curl_slist_append(list, line.constData()); }
};

// Codes of a failure before a usable connection stood.
bool IsConnectFailure(CURLcode code) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_USE_SSL_FAILED:  // no STARTTLS where it was demanded
      return true;
    default:
      return false;
  }
}

}  // namespace

SmtpOutcome SendSmtpMessage(const SmtpMessage &message) {
  CurlGlobalInitOnce();
  SmtpOutcome outcome;
  CURL *curl = curl_easy_init();
  if (!curl) {
    outcome.errorText = QStringLiteral("libcurl could not start a transfer");
    return outcome;
  }
  char errorBuffer[CURL_ERROR_SIZE] = {};
  QByteArray caPem;
  const QByteArray host = message.host.toUtf8();
  // Port 465 speaks TLS from the first byte, other ports start in plain text. A host with a colon
  // is taken as an IPv6 address and bracketed, so its colons are not mistaken for the one before
  // the port.
  const QByteArray url = (message.port == 465 ? "smtps://" : "smtp://") +
                         (host.contains(':') ? '[' + host + ']' : host) + ':' + QByteArray::number(message.port);
  const QByteArray user = message.user.toUtf8(), password = message.password.toUtf8();
  const QByteArray sender = '<' + message.sender + '>';
  Slist recipients;
  for (const QByteArray &recipient : message.recipients) recipients.add('<' + recipient + '>');
  Reader reader{&message.content, 0};

  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  // With ALL the transfer fails when the server offers no STARTTLS; with TRY it goes on
  // unencrypted.
  if (message.port != 465)
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(message.tlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  CurlVerifyPeer(curl, message.extraCaPem, caPem);
  if (!user.isEmpty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.constData());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.list);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.content.size()));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, OnRead);
  curl_easy_setopt(curl, CURLOPT_READDATA, &reader);
  if (message.connectTimeoutMs > 0) curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, message.connectTimeoutMs);
  // Gives up when the speed stays below 1 byte a second for this long; zero or less sets no such
  // limit.
  if (message.stallTimeoutSec > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, message.stallTimeoutSec);
  }
  if (message.overallTimeoutSec > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT, message.overallTimeoutSec);
  // The wait for each reply, also for the one after the message's final dot.
  if (message.replyTimeoutSec > 0)
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, message.replyTimeoutSec);

  const CURLcode code = curl_easy_perform(curl);
  curl_off_t connectTime = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime);
  outcome.sent = code == CURLE_OK;
  // A timeout is not among the connect failures, since it can strike before or after connecting;
  // the connect time, still 0 if no connection was made, decides then.
  outcome.connected = outcome.sent || (!IsConnectFailure(code) && connectTime > 0);
  if (!outcome.sent) {
    outcome.errorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    outcome.error = NetError{CurlCodeFailure(code), message.host, outcome.errorText};
    // Stays 0 when no reply came. A 550 turns ConnectionLost or Other into ServerRefused, while a
    // more specific failure is kept.
    long reply = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply);
    // A refusal the server answered with (a recipient or sender refused).
    if (reply >= 400 && (outcome.error.failure == NetFailure::ConnectionLost ||
                         outcome.error.failure == NetFailure::Other))
      outcome.error.failure = NetFailure::ServerRefused;
  }
  curl_easy_cleanup(curl);
  return outcome;
}

}  // namespace platform
