// Peers of the online tests on 127.0.0.1: outside programs started with
// QProcess and stopped by their own process id when the test is done.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class LoopbackPeer {
 public:
  LoopbackPeer() = default;
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer &) = delete;
  LoopbackPeer &operator=(const LoopbackPeer &) = delete;

  // Starts Program and reads its port from the first stdout line "PORT <n>";
  // false (with why()) when it exits or prints nothing within 20 s.
  bool startAnnouncing(const QString &program, const QStringList &arguments);
  // Starts Program that listens on the given port; true once the port accepts.
  bool startListening(const QString &program, const QStringList &arguments, quint16 port);
  void stop();

  quint16 port() const { return port_; }
  QString why() const { return why_; }
  QByteArray output();  // what the process wrote so far (stdout and stderr)
  // Waits up to timeoutMs (scaled: tests/support/time_scale.h) for Needle in
  // the output; true when it came.
  bool waitForOutput(const QByteArray &needle, int timeoutMs);

 private:
  QProcess process_;
  quint16 port_ = 0;
  QString why_;
  QByteArray output_;
};

// A port on 127.0.0.1 that nothing listens on at the moment of asking.
quint16 FreeLoopbackPort();

// The Debian interpreter and programs the peers run on.
QString SystemPython();
QString PeerScript(const QString &name);

// tests/online/peers/https_peer.py: plain HTTP, or HTTPS with a certificate
// file pair; maxTls11 caps it at TLS 1.1.
struct HttpPeerRequest {
  QString method, target;
  QJsonObject headers;
  QByteArray body;
};
class HttpPeer {
 public:
  struct Options {
    QString certFile, keyFile;  // empty: plain HTTP
    bool maxTls11 = false;
    QString folder;  // files served to requests no route matches
  };
  explicit HttpPeer(const Options &options);
  bool ok() const { return ok_; }
  QString why() { return why_; }
  quint16 port() const { return peer_.port(); }
  // "https://127.0.0.1:<port>" + path (http for a plain peer).
  QString url(const QString &path) const;
  // The answer to requests whose path starts with prefix.
  void route(const QString &prefix, int status, const QString &body);
  void routeSilent(const QString &prefix);
  // Any answer the peer script knows ("file", "nolength", "cut", ...).
  void routeAnswer(const QString &prefix, const QJsonObject &answer);
  void stop() { peer_.stop(); }
  QList<HttpPeerRequest> requests() const;

 private:
  void writeRoutes();
  QTemporaryDir folder_;
  LoopbackPeer peer_;
  QJsonObject routes_;
  bool tls_ = false;
  bool ok_ = false;
  QString why_;
};

// Debian's tinyproxy on a free port with basic authentication.
class ProxyPeer {
 public:
  ProxyPeer(const QString &user, const QString &password);
  bool ok() const { return ok_; }
  QString why() { return why_; }
  quint16 port() const { return peer_.port(); }
  // Its log so far (the connections it made), and a wait for a line of it.
  QByteArray log() { return peer_.output(); }
  bool waitForLog(const QByteArray &needle) { return peer_.waitForOutput(needle, 5000); }

 private:
  QTemporaryDir folder_;
  LoopbackPeer peer_;
  bool ok_ = false;
  QString why_;
};

// The password the FTP and SMTP peers' user has: ":" and "@" in it.
inline const QString kPeerPassword = QStringLiteral("p@ss:w0rd");

// tests/online/peers/ftp_peer.py: one user ("producer", kPeerPassword) with
// write rights in a folder holding "in/orders"; plain, or explicit TLS with
// the test certificate (optional or required). STOR of a refused name is
// answered 550; STOR of a cut name loses the connection mid-file; with a
// reply delay the answer after a file's data comes that many seconds late.
// Its log holds "COMMAND <name> clear" or "COMMAND <name> tls" for every
// command the client sent.
class FtpPeer {
 public:
  enum class Tls { None, Optional, Required };
  struct Options {
    Tls tls = Tls::None;
    QStringList refuse, cut;
    double replyDelay = 0;
  };
  explicit FtpPeer(const Options &options);
  bool ok() const { return ok_; }
  QString why() { return why_; }
  quint16 port() const { return peer_.port(); }
  // The peer's files: root() + "/in/orders/...".
  QString root() const { return folder_.filePath(QStringLiteral("root")); }
  // "127.0.0.1:<port>/" + folder.
  QString address(const QString &folder) const;
  QByteArray log() { return peer_.output(); }
  // Waits up to timeoutMs (scaled) for a line of its log.
  bool waitForLog(const QByteArray &needle, int timeoutMs = 5000) { return peer_.waitForOutput(needle, timeoutMs); }

 private:
  QTemporaryDir folder_;
  LoopbackPeer peer_;
  bool ok_ = false;
  QString why_;
};

// tests/online/peers/smtp_peer.py on aiosmtpd: plain, or STARTTLS required
// with the test certificate, with or without AUTH by one user; with a data
// delay the answer after the message's final dot comes that many seconds
// late.
struct SmtpPeerMessage {
  QString from;
  QStringList to;
  QByteArray content;
};
class SmtpPeer {
 public:
  struct Options {
    bool tls = false;
    QString user, password;  // AUTH when user is set
    QStringList refuseRecipients;
    double dataDelay = 0;
    QString refusal;  // the reply to a refused recipient; empty: "550 Mailbox unavailable"
  };
  explicit SmtpPeer(const Options &options);
  bool ok() const { return ok_; }
  QString why() { return why_; }
  quint16 port() const { return peer_.port(); }
  // The messages received so far, in order; waits up to timeoutMs (scaled)
  // for count.
  QList<SmtpPeerMessage> messages(int count = 0, int timeoutMs = 0);

 private:
  QTemporaryDir folder_;
  LoopbackPeer peer_;
  bool ok_ = false;
  QString why_;
};

// The pairs of a query, each key and value percent-decoded (UTF-8), in order.
QList<QPair<QString, QString>> DecodeQueryPairs(const QString &target);
