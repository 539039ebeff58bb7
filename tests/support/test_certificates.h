// Throw-away certificates made with the openssl command once per test
// process, for the tests' TLS servers on 127.0.0.1. Nothing here is trusted
// by the system: a client trusts the test CA only when a test names caFile.
#pragma once

#include <QByteArray>
#include <QString>

struct TestCertificates {
  QString folder;                    // where the PEM files below live
  QString caFile;                    // the test CA's certificate
  QByteArray serverCert, serverKey;  // for 127.0.0.1, signed by the CA
  QByteArray otherCert, otherKey;    // for "other.example", signed by the CA
  // The same as files, for servers started as processes.
  QString serverCertFile, serverKeyFile, otherCertFile, otherKeyFile;
  // A second CA that no client trusts, and a 127.0.0.1 certificate from it.
  QString untrustedCaFile, untrustedCertFile, untrustedKeyFile;
  bool ok = false;
};
const TestCertificates &GetTestCertificates();
