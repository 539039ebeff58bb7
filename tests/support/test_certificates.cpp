/*
 * Makes two separate CAs and three server certificates by running openssl in one temporary folder.
 * GetTestCertificates triggers the work on its first call; MakeTestCertificates then chains the
 * steps, each of which needs files that earlier ones left in the folder. If a step fails, the
 * result comes back with ok false and nothing filled in.
 */
#include "tests/support/test_certificates.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// The arguments name files relative to the folder, hence the working directory. A program that
// cannot start, runs past the scaled 60 seconds, crashes or exits with a nonzero code gives false.
bool RunOpenssl(const QString &folder, const QStringList &args) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.start(QStringLiteral("openssl"), args);
  return process.waitForFinished(ScaledMs(60000)) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// Shared by both kinds of request: a new P-256 key, with -nodes leaving it unencrypted so that
// openssl does not ask for a pass phrase.
const QStringList kEcKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

// A self-signed CA: <name>.pem and <name>.key in folder.
bool MakeCa(const QString &folder, const QString &name, const QString &commonName) {
  // With -x509, req writes a self-signed certificate instead of a signing request. CA:TRUE and
  // keyCertSign are what lets a verifier accept it as the issuer of others.
  return RunOpenssl(folder, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + kEcKey +
                                QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                            QStringLiteral("-out"), name + QStringLiteral(".pem"),
                                            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                            QStringLiteral("/CN=") + commonName, QStringLiteral("-addext"),
                                            QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                            QStringLiteral("-addext"),
                                            QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

// A server key and certificate for subjectAltName, signed by the CA <ca> in folder.
bool MakeServerCertificate(const QString &folder, const QString &ca, const QString &name,
                           const QByteArray &altName) {
  return WriteFileBytes(folder + QLatin1Char('/') + name + QStringLiteral(".ext"),
                        "subjectAltName=" + altName +
                            "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") &&
         RunOpenssl(folder, QStringList{QStringLiteral("req")} + kEcKey +
                                QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                            QStringLiteral("-out"), name + QStringLiteral(".csr"),
                                            QStringLiteral("-subj"), QStringLiteral("/CN=") + name}) &&
         RunOpenssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                             name + QStringLiteral(".csr"), QStringLiteral("-CA"), ca + QStringLiteral(".pem"),
                             QStringLiteral("-CAkey"), ca + QStringLiteral(".key"),
                             QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-extfile"),
                             name + QStringLiteral(".ext")});
}

TestCertificates MakeTestCertificates() {
  // Static because the returned paths point into this folder, which must outlast the call; it is
  // removed when the process exits normally.
  static QTemporaryDir folder;
  TestCertificates made;
  const QString dir = folder.path();
  const bool ok = folder.isValid() && MakeCa(dir, QStringLiteral("ca"), QStringLiteral("Throw-away test CA")) &&
                  MakeServerCertificate(dir, QStringLiteral("ca"), QStringLiteral("local"), "IP:127.0.0.1") &&
                  MakeServerCertificate(dir, QStringLiteral("ca"), QStringLiteral("other"), "DNS:other.example") &&
                  MakeCa(dir, QStringLiteral("untrusted-ca"), QStringLiteral("Untrusted test CA")) &&
                  MakeServerCertificate(dir, QStringLiteral("untrusted-ca"), QStringLiteral("untrusted"),
                                        "IP:127.0.0.1");
  if (!ok) return made;
  const auto file = [&dir](const char *name) { return dir + QLatin1Char('/') + QLatin1String(name); };
  made.folder = dir;
  made.caFile = file("ca.pem");
  made.serverCertFile = file("local.pem");
  made.serverKeyFile = file("local.key");
  made.otherCertFile = file("other.pem");
  made.otherKeyFile = file("other.key");
  made.untrustedCaFile = file("untrusted-ca.pem");
  made.untrustedCertFile = file("untrusted.pem");
  made.untrustedKeyFile = file("untrusted.key");
  // ReadFileBytes gives empty bytes for an unreadable file, so the emptiness checks below also
  // catch failed reads.
  made.serverCert = ReadFileBytes(made.serverCertFile);
  made.serverKey = ReadFileBytes(made.serverKeyFile);
  made.otherCert = ReadFileBytes(made.otherCertFile);
  made.otherKey = ReadFileBytes(made.otherKeyFile);
  made.ok = !made.serverCert.isEmpty() && !made.serverKey.isEmpty() && !made.otherCert.isEmpty() &&
            !ReadFileBytes(made.untrustedCertFile).isEmpty();
  return made;
}

}  // namespace

// The static is initialised once, even with several threads calling. A failed attempt is kept too:
// later calls return the same result with ok false and do not run openssl again.
const TestCertificates &GetTestCertificates() {
  static const TestCertificates certificates = MakeTestCertificates();
  return certificates;
}
