/*
 * Runs an HTTP or HTTPS server inside the test process, on a thread with its own event loop. The
 * constructor starts the thread and blocks until start() has bound a port, so port() and url() are
 * valid once it returns. From then on signals drive it: a queued connection leads to accept(), and
 * incoming bytes lead to handle(), which buffers until the request is complete, records it and
 * answers by path. The list of recorded requests is read from the test's thread while the server
 * appends to it, so both sides take mutex_.
 */
#include "tests/common/http_test_server.h"

#include <QBuffer>
#include <QImage>

#include "tests/support/test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>
#include <QtNetwork/QSslServer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

namespace {

// A 4 x 3 PNG, opaque red, for the picture loaders.
QByteArray TestPng() {
  QImage image(4, 3, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The value of a byte follows from its offset, so a shifted or shortened body shows up in a
// comparison: Pattern(28) runs from "a" to "z" and ends in "ab".
QByteArray Pattern(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

}  // namespace

// What must survive between two readyRead signals of one socket. The lambda in accept() owns it,
// so it goes away with the socket's signal connection.
struct HttpTestServer::Connection {
  QTcpSocket *socket = nullptr;
  QByteArray buffer;
  bool answered = false;
};

HttpTestServer::HttpTestServer(const QByteArray &certPem, const QByteArray &keyPem) {
  tls_ = !certPem.isEmpty();
  thread_ = new QThread;
  thread_->start();
  context_ = new QObject;
  context_->moveToThread(thread_);
  // Blocking keeps the captured references valid and makes port_ visible before the constructor
  // returns.
  QMetaObject::invokeMethod(context_, [&] { start(certPem, keyPem); }, Qt::BlockingQueuedConnection);
}

HttpTestServer::~HttpTestServer() {
  // Closes the server and its sockets on their own thread.
  QMetaObject::invokeMethod(context_, [this] { delete server_; server_ = nullptr; },
                            Qt::BlockingQueuedConnection);
  QMetaObject::invokeMethod(context_, [this] {
    for (QObject *child : context_->children()) delete child;
  }, Qt::BlockingQueuedConnection);
  thread_->quit();
  thread_->wait();
  // context_ belongs to thread_, so it may be deleted from here only after that thread has
  // finished.
  delete context_;
  delete thread_;
}

void HttpTestServer::start(const QByteArray &certPem, const QByteArray &keyPem) {
  if (tls_) {
    auto *server = new QSslServer(context_);
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(certPem, QSsl::Pem));
    // The key is parsed as an elliptic-curve key; a PEM of another kind gives a null key.
    config.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
    config.setProtocol(QSsl::TlsV1_2OrLater);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    server_ = server;
  } else {
    server_ = new QTcpServer(context_);
  }
  // With context_ as the receiver, the slot runs on the server's thread.
  QObject::connect(server_, &QTcpServer::pendingConnectionAvailable, context_, [this] { accept(); });
  // Port 0 lets the system pick a free port, which is known only after listen().
  server_->listen(QHostAddress::LocalHost, 0);
  port_ = server_->serverPort();
}

QString HttpTestServer::url(const QString &path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(port_)
      .arg(path);
}

QList<RecordedRequest> HttpTestServer::requests() const {
  QMutexLocker lock(&mutex_);
  return requests_;
}

void HttpTestServer::record(const RecordedRequest &request) {
  QMutexLocker lock(&mutex_);
  requests_ << request;
}

void HttpTestServer::accept() {
  while (QTcpSocket *socket = server_->nextPendingConnection()) {
    socket->setParent(context_);
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, connection] { handle(connection.get()); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Bytes that arrived before readyRead was connected may raise no further signal, so they are
    // handled at once.
    if (socket->bytesAvailable() > 0) handle(connection.get());
  }
}

void HttpTestServer::handle(Connection *connection) {
  QTcpSocket *socket = connection->socket;
  connection->buffer += socket->readAll();
  if (connection->answered) return;
  const qsizetype headerEnd = connection->buffer.indexOf("\r\n\r\n");
  // The headers may come in several pieces; the buffer is kept for the next readyRead.
  if (headerEnd < 0) return;
  RecordedRequest request;
  // Splitting at the line feed leaves a carriage return on each line, which trimmed() takes off.
  const QList<QByteArray> lines = connection->buffer.left(headerEnd).split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0);
  request.target = requestLine.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(':');
    if (colon > 0) request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
  }
  // Without the header this is 0, so the request is complete at the blank line.
  const qsizetype length = request.headers.value("content-length").toLongLong();
  if (connection->buffer.size() < headerEnd + 4 + length) return;
  request.body = connection->buffer.mid(headerEnd + 4, length);
  if (auto *ssl = qobject_cast<QSslSocket *>(socket)) request.protocol = ssl->sessionProtocol();
  connection->answered = true;
  // Recorded before the reply is written, so a client that has its answer finds its request in
  // requests().
  record(request);

  QByteArray status = "200 OK", body = "ok", extra;
  bool withLength = true, close = true;
  const QByteArray path = request.target;
  if (path.startsWith("http://") || path.startsWith("https://")) {
    body = "proxied";
  } else if (path.startsWith("/bytes/")) {
    // Seven is the length of "/bytes/", so "/bytes/30" gives 30 bytes.
    body = Pattern(path.mid(7).toLongLong());
  } else if (path.startsWith("/nolength/")) {
    body = Pattern(path.mid(10).toLongLong());
    withLength = false;
  } else if (path == "/stall") {
    extra = "Content-Length: 100\r\n";
    withLength = false;
    body.clear();
    close = false;
  } else if (path == "/missing") {
    status = "404 Not Found";
    body = "no such file";
  } else if (path == "/auth" && !request.headers.contains("authorization")) {
    // Any Authorization header gets past this branch and ends at the plain "ok"; the credentials
    // are not compared.
    status = "401 Unauthorized";
    extra = "WWW-Authenticate: Basic realm=\"test\"\r\n";
    body = "who are you";
  } else if (path == "/image.png") {
    body = TestPng();
  } else if (path == "/reply") {
    body = "tack f\xF6r ordern";
  }
  QByteArray reply = "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + extra;
  if (withLength) reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  reply += "\r\n";
  if (request.method != "HEAD") reply += body;
  socket->write(reply);
  // Data still waiting to be written is sent before the socket closes.
  if (close) socket->disconnectFromHost();
}
