/*
 * Runs FTP, SMTP, HTTP and proxy servers as child processes for the online tests to connect to
 * over loopback. The peer constructors turn their options into arguments or a configuration file
 * and hand them to a LoopbackPeer, which starts the program and waits until its port is announced
 * or accepts connections. The outcome lands in ok_ and why_, to be checked before the port is
 * used. Later data passes through files in temporary folders: the SMTP and HTTP scripts record
 * there what they received, and the HTTP routes are rewritten there while the server runs.
 */
#include "tests/online/loopback_peer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QUrl>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include "tests/support/test_certificates.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

LoopbackPeer::~LoopbackPeer() { stop(); }

void LoopbackPeer::stop() {
  // A process that was not started or has already ended needs nothing, so the destructor may
  // follow an explicit stop.
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();  // this process only, by its id
  // Waiting lets the killed child be collected, so that the QProcess is not destroyed while its
  // process still runs.
  process_.waitForFinished(ScaledMs(5000));
}

QByteArray LoopbackPeer::output() {
  // readAll hands over just the bytes that are new since the last read, so they are appended to
  // give the whole text so far.
  output_ += process_.readAll();
  return output_;
}

bool LoopbackPeer::waitForOutput(const QByteArray &needle, int timeoutMs) {
  const QDeadlineTimer deadline(ScaledMs(timeoutMs));
  // The whole collected text is searched, so a needle that came earlier or was split over two
  // reads is found. It is searched before the state is checked, so the last output of a peer that
  // has ended still counts.
  while (!output().contains(needle)) {
    if (deadline.hasExpired() || process_.state() != QProcess::Running) return false;
    process_.waitForReadyRead(100);
  }
  return true;
}

bool LoopbackPeer::startAnnouncing(const QString &program, const QStringList &arguments) {
  // Error output joins the normal output, so a script's error message ends up in why_ when the
  // start fails.
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(program, arguments);
  // This tells that the program was launched, not that it listens yet; the loop below waits for
  // that with a deadline of its own.
  if (!process_.waitForStarted(ScaledMs(60000))) {
    why_ = program + QStringLiteral(" did not start: ") + process_.errorString();
    return false;
  }
  const QDeadlineTimer deadline(ScaledMs(60000));
  while (!deadline.hasExpired()) {
    // Whole lines only: a port number whose digits are still arriving must not be parsed.
    if (process_.canReadLine()) {
      const QByteArray line = process_.readLine().trimmed();
      output_ += line + '\n';
      if (line.startsWith("PORT ")) {
        // "PORT 2121" gives 2121 from its sixth character on. Text that is no number converts to
        // 0, which is no usable port and counts as failure.
        port_ = static_cast<quint16>(line.mid(5).toUInt());
        return port_ != 0;
      }
      // Other lines are kept in output_, and those already buffered are read before the loop waits
      // again.
      continue;
    }
    // Reached once no complete line is left, so an announcement from a process that has since
    // ended is still read.
    if (process_.state() == QProcess::NotRunning) break;
    process_.waitForReadyRead(200);
  }
  why_ = program + QStringLiteral(" announced no port: ") + QString::fromUtf8(output());
  return false;
}

// For programs that do not print their port: the caller chooses it, and connections are tried
// until one is accepted, the process ends or the time is up.
bool LoopbackPeer::startListening(const QString &program, const QStringList &arguments, quint16 port) {
  process_.setProcessChannelMode(QProcess::MergedChannels);
  process_.start(program, arguments);
  if (!process_.waitForStarted(ScaledMs(60000))) {
    why_ = program + QStringLiteral(" did not start: ") + process_.errorString();
    return false;
  }
  const QDeadlineTimer deadline(ScaledMs(60000));
  while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
    // A fresh socket for each attempt. The successful one closes on return, so the server sees one
    // short connection before the test's own.
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (probe.waitForConnected(500)) {
      port_ = port;
      return true;
    }
    // Paces the attempts, since a refused connection fails at once, and returns early when the
    // process dies, which the loop condition then sees.
    process_.waitForFinished(100);
  }
  why_ = program + QStringLiteral(" is not listening: ") + QString::fromUtf8(output());
  return false;
}

FtpPeer::FtpPeer(const Options &options) {
  // The upload folder must exist under the root before a client enters it, as a missing folder is
  // a case that the tests check separately.
  QDir().mkpath(root() + QStringLiteral("/in/orders"));
  QStringList arguments = {PeerScript(QStringLiteral("ftp_peer.py")), QStringLiteral("--root"), root(),
                           QStringLiteral("--user"), QStringLiteral("producer"), QStringLiteral("--password"),
                           kPeerPassword};
  if (options.tls != Tls::None) {
    const TestCertificates &certificates = GetTestCertificates();
    arguments << QStringLiteral("--tls")
              << (options.tls == Tls::Required ? QStringLiteral("required") : QStringLiteral("optional"))
              << QStringLiteral("--cert") << certificates.serverCertFile << QStringLiteral("--key")
              << certificates.serverKeyFile;
  }
  for (const QString &name : options.refuse) arguments << QStringLiteral("--refuse") << name;
  for (const QString &name : options.cut) arguments << QStringLiteral("--cut") << name;
  if (options.replyDelay > 0) arguments << QStringLiteral("--reply-delay") << QString::number(options.replyDelay);
  ok_ = peer_.startAnnouncing(SystemPython(), arguments);
  why_ = peer_.why();
}

QString FtpPeer::address(const QString &folder) const {
  // No scheme and no user, just host, port and folder. The folder is inserted last, so a percent
  // sign in it is not taken for a place marker.
  return QStringLiteral("127.0.0.1:%1/%2").arg(port()).arg(folder);
}

SmtpPeer::SmtpPeer(const Options &options) {
  QStringList arguments = {PeerScript(QStringLiteral("smtp_peer.py")), QStringLiteral("--folder"), folder_.path()};
  if (options.tls) {
    const TestCertificates &certificates = GetTestCertificates();
    arguments << QStringLiteral("--cert") << certificates.serverCertFile << QStringLiteral("--key")
              << certificates.serverKeyFile;
  }
  // A password without a user is not passed on.
  if (!options.user.isEmpty())
    arguments << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
  for (const QString &address : options.refuseRecipients) arguments << QStringLiteral("--refuse-rcpt") << address;
  if (options.dataDelay > 0) arguments << QStringLiteral("--data-delay") << QString::number(options.dataDelay);
  if (!options.refusal.isEmpty()) arguments << QStringLiteral("--refuse-reply") << options.refusal;
  ok_ = peer_.startAnnouncing(SystemPython(), arguments);
  why_ = peer_.why();
}

// Waits until at least "count" messages are there or the time is up, so the list can be shorter or
// longer than asked and the caller has to check its size. Its order is that of the file names.
QList<SmtpPeerMessage> SmtpPeer::messages(int count, int timeoutMs) {
  const QDeadlineTimer deadline(ScaledMs(timeoutMs));
  QStringList names;
  for (;;) {
    names = QDir(folder_.path()).entryList({QStringLiteral("message-*.json")}, QDir::Files, QDir::Name);
    if (names.size() >= count || deadline.hasExpired()) break;
    QThread::msleep(50);
  }
  QList<SmtpPeerMessage> messages;
  for (const QString &name : names) {
    QFile file(folder_.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
    SmtpPeerMessage message;
    message.from = entry.value(QStringLiteral("from")).toString();
    for (const QJsonValue &to : entry.value(QStringLiteral("to")).toArray()) message.to << to.toString();
    // The script stores the content as Base64, because raw message bytes need not be valid text
    // for JSON.
    message.content = QByteArray::fromBase64(entry.value(QStringLiteral("content")).toString().toLatin1());
    messages << message;
  }
  return messages;
}

quint16 FreeLoopbackPort() {
  QTcpServer server;
  // Port 0 lets the system choose a free one. The listener closes when the function returns, so
  // the port is free for the caller but not reserved.
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

QString SystemPython() { return QStringLiteral(MORVIK_SYSTEM_PYTHON3); }

QString PeerScript(const QString &name) {
  // The folder macro must be a string literal, because it is joined with the path at compile time.
  return QStringLiteral(MORVIK_SOURCE_DIR "/tests/online/peers/") + name;
}

// The certificate alone decides between HTTPS and HTTP, and url() takes its scheme from the same
// flag.
HttpPeer::HttpPeer(const Options &options) : tls_(!options.certFile.isEmpty()) {
  // Written before the start, so the routes file named in the arguments exists even when no route
  // has been set.
  writeRoutes();
  QStringList arguments = {PeerScript(QStringLiteral("https_peer.py")), QStringLiteral("--record"),
                           folder_.filePath(QStringLiteral("requests.jsonl")), QStringLiteral("--routes"),
                           folder_.filePath(QStringLiteral("routes.json"))};
  if (tls_) arguments << QStringLiteral("--cert") << options.certFile << QStringLiteral("--key") << options.keyFile;
  if (options.maxTls11) arguments << QStringLiteral("--tls-max") << QStringLiteral("1.1");
  if (!options.folder.isEmpty()) arguments << QStringLiteral("--folder") << options.folder;
  ok_ = peer_.startAnnouncing(SystemPython(), arguments);
  why_ = peer_.why();
}

QString HttpPeer::url(const QString &path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(port())
      .arg(path);
}

void HttpPeer::route(const QString &prefix, int status, const QString &body) {
  // A second answer for the same prefix replaces the first.
  routes_.insert(prefix, QJsonObject{{QStringLiteral("status"), status}, {QStringLiteral("body"), body}});
  writeRoutes();
}

void HttpPeer::routeSilent(const QString &prefix) {
  routes_.insert(prefix, QJsonObject{{QStringLiteral("silent"), true}});
  writeRoutes();
}

void HttpPeer::routeAnswer(const QString &prefix, const QJsonObject &answer) {
  routes_.insert(prefix, answer);
  writeRoutes();
}

void HttpPeer::writeRoutes() {
  // The file is written whole from routes_, so earlier routes stay in force when one is added.
  WriteFileBytes(folder_.filePath(QStringLiteral("routes.json")), QJsonDocument(routes_).toJson());
}

QList<HttpPeerRequest> HttpPeer::requests() const {
  QList<HttpPeerRequest> requests;
  const QByteArray lines = ReadFileBytes(folder_.filePath(QStringLiteral("requests.jsonl")));
  for (const QByteArray &line : lines.split('\n')) {
    // One JSON object per line; the newline after the last one leaves an empty piece, which is
    // skipped.
    if (line.trimmed().isEmpty()) continue;
    const QJsonObject entry = QJsonDocument::fromJson(line).object();
    // The values fill the fields by position, so their order must match the declaration of
    // HttpPeerRequest.
    requests.append({entry.value(QStringLiteral("method")).toString(),
                     entry.value(QStringLiteral("target")).toString(),
                     entry.value(QStringLiteral("headers")).toObject(),
                     entry.value(QStringLiteral("body")).toString().toLatin1()});
  }
  return requests;
}

ProxyPeer::ProxyPeer(const QString &user, const QString &password) {
  // The port goes into the configuration file, so it has to be known before the proxy starts.
  const quint16 port = FreeLoopbackPort();
  const QString config = folder_.filePath(QStringLiteral("tinyproxy.conf"));
  // User and password are filled in by one arg call, so a "%3" within the user name would not be
  // replaced by the password.
  WriteFileBytes(config, QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\nLogLevel Connect\nBasicAuth %2 %3\n")
                             .arg(port)
                             .arg(user, password)
                             .toUtf8());
  // "-d" keeps tinyproxy in the foreground, so the process started here is the server itself and
  // stop() ends it.
  ok_ = peer_.startListening(QStringLiteral(MORVIK_TINYPROXY), {QStringLiteral("-d"), QStringLiteral("-c"), config},
                             port);
  why_ = peer_.why();
}

// A list and not a map, so repeated keys and their order survive: "/a?x=1&x=2%203&y" gives x with
// "1", x with "2 3" and y with an empty value. A target without a question mark gives an empty
// list.
QList<QPair<QString, QString>> DecodeQueryPairs(const QString &target) {
  QList<QPair<QString, QString>> pairs;
  const qsizetype question = target.indexOf(QLatin1Char('?'));
  if (question < 0) return pairs;
  for (const QString &pair : target.mid(question + 1).split(QLatin1Char('&'))) {
    // The first equals sign splits the pair, so "k=a=b" has the value "a=b". Decoding comes after
    // the splitting, so an encoded "%26" or "%3D" stays part of its key or value.
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    const QString key = equals < 0 ? pair : pair.left(equals);
    const QString value = equals < 0 ? QString() : pair.mid(equals + 1);
    pairs.append({QUrl::fromPercentEncoding(key.toLatin1()), QUrl::fromPercentEncoding(value.toLatin1())});
  }
  return pairs;
}
