// Throw-away certificates for the tests' TLS servers (HTTPS, LDAPS), made
// by the openssl command once per test process.
#pragma once

#include <QByteArray>
#include <QString>

struct TestCertificates {
  QString caFile;                    // the CA's certificate (PEM)
  QByteArray serverCert, serverKey;  // for 127.0.0.1, signed by the CA
  QByteArray otherCert, otherKey;    // for "other.example", signed by the CA
  bool ok = false;
};
const TestCertificates &GetTestCertificates();
