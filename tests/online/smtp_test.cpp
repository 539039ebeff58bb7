// Card orders and other mail over SMTP, against aiosmtpd on 127.0.0.1
// (plain, STARTTLS required, with or without AUTH): the message as it
// arrives, the mail logs, the failures, header injection refused, and the
// background mode.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "common/config/program_ini.h"
#include "common/text/tagged_records.h"
#include "online/send_mail.h"
#include "platform/codecs.h"
#include "tests/online/order_send_fixture.h"

namespace {

// A received message taken apart: its head lines and its parts.
struct ParsedMail {
  QList<QByteArray> head;
  struct Part {
    QByteArray head, body;  // body decoded from base64
    QString fileName;
  };
  QList<Part> parts;

  // Compares names without regard to case and returns the first match, trimmed. For "Subject: 1234
  // 2 st kort" it skips 8 characters, the name and its colon, and gives "1234 2 st kort". A
  // missing header and one without a value both come back empty.
  QByteArray header(const QByteArray &name) const {
    for (const QByteArray &line : head)
      if (line.toLower().startsWith(name.toLower() + ':')) return line.mid(name.size() + 1).trimmed();
    return QByteArray();
  }
  // The subject with its encoded words decoded.
  QString subject() const {
    const QByteArray raw = header("Subject");
    // Captures the base64 text between "=?UTF-8?B?" and "?=".
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?="));
    QByteArray decoded;
    bool any = false;
    for (auto match = word.globalMatch(QString::fromLatin1(raw)); match.hasNext();) {
      // Bytes are gathered over all the words and turned into text once at the end. A letter such
      // as å takes two bytes in UTF-8, and decoding word by word would spoil it if the two fell in
      // different words.
      decoded += QByteArray::fromBase64(match.next().captured(1).toLatin1());
      any = true;
    }
    // A subject without encoded words is returned as it arrived, which lets plain ASCII subjects
    // use the same method.
    return any ? QString::fromUtf8(decoded) : QString::fromUtf8(raw);
  }
  // Gives the first part with that file name, or empty bytes when there is none. A comparison with
  // expected content therefore proves something only if that content is not empty.
  QByteArray attachment(const QString &name) const {
    for (const Part &part : parts)
      if (part.fileName == name) return part.body;
    return QByteArray();
  }
};

// Cuts the message at the first blank line, collects the head lines, then walks the body from
// boundary to boundary. It handles one level of multipart and treats each part's body as base64.
ParsedMail ParseMail(const QByteArray &content) {
  ParsedMail mail;
  const qsizetype headEnd = content.indexOf("\r\n\r\n");
  QList<QByteArray> lines = content.left(headEnd).split('\n');
  for (QByteArray &line : lines) {
    line = line.trimmed();
    if (!mail.head.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
      mail.head.last() += line;
    else
      mail.head << line;
  }
  const QByteArray type = mail.header("Content-Type");
  const qsizetype at = type.indexOf("boundary=\"");
  // A message without a quoted boundary comes back with its head only and an empty parts list.
  if (at < 0) return mail;
  // The 10 is the length of boundary=" and the value runs to the next quote. In the body each
  // delimiter has two hyphens in front, so boundary="abc" is searched for as "--abc".
  const QByteArray boundary = "--" + type.mid(at + 10, type.indexOf('"', at + 10) - at - 10);
  const QByteArray body = content.mid(headEnd + 4);
  // Text ahead of the first delimiter is skipped.
  qsizetype start = body.indexOf(boundary);
  while (start >= 0) {
    // The closing delimiter begins with the same text as the others, so it ends the last part. The
    // search after it finds nothing and the loop stops.
    const qsizetype next = body.indexOf(boundary, start + boundary.size());
    if (next < 0) break;
    // The 2 steps over the line end after the delimiter. With start 0, a boundary of 5 characters
    // and next at 40, this takes 33 bytes from position 7, up to but not including the next
    // delimiter.
    const QByteArray chunk = body.mid(start + boundary.size() + 2, next - start - boundary.size() - 2);
    const qsizetype split = chunk.indexOf("\r\n\r\n");
    ParsedMail::Part part;
    part.head = chunk.left(split);
    // Removes the line breaks that wrap the base64 text, along with the one just before the next
    // delimiter.
    part.body = QByteArray::fromBase64(chunk.mid(split + 4).replace("\r\n", ""));
    // The message text has no file name, so its fileName stays null and attachment() finds only
    // real attachments by name. The 10 is the length of filename=" here.
    const qsizetype name = part.head.indexOf("filename=\"");
    if (name >= 0)
      part.fileName = QString::fromUtf8(part.head.mid(name + 10, part.head.indexOf('"', name + 10) - name - 10));
    mail.parts << part;
    start = next;
  }
  return mail;
}

// Runs the order fixture with SMTP as the sending method. A test starts its own peer with
// startPeer(), runs the sending, and then looks at the peer's messages, the logs and the card
// states.
class SmtpCase : public OrderTransportCase {
 public:
  using OrderTransportCase::OrderTransportCase;

 protected:
  void SetUp() override {
    OrderTransportCase::SetUp();
    // The base set-up may skip the test or fail fatally. googletest does not leave this function
    // by itself then, so the settings below must not be touched.
    if (IsSkipped() || HasFatalFailure()) return;
    OrderSettings().SendMethod = SendMethodCode::Smtp;
    // The options are shared state outside the fixture, so they are emptied both before and after
    // a test.
    SmtpOptions().clear();
  }
  void TearDown() override {
    SmtpOptions().clear();
    OrderTransportCase::TearDown();
  }
  // Replaces any earlier peer and points the order settings at the new one. Failure is reported
  // without stopping the test, so callers wrap the call in ASSERT_TRUE.
  bool startPeer(const SmtpPeer::Options &options) {
    smtp_ = std::make_unique<SmtpPeer>(options);
    if (!smtp_->ok()) {
      ADD_FAILURE() << smtp_->why().toStdString();
      return false;
    }
    OrderSettings().SmtpServer = host();
    return true;
  }
  // Needs a started peer, since smtp_ is null until then. A later startPeer() may change the port,
  // so texts holding the address are built after it.
  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(smtp_->port()); }
  // The logs are written in code page 1252; decoding them lets Swedish letters compare with the
  // literals here.
  QString logText(const char *name) {
    return platform::DecodeCp1252(ReadFileBytes(programFile(QString::fromLatin1(name))));
  }
  // A run that fails: false, one box starting with Box, nothing marked.
  void expectRunFails(const QString &box) {
    // Puts both cards back to status 2 without a date before each run. Without this, marks from an
    // earlier run in the same test would upset the checks below.
    db_->execute(QStringLiteral("update QzData set STATUS = 2, UTSKRIVET = NULL where ID_KORT in (4, 15)"));
    ready().Close();
    QStringList boxes;
    EXPECT_FALSE(send({4, 15}, 1, &boxes));
    ASSERT_EQ(boxes.size(), 1);
    // Only the opening is compared, so a caller can give the whole text or just the part shared by
    // several failures.
    EXPECT_TRUE(boxes.first().startsWith(box)) << boxes.first().toStdString();
    // Status 2 and nothing after the bar: still as reset above. A card that was sent reads
    // "1|2018-06-12" instead.
    EXPECT_EQ(cardState(4), QStringLiteral("2|"));
    EXPECT_EQ(cardState(15), QStringLiteral("2|"));
  }

  std::unique_ptr<SmtpPeer> smtp_;
};

#define SMTP_CASE(Name) CARD_REGISTER_CASE_WITH(smtp, Name, SmtpCase, CaseEngines::SQLiteOnly)

}  // namespace

SMTP_CASE(OrderRunOverStartTlsWithAuth) {
  // The options are, in order, TLS offered, user, password and refused recipients.
  ASSERT_TRUE(startPeer({true, QStringLiteral("mailer"), kPeerPassword, {}}));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpTls"), QStringLiteral("required"));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpUser"), QStringLiteral("mailer"));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpPassword"), kPeerPassword);
  // Starts the log empty, so the comparison with the whole file below sees this run's line alone.
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("MailLogOK.txt")), QByteArray()));
  // A value set beforehand, so that the check after the run can tell whether the caller's options
  // survived.
  SmtpOptions() = QStringLiteral("Port=2525\t");

  QStringList boxes;
  ASSERT_TRUE(send({4, 15}, 0, &boxes));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("1|2018-06-12"));
  // The run's host is put back afterwards.
  EXPECT_EQ(SmtpOptions(), QStringLiteral("Port=2525\t"));

  const QList<SmtpPeerMessage> messages = smtp_->messages(1, 5000);
  // Stops the test here, since first() on an empty list is not allowed.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages.first().from, QStringLiteral("handlaggare@kommun.example"));
  EXPECT_EQ(messages.first().to, QStringList{kProducerMail});
  const ParsedMail mail = ParseMail(messages.first().content);
  // The 2 is the number of cards in the run, 4 and 15.
  EXPECT_EQ(mail.header("Subject"), QByteArray("1234 2 st kort"));
  EXPECT_EQ(mail.header("To"), kProducerMail.toUtf8());
  EXPECT_EQ(mail.header("MIME-Version"), QByteArray("1.0"));
  EXPECT_FALSE(mail.header("Message-ID").isEmpty());
  // Compared only up to the time, because the zone offset that follows depends on the machine.
  EXPECT_TRUE(mail.header("Date").startsWith("Tue, 12 Jun 2018 10:00:00 ")) << mail.header("Date").toStdString();
  // The text plus one file for each of the two cards.
  ASSERT_EQ(mail.parts.size(), 3);
  EXPECT_TRUE(mail.parts[0].head.contains("text/plain; charset=UTF-8"));
  // attachment() returns empty bytes for a missing file, so without this check the next comparison
  // could pass on two empty values.
  EXPECT_FALSE(orderFile(kEriksFile).isEmpty());
  EXPECT_EQ(mail.attachment(kEriksFile), orderFile(kEriksFile));
  EXPECT_EQ(mail.attachment(kKarinsFile), orderFile(kKarinsFile));

  EXPECT_EQ(logText("MailLogOK.txt"),
            QStringLiteral("2018-06-12 10:00:00 Result: OK, From: handlaggare@kommun.example, To: %1, Subject: 1234 2 "
                           "st kort, Host: %2, \r\n")
                .arg(kProducerMail, host()));
  // The password typed in clear is stored enciphered after its first use.
  EXPECT_TRUE(ReadIniString(QStringLiteral("Internet"), QStringLiteral("SmtpPassword"))
                  .startsWith(QStringLiteral("Encrypted.Hex:")));
  // Reads the stored form back through the decoding reader, to show that enciphering kept the
  // password usable.
  QString password;
  ReadIniStringDecoded(QStringLiteral("Internet"), QStringLiteral("SmtpPassword"), QString(), password);
  EXPECT_EQ(password, kPeerPassword);
}

// Goes from no listener, through an empty address, to servers that answer but refuse. Both logs
// are created at the start, so an empty OK log at the end means that none of these runs was
// recorded as sent.
SMTP_CASE(FailuresAreShownLoggedAndMarkNothing) {
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("MailLogFailed.txt")), QByteArray()));
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("MailLogOK.txt")), QByteArray()));

  // A port number with no peer started on it, so the connection itself fails.
  const quint16 silent = FreeLoopbackPort();
  OrderSettings().SmtpServer = QStringLiteral("127.0.0.1:%1").arg(silent);
  expectRunFails(QStringLiteral("Misslyckades att ansluta till 127.0.0.1:%1\r\nServern 127.0.0.1 kunde inte nås.").arg(silent));
  EXPECT_EQ(recorder_->boxes().front().flags & kMbIconMask, unsigned(MB_ICONERROR));
  EXPECT_TRUE(logText("MailLogFailed.txt")
                  .startsWith(QStringLiteral("2018-06-12 10:00:00 Result: Failed - Misslyckades att skicka meddelande "
                                             "via 127.0.0.1:%1\r\n")
                                  .arg(silent)))
      << logText("MailLogFailed.txt").toStdString();

  // With no server set, the address is simply empty in both texts, leaving a space before the line
  // end.
  OrderSettings().SmtpServer.clear();
  expectRunFails(QStringLiteral("Misslyckades att ansluta till \r\n"));
  EXPECT_TRUE(logText("MailLogFailed.txt").contains(QStringLiteral("Failed - Misslyckades att skicka meddelande via \r\n")));
  EXPECT_TRUE(logText("MailLogOK.txt").isEmpty());

  struct Row {
    const char *what;
    SmtpPeer::Options peer;
    QString tls, user, password;
  };
  // The peer's four values are TLS, user, password and refused recipients. Each row breaks one
  // step of the exchange: encryption, login or recipient.
  const Row rows[] = {
      {"STARTTLS required but not offered", {}, QStringLiteral("required"), {}, {}},
      {"AUTH refused", {true, QStringLiteral("mailer"), kPeerPassword, {}}, {}, QStringLiteral("mailer"), QStringLiteral("fel")},
      {"recipient refused", {false, {}, {}, {kProducerMail}}, {}, {}, {}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    ASSERT_TRUE(startPeer(row.peer));
    // All three entries are written in each row, so that the user and password of the AUTH row do
    // not reach the recipient row.
    SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpTls"), row.tls.isEmpty() ? QString() : row.tls);
    SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpUser"), row.user.isEmpty() ? QString() : row.user);
    SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpPassword"),
                row.password.isEmpty() ? QString() : row.password);
    // The rows fail at different steps with different endings, so only the common opening is
    // compared.
    expectRunFails(QStringLiteral("Misslyckades att "));
    // The peer is new in each row, so this list cannot hold mail from another one.
    EXPECT_TRUE(smtp_->messages().isEmpty());
  }
  EXPECT_TRUE(logText("MailLogOK.txt").isEmpty());
}

// A recipient the server refuses, with a passing (4xx) or a lasting (5xx)
// code, 500 included: the server's refusal, and nothing counts as sent.
SMTP_CASE(RefusalOfEveryCodeIsTheServers) {
  for (const char *reply : {"450 4.2.1 Mailbox busy", "452 4.5.3 Too many recipients", "500 5.5.2 Syntax error",
                            "550 5.1.1 Mailbox unavailable"}) {
    SCOPED_TRACE(reply);
    SmtpPeer::Options options;
    // Refuses the one recipient of the run, leaving nobody to deliver to.
    options.refuseRecipients = {kProducerMail};
    options.refusal = QString::fromLatin1(reply);
    ASSERT_TRUE(startPeer(options));
    // The first line names the server with its port, the second only the address. The reply's own
    // code and text are not part of this expected opening.
    expectRunFails(QStringLiteral("Misslyckades att skicka meddelande via %1\r\nServern 127.0.0.1 avvisade begäran.")
                       .arg(host()));
    EXPECT_TRUE(smtp_->messages().isEmpty());
  }
}

// One peer serves the whole test and keeps what it received, so later steps count earlier
// messages: one after the direct send, three after the last pair.
SMTP_CASE(HeadersEncodingAndBackgroundMode) {
  ASSERT_TRUE(startPeer({}));
  // These calls go straight to SendMail and not through an order run, so the server is given as
  // the Host tag in the mail options.
  SmtpOptions() = SetTagValue(QStringLiteral("Host"), host(), QString());
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("MailLog.txt")), QByteArray()));
  const QString attachment = dir_.filePath(QStringLiteral("bilaga.txt"));
  ASSERT_TRUE(WriteFileBytes(attachment, "bilaga"));
  const QString missing = dir_.filePath(QStringLiteral("saknas.txt"));

  // A line end in the subject would start a header of its own.
  QString from = QStringLiteral("a@kommun.example"), to = kProducerMail, cc, bcc, body, name;
  QString subject = QStringLiteral("Hej\nBcc: x@example.org");
  // Prepares the answer for the expected box; the clear() after it makes the count of one below
  // cover this call only.
  recorder_->answerBox(IDOK);
  recorder_->clear();
  EXPECT_FALSE(SendMail(from, to, cc, bcc, subject, body, name, 0, QString(), QString(), QString()));
  ASSERT_EQ(recorder_->boxes().size(), 1u);
  EXPECT_TRUE(recorder_->boxes().front().text.contains(QStringLiteral("Ogiltigt tecken i e-postadress eller ämne.")));
  EXPECT_TRUE(logText("MailLog.txt").contains(QStringLiteral("Ogiltigt tecken i e-postadress eller ämne.")));

  // A subject outside ASCII, copies hidden by "-1", a blind copy only in the
  // envelope, an HTML body, a missing attachment left out.
  subject = QStringLiteral("Beställning åäö");
  cc = QStringLiteral("-1");
  bcc = QStringLiteral("Dold <dold@kommun.example>");
  body = QStringLiteral("<html><body>Hej</body></html>");
  recorder_->clear();
  // Attachment paths are separated by tabs. The second file was never created, and the send must
  // still succeed without showing a box.
  ASSERT_TRUE(SendMail(from, to, cc, bcc, subject, body, name, 0, QString(), QString(),
                       attachment + QLatin1Char('\t') + missing));
  EXPECT_TRUE(recorder_->boxes().empty());
  QList<SmtpPeerMessage> messages = smtp_->messages(1, 5000);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0].to, (QStringList{kProducerMail, QStringLiteral("dold@kommun.example")}));
  ParsedMail mail = ParseMail(messages[0].content);
  EXPECT_EQ(mail.subject(), QStringLiteral("Beställning åäö"));
  EXPECT_TRUE(mail.header("Cc").isEmpty());
  // Searches the whole message, so the blind recipient may not show in the head or in a part.
  EXPECT_FALSE(messages[0].content.contains("dold@"));
  // The HTML text and bilaga.txt; a third part would mean that the missing file had been included.
  ASSERT_EQ(mail.parts.size(), 2);
  EXPECT_TRUE(mail.parts[0].head.contains("text/html"));
  EXPECT_EQ(mail.attachment(QStringLiteral("bilaga.txt")), QByteArray("bilaga"));

  // The background mode returns at once; a direct send right after waits
  // for it, and both arrive.
  QString first = QStringLiteral("Först"), second = QStringLiteral("Sedan");
  // Clears the "-1" and the blind copy from the send before, since the same variables are passed
  // again.
  cc.clear();
  bcc.clear();
  // With 10 in place of 0 the call returns false although nothing failed: the message is found
  // below as messages[1].
  EXPECT_FALSE(SendMail(from, to, cc, bcc, first, body, name, 10, QString(), QString(), QString()));
  EXPECT_TRUE(SendMail(from, to, cc, bcc, second, body, name, 0, QString(), QString(), QString()));
  // Three, because the peer still holds the "Beställning" message at index 0.
  messages = smtp_->messages(3, 10000);
  ASSERT_EQ(messages.size(), 3);
  EXPECT_EQ(ParseMail(messages[1].content).subject(), QStringLiteral("Först"));
  EXPECT_EQ(ParseMail(messages[2].content).subject(), QStringLiteral("Sedan"));
  EXPECT_TRUE(recorder_->boxes().empty());
  // The background send logs nothing: the refusal, then the two direct sends.
  EXPECT_EQ(logText("MailLog.txt").count(QStringLiteral("\r\n2018-06-12")), 2);
  EXPECT_FALSE(logText("MailLog.txt").contains(QStringLiteral("Först")));
}

// With a user and password, STARTTLS when offered means TLS or no login: a
// server without TLS never gets the password, unless the explicit setting
// allows it.
SMTP_CASE(PasswordOnlyOverTls) {
  // This peer knows the user and password but, with false first, offers no TLS.
  ASSERT_TRUE(startPeer({false, QStringLiteral("mailer"), kPeerPassword, {}}));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpUser"), QStringLiteral("mailer"));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpPassword"), kPeerPassword);
  // SmtpTls is not set by this test, so this shows what happens without the entry. The box must
  // say that the password was held back.
  expectRunFails(QStringLiteral("Misslyckades att ansluta till %1\r\nServern 127.0.0.1 erbjuder ingen krypterad "
                                "förbindelse, så lösenordet skickades inte.")
                     .arg(host()));
  EXPECT_TRUE(smtp_->messages().isEmpty());

  SetIniValue(QStringLiteral("Internet"), QStringLiteral("SmtpTls"), QStringLiteral("allow-plain"));
  QStringList boxes;
  // Peer, user and password are unchanged and only the setting differs. The failed run left both
  // cards at status 2, so they can be sent again.
  EXPECT_TRUE(send({4, 15}, 0, &boxes));
  EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
  EXPECT_EQ(smtp_->messages(1, 5000).size(), 1);
}

// A server silent after the message's final dot: the read time-out ends
// the wait for its answer; nothing counts as sent.
SMTP_CASE(SilentAfterTheFinalDot) {
  SmtpPeer::Options options;
  // Has to outlast the read time-out set below, or the peer would answer in time and the run would
  // succeed.
  options.dataDelay = 20;
  ASSERT_TRUE(startPeer(options));
  SetIniValue(QStringLiteral("Internet"), QStringLiteral("ReadTimeout"), QStringLiteral("2000"));
  // By now the message text has been handed over, but without the server's answer the cards must
  // stay unmarked.
  expectRunFails(QStringLiteral("Misslyckades att skicka meddelande via %1\r\nServern 127.0.0.1 svarade inte i tid.")
                     .arg(host()));
}
