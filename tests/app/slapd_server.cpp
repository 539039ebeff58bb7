/*
 * Runs a real LDAP server as a child of the test process. The constructor picks ports, writes
 * configuration, schema and entries into dir_, loads the entries offline with slapadd, starts
 * slapd and polls until it accepts connections. A step that checks for failure stores a message in
 * error_ and returns early, leaving pid_ at 0, so running() is false. pid_ is set only once the
 * server answers, and the destructor relies on it to stop the process.
 */
#include "tests/app/slapd_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <csignal>

#include "tests/support/test_certificates.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// Listening on port 0 lets the system choose an unused port. The probe closes on return, which
// frees the number for slapd to bind; 0 means that no port could be had.
int FreePort() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
  return probe.serverPort();
}

// Proves only that something accepts TCP connections within 200 ms; no LDAP or TLS exchange takes
// place.
bool Answers(int port) {
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
  return socket.waitForConnected(200);
}

// The attribute types stand before the object class that names them. The class is AUXILIARY, so an
// entry adds testAccount beside its structural class, and MAY leaves both attributes optional.
const char kSchema[] =
    "attributetype ( 1.2.840.113556.1.4.221 NAME 'sAMAccountName'\n"
    "  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch\n"
    "  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
    "attributetype ( 1.2.840.113556.1.4.656 NAME 'userPrincipalName'\n"
    "  EQUALITY caseIgnoreMatch SUBSTR caseIgnoreSubstringsMatch\n"
    "  SYNTAX 1.3.6.1.4.1.1466.115.121.1.15 SINGLE-VALUE )\n"
    "objectclass ( 1.3.6.1.4.1.4203.666.11.99.1 NAME 'testAccount' SUP top AUXILIARY\n"
    "  MAY ( sAMAccountName $ userPrincipalName ) )\n";

}  // namespace

SlapdServer::SlapdServer(const QString &ldif, bool tls, Schema schema) {
  const QString dir = dir_.path();
  port_ = FreePort();
  if (tls) tlsPort_ = FreePort();
  QDir().mkpath(dir + QStringLiteral("/data"));
  QString conf = QStringLiteral(
                     "include /etc/ldap/schema/core.schema\n"
                     "include /etc/ldap/schema/cosine.schema\n"
                     "include /etc/ldap/schema/inetorgperson.schema\n"
                     "%2"
                     "pidfile %1/slapd.pid\n"
                     "modulepath /usr/lib/ldap\n"
                     "moduleload back_mdb\n")
                     .arg(dir, schema == Schema::ActiveDirectoryLike ? QStringLiteral("include %1/test.schema\n").arg(dir)
                                                                      : QString());
  // The TLS directives are global ones, so they must be appended before the "database" line below.
  if (tls) {
    const TestCertificates &certificates = GetTestCertificates();
    if (!certificates.ok) {
      error_ = QStringLiteral("no test certificates");
      return;
    }
    WriteFileBytes(dir + QStringLiteral("/server.pem"), certificates.serverCert);
    WriteFileBytes(dir + QStringLiteral("/server.key"), certificates.serverKey);
    conf += QStringLiteral(
                "TLSCACertificateFile %1\n"
                "TLSCertificateFile %2/server.pem\n"
                "TLSCertificateKeyFile %2/server.key\n")
                .arg(certificates.caFile, dir);
  }
  // The first matching access rule decides, so the userPassword rule must precede the general one:
  // reversed, everyone could read the password values. "auth" lets an anonymous client bind with a
  // password without reading it. The maxsize is 10 MiB (10 * 1024 * 1024).
  conf += QStringLiteral(
              "database mdb\n"
              "maxsize 10485760\n"
              "suffix \"%1\"\n"
              "rootdn \"cn=admin,%1\"\n"
              "rootpw admin-secret\n"
              "directory %2/data\n"
              "access to attrs=userPassword by anonymous auth by * none\n"
              "access to * by * read\n")
              .arg(QLatin1String(kBase), dir);
  WriteFileBytes(dir + QStringLiteral("/test.schema"), kSchema);
  WriteFileBytes(dir + QStringLiteral("/slapd.conf"), conf.toUtf8());
  // The parent entry comes first, and the closing blank line ends the reader's record so that ldif
  // can begin with its own "dn:". "dc: example" repeats the first part of kBase, so the two must
  // change together.
  const QString base = QStringLiteral(
                           "dn: %1\nobjectClass: dcObject\nobjectClass: organization\ndc: example\no: Example\n\n"
                           "dn: %2\nobjectClass: organizationalRole\nobjectClass: simpleSecurityObject\n"
                           "cn: reader\nuserPassword: %3\n\n")
                           .arg(QLatin1String(kBase), QLatin1String(kReaderDn), QLatin1String(kReaderPassword));
  WriteFileBytes(dir + QStringLiteral("/entries.ldif"), (base + ldif).toUtf8());

  QProcess add;
  add.start(QStringLiteral("slapadd"), {QStringLiteral("-f"), dir + QStringLiteral("/slapd.conf"),
                                        QStringLiteral("-l"), dir + QStringLiteral("/entries.ldif")});
  // waitForFinished is also false when the program could not be started, in which case the message
  // may hold nothing after its prefix.
  if (!add.waitForFinished(ScaledMs(30000)) || add.exitCode() != 0) {
    error_ = QStringLiteral("slapadd: ") + QString::fromLocal8Bit(add.readAllStandardError());
    return;
  }
  // The -h option takes one argument, a list of URLs separated by spaces.
  QString urls = QStringLiteral("ldap://127.0.0.1:%1/").arg(port_);
  if (tls) urls += QStringLiteral(" ldaps://127.0.0.1:%1/").arg(tlsPort_);
  QProcess start;
  start.start(QStringLiteral("slapd"), {QStringLiteral("-f"), dir + QStringLiteral("/slapd.conf"),
                                        QStringLiteral("-h"), urls});
  // slapd detaches itself: the process started here ends once the daemon is in the background. Its
  // id is therefore not the server's, which is read from the pid file instead.
  if (!start.waitForFinished(ScaledMs(30000)) || start.exitCode() != 0) {
    error_ = QStringLiteral("slapd: ") + QString::fromLocal8Bit(start.readAllStandardError());
    return;
  }
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < ScaledMs(60000)) {
    const QByteArray pid = ReadFileBytes(dir + QStringLiteral("/slapd.pid")).trimmed();
    // With tls, both ports must answer before the server counts as running.
    if (!pid.isEmpty() && Answers(port_) && (!tls || Answers(tlsPort_))) {
      pid_ = pid.toLongLong();
      return;
    }
    QThread::msleep(50);
  }
  error_ = QStringLiteral("slapd did not answer");
}

SlapdServer::~SlapdServer() {
  // Without this guard, kill with pid 0 would signal the test's own process group.
  if (pid_ <= 0) return;
  ::kill(static_cast<pid_t>(pid_), SIGTERM);
  // Signal 0 only checks that the process exists. The wait lets slapd finish with its database
  // before dir_, destroyed after this body, removes the folder.
  QElapsedTimer waited;
  waited.start();
  while (::kill(static_cast<pid_t>(pid_), 0) == 0 && waited.elapsed() < ScaledMs(10000)) QThread::msleep(20);
}

QString SlapdServer::ldapUrl() const { return QStringLiteral("ldap://127.0.0.1:%1").arg(port_); }

QString SlapdServer::ldapsUrl() const { return QStringLiteral("ldaps://127.0.0.1:%1").arg(tlsPort_); }
