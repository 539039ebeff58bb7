// The rules of every online request, shown on the block service: https or
// loopback http only, verified TLS 1.2 or later, time-outs, an authenticating
// proxy; and the proxy-address helpers with their stored forms.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include "platform/codecs.h"

#include "online/online_transport.h"
#include "tests/online/online_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

// Tests the address rule by itself in a table, then through the block service with one refused and
// one allowed address, to show that real requests follow it.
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
    // Starts with old text, so an allowed address passes only if the check empties it.
    QString error = QStringLiteral("old");
    EXPECT_EQ(CheckOnlineAddress(QString::fromLatin1(row.url), error), row.allowed);
    EXPECT_EQ(error.isEmpty(), row.allowed);
  }

  // Refused before any connection is tried.
  BlockService().UpdateUrl = QStringLiteral("http://example.invalid/x");
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_EQ(LastBlockServiceError(),
            QStringLiteral("Kunde inte synkronisera med spärrtjänsten.\r\n\r\nAdressen http://example.invalid/x är inte "
                           "tillåten: förbindelsen måste vara krypterad (https)."));
  // Card 10's mark stays 0 until the service has accepted an update; the allowed request further
  // down turns it to 1.
  EXPECT_EQ(mark(10).toInt(), 0);

  // Plain http to this machine is allowed.
  HttpPeer plain(HttpPeer::Options{});
  ASSERT_TRUE(plain.ok()) << plain.why().toStdString();
  // The answer must be in place before the update is sent to this peer.
  plain.route(QStringLiteral("/"), 200, kAccepted);
  BlockService().UpdateUrl = plain.url(QStringLiteral("/"));
  EXPECT_TRUE(UpdateVudarUvavStatus(card(10), true)) << LastBlockServiceError().toStdString();
  // Exactly one request, so a retry would fail the test too.
  EXPECT_EQ(plain.requests().size(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);
}

// Three peers, each wrong in one way: issuer, host name or protocol version. All must be turned
// away before any request reaches them.
ONLINE_SQLITE_CASE(transport, UnverifiedOrOldTlsIsRefused) {
  const TestCertificates &certificates = GetTestCertificates();
  HttpPeer untrusted(HttpPeer::Options{certificates.untrustedCertFile, certificates.untrustedKeyFile});
  HttpPeer wrongHost(HttpPeer::Options{certificates.otherCertFile, certificates.otherKeyFile});
  // Uses the proper server certificate, so the old protocol is the only thing left to refuse.
  HttpPeer oldTls(HttpPeer::Options{certificates.serverCertFile, certificates.serverKeyFile, true});
  for (HttpPeer *peer : {&untrusted, &wrongHost, &oldTls}) ASSERT_TRUE(peer->ok()) << peer->why().toStdString();

  // The old peer really speaks TLS 1.1 to a client that allows it.
  QProcess client;
  // The lowest security level is asked for because OpenSSL's stricter levels rule out TLS 1.1.
  // Without it, this client could fail for reasons of its own and prove nothing about the peer.
  client.start(QStringLiteral("openssl"),
               {QStringLiteral("s_client"), QStringLiteral("-connect"),
                QStringLiteral("127.0.0.1:%1").arg(oldTls.port()), QStringLiteral("-tls1_1"),
                QStringLiteral("-cipher"), QStringLiteral("DEFAULT:@SECLEVEL=0")});
  // s_client reads its input until it ends. Closing it lets the program finish after the handshake
  // and not sit until the wait below runs out.
  client.closeWriteChannel();
  ASSERT_TRUE(client.waitForFinished(ScaledMs(30000)));
  const QByteArray handshake = client.readAllStandardOutput();
  EXPECT_TRUE(handshake.contains("Protocol  : TLSv1.1")) << handshake.toStdString();

  const QString refused = QStringLiteral("Servern 127.0.0.1 har ett certifikat som inte godkänns.");
  for (HttpPeer *peer : {&untrusted, &wrongHost, &oldTls}) {
    SCOPED_TRACE(peer == &untrusted ? "untrusted CA" : peer == &wrongHost ? "other host name" : "TLS 1.1");
    // Readies the answer to the box, then empties the record so that each peer is judged on its
    // own single box.
    recorder_->answerBox(IDOK);
    recorder_->clear();
    BlockService().UpdateUrl = peer->url(kServicePath);
    // With false as the second argument the failure is also shown in a box, whose text must equal
    // the stored error.
    EXPECT_FALSE(UpdateVudarUvavStatus(card(10), false));
    // The old peer has its own text, about no encrypted connection, since nothing is wrong with
    // its certificate. The other two share the certificate text.
    EXPECT_EQ(LastBlockServiceError(),
              QStringLiteral("Kunde inte synkronisera med spärrtjänsten.\r\n\r\n") +
                  (peer == &oldTls ? QStringLiteral("Ingen krypterad förbindelse kunde upprättas med servern 127.0.0.1.")
                                   : refused));
    ASSERT_EQ(recorder_->boxes().size(), 1u);
    EXPECT_EQ(recorder_->boxes()[0].text, LastBlockServiceError());
    // The refusal comes during the handshake, so the peer has seen no request and none of the
    // card's data.
    EXPECT_TRUE(peer->requests().isEmpty());
    EXPECT_EQ(mark(10).toInt(), 0);
  }
}

// Sets two failures apart: a server that takes the request but never answers, and a port where
// nothing listens. Each has its own text.
ONLINE_SQLITE_CASE(transport, SilentServiceTimesOut) {
  ASSERT_TRUE(startService());
  service_->routeSilent(kServicePath);
  // Shortens the wait for an answer, which this test has to sit through in full.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("ReadTimeout"), QStringLiteral("2000"));
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_EQ(LastBlockServiceError(),
            QStringLiteral("Kunde inte synkronisera med spärrtjänsten.\r\n\r\nServern 127.0.0.1 svarade inte i tid."));
  // The request did arrive, so it was the answer that ran out of time and not the connection. It
  // was not sent again either.
  EXPECT_EQ(service_->requests().size(), 1);
  EXPECT_EQ(mark(10).toInt(), 0);

  // Nothing listening: refused at once.
  const quint16 closed = FreeLoopbackPort();
  BlockService().UpdateUrl = QStringLiteral("https://127.0.0.1:%1/x").arg(closed);
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_EQ(LastBlockServiceError(),
            QStringLiteral("Kunde inte synkronisera med spärrtjänsten.\r\n\r\nServern 127.0.0.1 kunde inte nås."));
}

// Each way a request can fail says in Swedish what failed, under the error
// icon; the library's own text goes to the log.
ONLINE_SQLITE_CASE(transport, FailuresSayWhatFailed) {
  ASSERT_TRUE(startService());
  service_->routeSilent(QStringLiteral("/silent"));
  // Bytes keep arriving here, so the wait for the next one need never run out. TotalTimeout, which
  // bounds the whole request, has to end it.
  service_->routeAnswer(QStringLiteral("/drip"), QJsonObject{{QStringLiteral("body"), QString(40, u'x')},
                                                             {QStringLiteral("drip"), 0.25}});
  // No length is announced, so the excess can be noticed only while the body is being read. 6 *
  // 1024 * 1024 is 6291456.
  service_->routeAnswer(QStringLiteral("/huge"), QJsonObject{{QStringLiteral("repeat"), 6 * 1024 * 1024},
                                                             {QStringLiteral("nolength"), true}});
  const TestCertificates &certificates = GetTestCertificates();
  HttpPeer untrusted(HttpPeer::Options{certificates.untrustedCertFile, certificates.untrustedKeyFile});
  ASSERT_TRUE(untrusted.ok()) << untrusted.why().toStdString();
  // Kept below the total of 3000 set next, so that the silent server meets this limit first and
  // the dripping one can reach the other.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("ReadTimeout"), QStringLiteral("1000"));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("TotalTimeout"), QStringLiteral("3000"));
  const QString log = GetProgramFolder() + QStringLiteral("log.txt");
  const quint16 closed = FreeLoopbackPort();
  struct Row {
    const char *what;
    QString url, reason;
    const char *logged;  // the kind the log line names
  };
  // Each row pairs an address with the reason shown to the user and the kind named in the log. The
  // last one has no address, hence no host to log, and its null skips that comparison.
  const Row rows[] = {
      {"a name that does not resolve", QStringLiteral("https://morvik-test.invalid/x"),
       QStringLiteral("Servern morvik-test.invalid hittades inte (namnet kunde inte slås upp)."), "name not found"},
      {"a port that refuses", QStringLiteral("https://127.0.0.1:%1/x").arg(closed),
       QStringLiteral("Servern 127.0.0.1 kunde inte nås."), "not reached"},
      {"a silent server", service_->url(QStringLiteral("/silent")), QStringLiteral("Servern 127.0.0.1 svarade inte i tid."),
       "timed out"},
      {"a server sending a byte now and then", service_->url(QStringLiteral("/drip")),
       QStringLiteral("Servern 127.0.0.1 svarade inte i tid."), "timed out"},
      {"an endless reply", service_->url(QStringLiteral("/huge")),
       QStringLiteral("Svaret från servern 127.0.0.1 är större än tillåtet."), "reply too large"},
      {"an untrusted certificate", untrusted.url(kServicePath),
       QStringLiteral("Servern 127.0.0.1 har ett certifikat som inte godkänns."), "certificate refused"},
      {"no address", QString(), QStringLiteral("Ingen adress till spärrtjänsten är angiven."), nullptr},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // Rewriting it empty in each row also keeps one row's log lines from satisfying the next.
    ASSERT_TRUE(WriteFileBytes(log, QByteArray()));  // the log is on while it exists
    recorder_->answerBox(IDOK);
    recorder_->clear();
    BlockService().UpdateUrl = row.url;
    EXPECT_FALSE(UpdateVudarUvavStatus(card(10), false));
    const QString expected = QStringLiteral("Kunde inte synkronisera med spärrtjänsten.\r\n\r\n") + row.reason;
    // The same text is expected twice, in the stored error and in the box, so what a caller reads
    // later matches what the user saw.
    EXPECT_EQ(LastBlockServiceError(), expected);
    ASSERT_EQ(recorder_->boxes().size(), 1u);
    EXPECT_EQ(recorder_->boxes()[0].text, expected);
    EXPECT_EQ(recorder_->boxes()[0].flags & kMbIconMask, unsigned(MB_ICONERROR));
    EXPECT_EQ(mark(10).toInt(), 0);
    const QString logged = platform::DecodeCp1252(ReadFileBytes(log));
    if (row.logged)
      EXPECT_TRUE(logged.contains(QStringLiteral("Spärrtjänsten: ") + QUrl(row.url).host() + QStringLiteral(": ") +
                                  QString::fromLatin1(row.logged) + QStringLiteral(": ")))
          << logged.toStdString();
    // Checked in all rows, also the one without a logged kind: the card's reference must not end
    // up in the log.
    EXPECT_FALSE(logged.contains(kTestReference));
  }
  // Logging is on while the file exists, so leaving it would keep it on for later tests.
  QFile::remove(log);
}

// Tries a wrong password before the right one against the same proxy and service, so only the
// proxy's address text changes between the two.
ONLINE_SQLITE_CASE(transport, ThroughAuthenticatingProxy) {
  ASSERT_TRUE(startService());
  ProxyPeer proxy(QStringLiteral("proxyuser"), QStringLiteral("Tp-pass-42"));
  ASSERT_TRUE(proxy.ok()) << proxy.why().toStdString();
  BlockService().UseProxy = true;
  // The port is a setting of its own; the address carries just the user, password and host.
  BlockService().ProxyPort = QString::number(proxy.port());

  BlockService().ProxyAddress = QStringLiteral("proxyuser:wrong@127.0.0.1");
  EXPECT_FALSE(UpdateVudarUvavStatus(card(10), true));
  EXPECT_EQ(LastBlockServiceError(), QStringLiteral("Kunde inte synkronisera med spärrtjänsten.\r\n\r\nServern "
                                                    "127.0.0.1 godtog inte användarnamnet eller lösenordet."));
  // The proxy turned the request away itself, so nothing was passed on to the service.
  EXPECT_TRUE(service_->requests().isEmpty());

  BlockService().ProxyAddress = QStringLiteral("proxyuser:Tp-pass-42@127.0.0.1");
  EXPECT_TRUE(UpdateVudarUvavStatus(card(10), true)) << LastBlockServiceError().toStdString();
  // One in total, which confirms that the refused attempt added none.
  EXPECT_EQ(service_->requests().size(), 1);
  EXPECT_EQ(mark(10).toInt(), 1);
}

// Covers the helpers that work on text alone, without a connection: splitting, enciphering for
// storage, masking for the edit, reading a proxy variable and hiding secrets in a log line.
ONLINE_SQLITE_CASE(transport, ProxyAddresses) {
  struct Split {
    const char *address, *host, *user, *password;
  };
  // The host begins after the last @ and the password after the first colon, so both signs may
  // occur in a password: "u:p@ss@host" gives "p@ss" and "u:a:b@host" gives "a:b". Parts that are
  // absent come back empty.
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

  // Only the password is replaced; user and host stay readable around it, so the stored form still
  // splits like a plain address.
  const QString stored = EncipherProxyAddress(QStringLiteral("u:p@ss@host"));
  EXPECT_TRUE(stored.startsWith(QStringLiteral("u:Encrypted.Hex:"))) << stored.toStdString();
  EXPECT_TRUE(stored.endsWith(QStringLiteral("@host")));
  EXPECT_FALSE(stored.contains(QStringLiteral("p@ss")));
  EXPECT_EQ(DecipherProxyAddress(stored), QStringLiteral("u:p@ss@host"));
  // An address without the "Encrypted.Hex:" mark passes through unchanged, so plain values already
  // stored can still be read.
  for (const QString &plain : {QStringLiteral("u:p@ss@host"), QStringLiteral("host"), QStringLiteral("u@host")})
    EXPECT_EQ(DecipherProxyAddress(plain), plain);
  // No password, so there is nothing to encipher and the text stays the same.
  EXPECT_EQ(EncipherProxyAddress(QStringLiteral("host")), QStringLiteral("host"));
  // A damaged hex part reads as an empty password.
  EXPECT_EQ(DecipherProxyAddress(QStringLiteral("u:Encrypted.Hex:ZZ12@host")), QStringLiteral("u:@host"));

  // The edit shows stars; left as shown it keeps the password.
  EXPECT_EQ(MaskProxyAddress(QStringLiteral("u:secret@proxy")), QStringLiteral("u:********@proxy"));
  // The first argument is the edited text and the second the stored address. Since the edit equals
  // the masked form, the stored one comes back, password included.
  EXPECT_EQ(ApplyEditedProxyAddress(QStringLiteral("u:********@proxy"), QStringLiteral("u:secret@proxy")),
            QStringLiteral("u:secret@proxy"));
  // An edit that differs from the masked form replaces the whole address, and nothing of the old
  // one is kept.
  EXPECT_EQ(ApplyEditedProxyAddress(QStringLiteral("v:ny@proxy2"), QStringLiteral("u:secret@proxy")),
            QStringLiteral("v:ny@proxy2"));

  struct Variable {
    const char *value, *host, *port;
  };
  // A port is required: with none, or with only a colon before the slash, the value is rejected.
  // Scheme, user, password and a final slash are dropped, so the second row yields just
  // "proxy.example" and "8080".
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
    // For rejected values only the false result is checked; what host and port then hold is left
    // open.
    if (row.host) {
      EXPECT_EQ(host, QString::fromLatin1(row.host));
      EXPECT_EQ(port, QString::fromLatin1(row.port));
    }
  }

  // Shows where a secret ends: the DovaRer value at the next &, so "REF%201" goes as a whole, and
  // the password values at the tab. Names, separators and ProxyUserID are kept, so the line can
  // still be read.
  EXPECT_EQ(RedactSecrets(QStringLiteral("Url=https://h/x?PermitNo=1&DovaRer=REF%201&Aktiv=true\tProxyUserID=u\t"
                                         "ProxyPassword=p@ss\tpassword=x\t")),
            QStringLiteral("Url=https://h/x?PermitNo=1&DovaRer=***&Aktiv=true\tProxyUserID=u\t"
                           "ProxyPassword=***\tpassword=***\t"));
}
