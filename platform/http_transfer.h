// The program's one HTTP client, a thin layer over libcurl. Nothing else
// talks to libcurl. One handle per transfer, run to its end on the calling
// thread; the callbacks run on that thread while it blocks.
//
// Every transfer allows only http and https (redirects are not followed),
// negotiates TLS 1.2 or later, and verifies the peer's certificate and host
// name against the system's CAs plus any extra CA given. No proxy from the
// environment is used.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

#include "platform/net_failure.h"

namespace platform {

// One part of a multipart/form-data body: a field, or a file part when
// fileName is not empty.
struct HttpFormPart {
  QByteArray name;
  QByteArray data;
  QString fileName;
  QByteArray contentType;
};

// Connection stages reported to onStatus, with the host or address they concern.
enum class HttpStage { Resolving = 0, Connecting = 1, Connected = 2, Disconnecting = 3, Disconnected = 4 };

// The log text of a stage ("Connecting to <subject>.", "Disconnected.", ...).
QString HttpStageText(HttpStage stage, const QString &subject);

struct HttpTransfer {
  enum class Method { Get, Head, PostForm };
  Method method = Method::Get;
  QByteArray url;  // sent as given

  long connectTimeoutMs = 0;   // 0: the library's default
  long stallTimeoutSec = 0;    // 0: none; else fail when no byte came for that long
  long overallTimeoutSec = 0;  // 0: none; else fail when the whole transfer takes longer
  qint64 maxBodyBytes = 0;     // 0: none; else a longer body (announced or sent) fails as TooLarge

  QString user, password;     // no credentials when user is empty
  bool basicUpFront = false;  // send basic credentials at once, else only after a 401

  QByteArray accept, contentType;  // request headers, left out when empty

  QString proxyHost;  // empty: no proxy
  int proxyPort = 80;
  QString proxyUser, proxyPassword;

  QByteArray extraCaPem;  // trusted in addition to the system's CAs

  QList<HttpFormPart> form;  // the body of a PostForm

  bool http11 = false;    // ask for HTTP/1.1 (else the library's choice)
  bool fileTime = false;  // ask for the document's time (HttpOutcome::fileTime)

  // Each piece of a response body with a status below 400; false stops the
  // transfer (HttpOutcome::stoppedByCaller).
  std::function<bool(const char *data, qsizetype size)> onBody;
  // Upload counts (total, sent) whenever they change; false stops the transfer.
  std::function<bool(qint64 total, qint64 sent)> onUpload;
  std::function<void(HttpStage stage, const QString &subject)> onStatus;
  // Each response head once complete: its status, its lines (the status
  // line first, without line ends) and the announced body length (-1 when
  // none). A proxy's answer to CONNECT is not among them.
  std::function<void(long status, const QList<QByteArray> &lines, qint64 length)> onHead;
};

struct HttpOutcome {
  bool completed = false;        // the transfer ran to its end
  bool stoppedByCaller = false;  // onBody or onUpload stopped it
  long status = 0;               // status of the last response, 0 when none came
  QByteArray statusLine;         // its first line, such as "HTTP/1.1 404 Not Found"
  qint64 contentLength = -1;     // the announced body length, -1 when unknown
  QString errorText;             // the library's text when not completed
  // Why it failed: a transfer that did not complete (unless the caller
  // stopped it), or a status of 400 or above (ServerRefused, the status
  // line as detail). None for a success.
  NetError error;
  qint64 fileTime = -1;          // with fileTime: the Last-Modified time (s since 1970), -1 when none
};

HttpOutcome PerformHttpTransfer(const HttpTransfer &transfer);

}  // namespace platform
