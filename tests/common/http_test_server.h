// A small HTTP/HTTPS server of the tests, on 127.0.0.1 only, running on a
// thread of its own (the HTTP routines block the thread that calls them).
// It records every request and answers by path:
//   absolute-form target ("GET http://..."): 200 "proxied" (acting as a proxy)
//   /bytes/<n>      n bytes with Content-Length
//   /nolength/<n>   n bytes without Content-Length, ended by closing
//   /stall          announces 100 bytes after its headers, then sends nothing
//   /missing        404 Not Found
//   /auth           401 with a basic challenge unless Authorization is sent
//   /image.png      200 with a 4 x 3 red PNG
//   /reply          200 with the Windows-1252 bytes "tack f\xF6r ordern"
//   anything else   200 "ok"
// HEAD gets the same headers without a body. Each connection serves one
// request and is then closed.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QtNetwork/QSsl>
#include <memory>
#include <optional>

#include "tests/support/test_certificates.h"

class QObject;
class QThread;
class QTcpServer;

struct RecordedRequest {
  QByteArray method, target;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  QSsl::SslProtocol protocol = QSsl::UnknownProtocol;  // the TLS version negotiated
};


class HttpTestServer {
 public:
  // Plain HTTP without a certificate, HTTPS (TLS 1.2 or later) with one.
  explicit HttpTestServer(const QByteArray &certPem = {}, const QByteArray &keyPem = {});
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer &) = delete;
  HttpTestServer &operator=(const HttpTestServer &) = delete;

  quint16 port() const { return port_; }
  QString url(const QString &path) const;
  QList<RecordedRequest> requests() const;

 private:
  struct Connection;
  void start(const QByteArray &certPem, const QByteArray &keyPem);
  void accept();
  void handle(Connection *connection);
  void record(const RecordedRequest &request);

  bool tls_ = false;
  quint16 port_ = 0;
  QThread *thread_ = nullptr;
  QObject *context_ = nullptr;  // lives on thread_
  QTcpServer *server_ = nullptr;
  mutable QMutex mutex_;
  QList<RecordedRequest> requests_;
};
