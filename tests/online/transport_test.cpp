// The rules of every online request, shown on the block service: https or
// loopback http only, verified TLS 1.2 or later, time-outs, an authenticating
// proxy; and the proxy-address helpers with their stored forms.
#include <gtest/gtest.h>

#include <QProcess>

#include "online/online_transport.h"
#include "tests/online/online_fixture.h"

ONLINE_SQLITE_CASE(transport, OnlyEncryptedOrLoopbackAddresses) {
  struct Row {
    const char *url;
    bool allowed;
  };
  const Row rows[] = {
      {"https://block.example/services/updateQZH.php", true},
      {"HTTPS://block.example/x", true},
      {"http://127.0.0.1:8080/x", true},
      {"http://127.3.2.1/", true},
      {"http://localhost/x", true},
      {"http://[::1]:81/x", true},
      {"http://user@127.0.0.1/x", true},
      {"http://example.invalid/x", false},
      {"http://127.0.0.1.example.invalid/x", false},
      {"http://128.0.0.1/x", false},
      {"http://127.0.0.1@example.invalid/x", false},
      {"ftp://127.0.0.1/x", false},
      {"", false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.url);
    QString error = QStringLiteral("old");
    EXPECT_EQ(CheckOnlineAddress(QString::fromLatin1(row.url), error), row.allowed);
    EXPECT_EQ(error.isEmpty(), row.allowed);
  }

  // Refused before any connection is tried.
  BlockService().UpdateUrl = QStringLiteral("http://example.invalid/x");
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_EQ(LastBlockServiceError(),
            QStringLiteral("Error: Adressen http://example.invalid/x är inte tillåten: förbindelsen måste vara "
                           "krypterad (https)."));
  EXPECT_EQ(mark(10).toInt(), 0);

  // Plain http to this machine is allowed.
  HttpPeer plain(HttpPeer::Options{});
  ASSERT_TRUE(plain.ok()) << plain.why().toStdString();
  plain.route(QStringLiteral("/"), 200, kAccepted);
  BlockService().UpdateUrl = plain.url(QStringLiteral("/"));
  EXPECT_TRUE(UpdateVudarUvavStatus(card(10), true)) << LastBlockServiceError().toStdString();
  EXPECT_EQ(plain.requests().size(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);
}

ONLINE_SQLITE_CASE(transport, UnverifiedOrOldTlsIsRefused) {
  const TestCertificates &certificates = GetTestCertificates();
  HttpPeer untrusted(HttpPeer::Options{certificates.untrustedCertFile, certificates.untrustedKeyFile});
  HttpPeer wrongHost(HttpPeer::Options{certificates.otherCertFile, certificates.otherKeyFile});
  HttpPeer oldTls(HttpPeer::Options{certificates.serverCertFile, certificates.serverKeyFile, true});
  for (HttpPeer *peer : {&untrusted, &wrongHost, &oldTls}) ASSERT_TRUE(peer->ok()) << peer->why().toStdString();

  // The old peer really speaks TLS 1.1 to a client that allows it.
  QProcess client;
  client.start(QStringLiteral("openssl"),
               {QStringLiteral("s_client"), QStringLiteral("-connect"),
                QStringLiteral("127.0.0.1:%1").arg(oldTls.port()), QStringLiteral("-tls1_1"),
                QStringLiteral("-cipher"), QStringLiteral("DEFAULT:@SECLEVEL=0")});
  client.closeWriteChannel();
  ASSERT_TRUE(client.waitForFinished(30000));
  const QByteArray handshake = client.readAllStandardOutput();
  EXPECT_TRUE(handshake.contains("Protocol  : TLSv1.1")) << handshake.toStdString();

  for (HttpPeer *peer : {&untrusted, &wrongHost, &oldTls}) {
    SCOPED_TRACE(peer == &untrusted ? "untrusted CA" : peer == &wrongHost ? "other host name" : "TLS 1.1");
    recorder_->answerBox(IDOK);
    recorder_->clear();
    BlockService().UpdateUrl = peer->url(kServicePath);
    EXPECT_FALSE(UpdateVudarUvavStatus(card(10), false));
    EXPECT_TRUE(LastBlockServiceError().startsWith(QStringLiteral("Error: "))) << LastBlockServiceError().toStdString();
    EXPECT_GT(LastBlockServiceError().size(), 7);
    ASSERT_EQ(recorder_->boxes().size(), 1u);
    EXPECT_EQ(recorder_->boxes()[0].text, LastBlockServiceError());
    EXPECT_TRUE(peer->requests().isEmpty());
    EXPECT_EQ(mark(10).toInt(), 0);
  }
}

ONLINE_SQLITE_CASE(transport, SilentServiceTimesOut) {
  ASSERT_TRUE(startService());
  service_->routeSilent(kServicePath);
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("ReadTimeout"), QStringLiteral("2000"));
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_TRUE(LastBlockServiceError().startsWith(QStringLiteral("Error: ")));
  EXPECT_TRUE(LastBlockServiceError().contains(QStringLiteral("too slow"), Qt::CaseInsensitive) ||
              LastBlockServiceError().contains(QStringLiteral("timed out"), Qt::CaseInsensitive))
      << LastBlockServiceError().toStdString();
  EXPECT_EQ(service_->requests().size(), 1);
  EXPECT_EQ(mark(10).toInt(), 0);

  // Nothing listening: refused at once.
  const quint16 closed = FreeLoopbackPort();
  BlockService().UpdateUrl = QStringLiteral("https://127.0.0.1:%1/x").arg(closed);
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_TRUE(LastBlockServiceError().startsWith(QStringLiteral("Error: ")));
}

ONLINE_SQLITE_CASE(transport, ThroughAuthenticatingProxy) {
  ASSERT_TRUE(startService());
  ProxyPeer proxy(QStringLiteral("proxyuser"), QStringLiteral("Tp-pass-42"));
  ASSERT_TRUE(proxy.ok()) << proxy.why().toStdString();
  BlockService().UseProxy = true;
  BlockService().ProxyPort = QString::number(proxy.port());

  BlockService().ProxyAddress = QStringLiteral("proxyuser:wrong@127.0.0.1");
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_TRUE(LastBlockServiceError().startsWith(QStringLiteral("Error: ")));
  EXPECT_TRUE(service_->requests().isEmpty());

  BlockService().ProxyAddress = QStringLiteral("proxyuser:Tp-pass-42@127.0.0.1");
  EXPECT_TRUE(UpdateVudarUvavStatus(card(10), true)) << LastBlockServiceError().toStdString();
  EXPECT_EQ(service_->requests().size(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);
}

ONLINE_SQLITE_CASE(transport, ProxyAddresses) {
  struct Split {
    const char *address, *host, *user, *password;
  };
  const Split splits[] = {
      {"u:p@ss@host", "host", "u", "p@ss"},
      {"u:a:b@host", "host", "u", "a:b"},
      {"host", "host", "", ""},
      {"u@host", "host", "u", ""},
      {"", "", "", ""},
  };
  for (const Split &row : splits) {
    SCOPED_TRACE(row.address);
    const ProxyAddressParts parts = SplitProxyAddress(QString::fromLatin1(row.address));
    EXPECT_EQ(parts.host, QString::fromLatin1(row.host));
    EXPECT_EQ(parts.user, QString::fromLatin1(row.user));
    EXPECT_EQ(parts.password, QString::fromLatin1(row.password));
  }

  const QString stored = EncipherProxyAddress(QStringLiteral("u:p@ss@host"));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("u:Encrypted.Hex:"))) << stored.toStdString();
  EXPECT_TRUE(stored.endsWith(QStringLiteral("@host")));
  EXPECT_FALSE(stored.contains(QStringLiteral("p@ss")));
  EXPECT_EQ(DecipherProxyAddress(stored), QStringLiteral("u:p@ss@host"));
  for (const QString &plain : {QStringLiteral("u:p@ss@host"), QStringLiteral("host"), QStringLiteral("u@host")})
    EXPECT_EQ(DecipherProxyAddress(plain), plain);
  EXPECT_EQ(EncipherProxyAddress(QStringLiteral("host")), QStringLiteral("host"));
  // A damaged hex part reads as an empty password.
  EXPECT_EQ(DecipherProxyAddress(QStringLiteral("u:Encrypted.Hex:ZZ12@host")), QStringLiteral("u:@host"));

  // The edit shows stars; left as shown it keeps the password.
  EXPECT_EQ(MaskProxyAddress(QStringLiteral("u:secret@proxy")), QStringLiteral("u:********@proxy"));
  EXPECT_EQ(ApplyEditedProxyAddress(QStringLiteral("u:********@proxy"), QStringLiteral("u:secret@proxy")),
            QStringLiteral("u:secret@proxy"));
  EXPECT_EQ(ApplyEditedProxyAddress(QStringLiteral("v:ny@proxy2"), QStringLiteral("u:secret@proxy")),
            QStringLiteral("v:ny@proxy2"));

  struct Variable {
    const char *value, *host, *port;
  };
  const Variable variables[] = {
      {"http://proxy.example:3128", "proxy.example", "3128"},
      {"http://u:p@ss@proxy.example:8080/", "proxy.example", "8080"},
      {"proxy.example:81", "proxy.example", "81"},
      {"http://proxy.example", nullptr, nullptr},
      {"http://proxy.example:/", nullptr, nullptr},
  };
  for (const Variable &row : variables) {
    SCOPED_TRACE(row.value);
    QString host, port;
    EXPECT_EQ(ParseProxyVariable(QString::fromLatin1(row.value), host, port), row.host != nullptr);
    if (row.host) {
      EXPECT_EQ(host, QString::fromLatin1(row.host));
      EXPECT_EQ(port, QString::fromLatin1(row.port));
    }
  }

  EXPECT_EQ(RedactSecrets(QStringLiteral("Url=https://h/x?PermitNo=1&DovaRer=REF%201&Aktiv=true\tProxyUserID=u\t"
                                         "ProxyPassword=p@ss\tpassword=x\t")),
            QStringLiteral("Url=https://h/x?PermitNo=1&DovaRer=***&Aktiv=true\tProxyUserID=u\t"
                           "ProxyPassword=***\tpassword=***\t"));
}
