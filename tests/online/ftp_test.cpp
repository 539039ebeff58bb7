// Card orders to the producer's FTP server: the address parser, and the run
// against pyftpdlib on 127.0.0.1 (plain, TLS optional or required), with
// its event log, refused folders and files, and servers that cannot be
// reached or trusted.
#include <gtest/gtest.h>

#include "online/ftp_upload.h"
#include "tests/online/order_send_fixture.h"

namespace {

class FtpCase : public OrderTransportCase {
 public:
  using OrderTransportCase::OrderTransportCase;

 protected:
  void SetUp() override {
    OrderTransportCase::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    OrderSettings().SendMethod = SendMethodCode::Ftp;
    OrderSettings().FtpUserID = QStringLiteral("producer");
    OrderSettings().FtpPassword = kPeerPassword;
  }
  // A peer whose "in/orders" the run's address names; false (test failed)
  // when it cannot start.
  bool startPeer(const FtpPeer::Options &options, const QString &folder = QStringLiteral("in/orders")) {
    ftp_ = std::make_unique<FtpPeer>(options);
    if (!ftp_->ok()) {
      ADD_FAILURE() << ftp_->why().toStdString();
      return false;
    }
    OrderSettings().Ftp = ftp_->address(folder);
    return true;
  }
  QByteArray arrived(const QString &name) { return ReadFileBytes(ftp_->root() + QStringLiteral("/in/orders/") + name); }
  // The explicit setting that lets the password go to a server without TLS.
  static void allowPlainPassword() {
    SetIniValue(QStringLiteral("Internet"), QStringLiteral("FtpTls"), QStringLiteral("allow-plain"));
  }
  void resetCards() {
    db_->execute(QStringLiteral("update QzData set STATUS = 2, UTSKRIVET = NULL where ID_KORT in (4, 15)"));
    ready().Close();
  }
  // Both cards sent whole: the summary, the files byte-equal, both marked.
  void expectBothSent(const char *what) {
    SCOPED_TRACE(what);
    resetCards();
    QStringList boxes;
    EXPECT_TRUE(send({4, 15}, 1, &boxes));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("2 av 2 filer skickade.")});
    EXPECT_EQ(arrived(kEriksFile), orderFile(kEriksFile));
    EXPECT_EQ(arrived(kKarinsFile), orderFile(kKarinsFile));
    EXPECT_FALSE(orderFile(kKarinsFile).isEmpty());
    EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
    EXPECT_EQ(cardState(15), QStringLiteral("1|2018-06-12"));
  }
  // A run that ends with an error of the connection: nothing shown, nothing
  // marked; the error's text.
  QString expectConnectionError() {
    resetCards();
    const QList<RecordSet::Bookmark> marks = readyCards({4, 15});
    recorder_->clear();
    QString text;
    try {
      SendCardOrders(ready(), marks);
      ADD_FAILURE() << "the run raised no error";
    } catch (const AppError &error) {
      text = error.message();
    }
    EXPECT_TRUE(recorder_->boxes().empty());
    EXPECT_EQ(cardState(4), QStringLiteral("2|"));
    EXPECT_EQ(cardState(15), QStringLiteral("2|"));
    return text;
  }

  std::unique_ptr<FtpPeer> ftp_;
};

#define FTP_CASE(Name) CARD_REGISTER_CASE_WITH(ftp, Name, FtpCase, CaseEngines::SQLiteOnly)

}  // namespace

FTP_CASE(ParseFtpUrl) {
  struct Row {
    const char *url;
    const char *user, *password, *host, *folder, *file;
  };
  const Row rows[] = {
      {"ftp://user:pw@server/in/orders", "user", "pw", "server", "in/orders", ""},
      {"FTP://user:pw@server/in/orders", "user", "pw", "server", "in/orders", ""},
      {"user:pw@server/in/orders.dir", "user", "pw", "server", "in/", "orders.dir"},
      {"u:p:w@server/x", "u", "p:w", "server", "x", ""},
      {"u:p@ss@server/in", "u", "p@ss", "server", "in", ""},
      {"u:p@server", "u", "p", "server", "", ""},
      {"u:p@server:2121/in", "u", "p", "server:2121", "in", ""},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.url);
    QString host, folder, file, password, user;
    ASSERT_TRUE(ParseFtpUrl(QString::fromUtf8(row.url), host, folder, file, password, user));
    EXPECT_EQ(user, QString::fromUtf8(row.user));
    EXPECT_EQ(password, QString::fromUtf8(row.password));
    EXPECT_EQ(host, QString::fromUtf8(row.host));
    EXPECT_EQ(folder, QString::fromUtf8(row.folder));
    EXPECT_EQ(file, QString::fromUtf8(row.file));
  }
  QString host = QStringLiteral("h"), folder = QStringLiteral("f"), file = QStringLiteral("n"),
          password = QStringLiteral("p"), user = QStringLiteral("u");
  EXPECT_FALSE(ParseFtpUrl(QStringLiteral("server/in"), host, folder, file, password, user));
  EXPECT_EQ(QStringList({host, folder, file, password, user}),
            QStringList({QStringLiteral("h"), QStringLiteral("f"), QStringLiteral("n"), QStringLiteral("p"),
                         QStringLiteral("u")}));

  int port = 0;
  ASSERT_TRUE(SplitFtpHost(QStringLiteral("server:2121"), host, port));
  EXPECT_EQ(host, QStringLiteral("server"));
  EXPECT_EQ(port, 2121);
  ASSERT_TRUE(SplitFtpHost(QStringLiteral("server"), host, port));
  EXPECT_EQ(port, 21);
  EXPECT_FALSE(SplitFtpHost(QStringLiteral("server:x"), host, port));
}

FTP_CASE(PlainPeerTakesBothCardsAndTheLog) {
  ASSERT_TRUE(startPeer({}));
  allowPlainPassword();
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("FtpLog.txt")), QByteArray()));
  expectBothSent("with the log");

  const QByteArray log = ReadFileBytes(programFile(QStringLiteral("FtpLog.txt")));
  EXPECT_FALSE(log.contains(kPeerPassword.toUtf8()));
  EXPECT_FALSE(log.contains("PASS"));
  QStringList events;
  for (const QByteArray &line : log.split('\n')) {
    if (line.isEmpty()) continue;
    EXPECT_TRUE(line.endsWith('\r'));
    ASSERT_TRUE(line.startsWith("2018-06-12 10:00:00 ")) << line.toStdString();
    const QString event = QString::fromLatin1(line.mid(20).trimmed());
    if (event.startsWith(QLatin1String("evStatus"))) continue;
    // Runs of progress lines count as one.
    if (event.startsWith(QLatin1String("evWork - WorkMode: 1, Count :"))) {
      if (events.last() != QLatin1String("evWork")) events << QStringLiteral("evWork");
      continue;
    }
    events << event;
  }
  const QString work = QStringLiteral("evWorkBegin - WorkMode: 1, CountMax: %1");
  EXPECT_EQ(events, QStringList({QStringLiteral("evAfterClientLogin"), work.arg(orderFile(kEriksFile).size()),
                                 QStringLiteral("evWork"), QStringLiteral("evWorkEnd"),
                                 work.arg(orderFile(kKarinsFile).size()), QStringLiteral("evWork"),
                                 QStringLiteral("evWorkEnd"), QStringLiteral("evDisconnected")}));
  EXPECT_TRUE(log.contains("evStatus - Status: 1, Text: Connecting to 127.0.0.1."));

  // Without the log file nothing is logged, and nothing made.
  ASSERT_TRUE(QFile::remove(programFile(QStringLiteral("FtpLog.txt"))));
  expectBothSent("without the log");
  EXPECT_FALSE(QFileInfo::exists(programFile(QStringLiteral("FtpLog.txt"))));

  // Active data connections when the ini asks for them.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("FtpAktiv"), QStringLiteral("1"));
  QFile::remove(ftp_->root() + QStringLiteral("/in/orders/") + kEriksFile);
  QFile::remove(ftp_->root() + QStringLiteral("/in/orders/") + kKarinsFile);
  expectBothSent("active");
}

FTP_CASE(RefusalsAndUnreachableServer) {
  ASSERT_TRUE(startPeer({FtpPeer::Tls::None, {kKarinsFile}, {}}, QStringLiteral("in/missing")));
  allowPlainPassword();
  // A folder that cannot be entered: said so, nothing sent or marked.
  QStringList boxes;
  EXPECT_FALSE(send({4, 15}, 1, &boxes));
  EXPECT_EQ(boxes, QStringList{QStringLiteral("Kunde inte öppna mappen in/missing på FTP-servern.")});
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  EXPECT_TRUE(QDir(ftp_->root() + QStringLiteral("/in/orders")).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(ftp_->root() + QStringLiteral("/in/missing")));

  // The second file refused: listed, the run goes on, the first card marked.
  OrderSettings().Ftp = ftp_->address(QStringLiteral("in/orders"));
  resetCards();
  boxes.clear();
  EXPECT_TRUE(send({4, 15}, 1, &boxes));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kKarinsFile +
                                       QStringLiteral(" - Misslyckades att skicka: ")))
      << boxes.first().toStdString();
  EXPECT_EQ(arrived(kEriksFile), orderFile(kEriksFile));
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));

  // A wrong password ends the run with the connection's error.
  OrderSettings().FtpPassword = QStringLiteral("fel");
  EXPECT_TRUE(expectConnectionError().startsWith(QStringLiteral("Misslyckades att ansluta till 127.0.0.1:")));
  OrderSettings().FtpPassword = kPeerPassword;

  // Nothing listening.
  const quint16 silent = FreeLoopbackPort();
  OrderSettings().Ftp = QStringLiteral("127.0.0.1:%1/in/orders").arg(silent);
  EXPECT_EQ(expectConnectionError(), QStringLiteral("Misslyckades att ansluta till 127.0.0.1:%1\r\nServern 127.0.0.1 kunde "
                                                    "inte nås.")
                                         .arg(silent));
}

FTP_CASE(ConnectionCutMidFile) {
  ASSERT_TRUE(startPeer({FtpPeer::Tls::None, {}, {kEriksFile}}));
  allowPlainPassword();
  QStringList boxes;
  EXPECT_TRUE(send({4, 15}, 1, &boxes));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kEriksFile +
                                       QStringLiteral(" - Misslyckades att skicka: ")))
      << boxes.first().toStdString();
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  EXPECT_EQ(cardState(15), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(arrived(kKarinsFile), orderFile(kKarinsFile));
}

FTP_CASE(TlsWhenOfferedAndRequired) {
  ASSERT_TRUE(startPeer({FtpPeer::Tls::Required, {}, {}}));
  expectBothSent("TLS-only peer, TLS when offered");

  // An untrusted certificate is never accepted.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("CAFil"), QString());
  EXPECT_TRUE(expectConnectionError().startsWith(QStringLiteral("Misslyckades att ansluta till 127.0.0.1:")));

  // TLS required of a plain peer.
  ASSERT_TRUE(startPeer({}));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("CAFil"), GetTestCertificates().caFile);
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("FtpTls"), QStringLiteral("required"));
  EXPECT_TRUE(expectConnectionError().startsWith(QStringLiteral("Misslyckades att ansluta till 127.0.0.1:")));
  EXPECT_TRUE(QDir(ftp_->root() + QStringLiteral("/in/orders")).isEmpty());
}

// With a password, TLS when offered means TLS or no login: a server without
// TLS never gets the password, unless the explicit setting allows it.
FTP_CASE(PasswordOnlyOverTls) {
  ASSERT_TRUE(startPeer({}));
  EXPECT_EQ(expectConnectionError(),
            QStringLiteral("Misslyckades att ansluta till %1\r\nServern 127.0.0.1 erbjuder ingen krypterad förbindelse, "
                           "så lösenordet skickades inte.")
                .arg(OrderSettings().Ftp.section(u'/', 0, 0)));
  // Whatever the client sent has reached the peer's log by now.
  EXPECT_FALSE(ftp_->waitForLog("COMMAND PASS", 1000)) << ftp_->log().toStdString();
  EXPECT_TRUE(QDir(ftp_->root() + QStringLiteral("/in/orders")).isEmpty());

  allowPlainPassword();
  expectBothSent("the password allowed in the clear");
  EXPECT_TRUE(ftp_->waitForLog("COMMAND PASS clear")) << ftp_->log().toStdString();

  // A server that offers TLS gets the password over it.
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("FtpTls"), QString());
  ASSERT_TRUE(startPeer({FtpPeer::Tls::Optional, {}, {}}));
  expectBothSent("TLS offered");
  EXPECT_TRUE(ftp_->waitForLog("COMMAND PASS tls")) << ftp_->log().toStdString();
  EXPECT_FALSE(ftp_->log().contains("COMMAND PASS clear"));
}

// A server silent after a file's data: the read time-out ends the wait for
// its answer, and the file counts as not sent.
FTP_CASE(SilentAfterTheData) {
  FtpPeer::Options options;
  options.tls = FtpPeer::Tls::Optional;
  options.replyDelay = 20;
  ASSERT_TRUE(startPeer(options));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("ReadTimeout"), QStringLiteral("2000"));
  QStringList boxes;
  EXPECT_FALSE(send({4}, 1, &boxes));
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_EQ(boxes.first(), QStringLiteral("Misslyckades att skicka dessa filer\r\n\r\n") + kEriksFile +
                               QStringLiteral(" - Misslyckades att skicka: Servern 127.0.0.1 svarade inte i tid.\r\n"));
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
}
