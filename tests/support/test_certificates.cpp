#include "tests/support/test_certificates.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include "tests/support/test_support.h"

namespace {

bool RunOpenssl(const QString &folder, const QStringList &args) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.start(QStringLiteral("openssl"), args);
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// A server key and certificate for subjectAltName, signed by the CA in folder.
bool MakeServerCertificate(const QString &folder, const QString &name, const QByteArray &altName) {
  const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  return WriteFileBytes(folder + QLatin1Char('/') + name + QStringLiteral(".ext"),
                  "subjectAltName=" + altName +
                      "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n") &&
         RunOpenssl(folder, QStringList{QStringLiteral("req")} + ec +
                                QStringList{QStringLiteral("-keyout"), name + QStringLiteral(".key"),
                                            QStringLiteral("-out"), name + QStringLiteral(".csr"),
                                            QStringLiteral("-subj"), QStringLiteral("/CN=") + name}) &&
         RunOpenssl(folder, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                             name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                             QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                             QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), QStringLiteral("2"),
                             QStringLiteral("-out"), name + QStringLiteral(".pem"), QStringLiteral("-extfile"),
                             name + QStringLiteral(".ext")});
}

TestCertificates MakeTestCertificates() {
  static QTemporaryDir folder;
  TestCertificates made;
  const QString dir = folder.path();
  const bool ok =
      folder.isValid() &&
      RunOpenssl(dir, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                       QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=Throw-away test CA"),
                       QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                       QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")}) &&
      MakeServerCertificate(dir, QStringLiteral("local"), "IP:127.0.0.1") &&
      MakeServerCertificate(dir, QStringLiteral("other"), "DNS:other.example");
  if (!ok) return made;
  made.caFile = dir + QStringLiteral("/ca.pem");
  made.serverCert = ReadFileBytes(dir + QStringLiteral("/local.pem"));
  made.serverKey = ReadFileBytes(dir + QStringLiteral("/local.key"));
  made.otherCert = ReadFileBytes(dir + QStringLiteral("/other.pem"));
  made.otherKey = ReadFileBytes(dir + QStringLiteral("/other.key"));
  made.ok = !made.serverCert.isEmpty() && !made.serverKey.isEmpty() && !made.otherCert.isEmpty();
  return made;
}

}  // namespace

const TestCertificates &GetTestCertificates() {
  static const TestCertificates certificates = MakeTestCertificates();
  return certificates;
}

