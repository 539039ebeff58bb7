// Card orders through the desktop's mail program: Debian's real xdg-email,
// with MAILER (xdg-email's own choice of mail program) naming a recorder
// script that writes the mailto address it gets and exits with the test's
// code.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "online/desktop_mail.h"
#include "tests/online/order_send_fixture.h"

namespace {

// The recorder script and the environment that makes xdg-email run it.
class MailProgram {
 public:
  // The script and the file holding its exit code share one temporary directory, and their
  // absolute paths are written into the script, so it works from any current directory.
  MailProgram() {
    const QString script = dir_.filePath(QStringLiteral("mailer.sh"));
    // printf with a fixed '%s' format keeps the percent escapes of the address as they are; used
    // as the format itself, a "%20" would be interpreted. The code file is read when the script
    // runs, so exitWith takes effect without rewriting the script.
    WriteFileBytes(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + dir_.filePath(QStringLiteral("mailto.txt")).toUtf8() +
                               "\"\nexit $(cat \"" + dir_.filePath(QStringLiteral("code")).toUtf8() + "\")\n");
    // WriteFileBytes is given plain text, and MAILER names the script itself, so it needs the
    // owner's execute bit to be started.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    exitWith(0);
    saved_ = qgetenv("MAILER");
    qputenv("MAILER", script.toUtf8());
  }
  ~MailProgram() { qputenv("MAILER", saved_); }
  void exitWith(int code) { WriteFileBytes(dir_.filePath(QStringLiteral("code")), QByteArray::number(code)); }
  // The address of the last run, null when it did not run; cleared.
  QString take() {
    // Removing the file after reading makes a null result mean "not run since the last take". A
    // test must therefore take the address of one run before it can claim that the next run
    // started nothing.
    const QString path = dir_.filePath(QStringLiteral("mailto.txt"));
    if (!QFile::exists(path)) return QString();
    const QString text = QString::fromUtf8(ReadFileBytes(path));
    QFile::remove(path);
    return text;
  }
  QString folder() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  QByteArray saved_;
};

class DesktopMailCase : public OrderTransportCase {
 public:
  using OrderTransportCase::OrderTransportCase;

 protected:
  void SetUp() override {
    OrderTransportCase::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be checked here before the settings are touched.
    if (IsSkipped() || HasFatalFailure()) return;
    OrderSettings().SendMethod = SendMethodCode::Mapi;
  }
  // A run answering the question Answer (0: no question expected).
  QStringList run(int answer, bool expected) {
    // Back to status 2 with no written date, so that several runs in one test start from the same
    // state.
    db_->execute(QStringLiteral("update QzData set STATUS = 2, UTSKRIVET = NULL where ID_KORT in (4, 15)"));
    // The update goes straight to the database, past the record set, so the set is closed before
    // bookmarks are taken from it.
    ready().Close();
    const QList<RecordSet::Bookmark> marks = readyCards({4, 15});
    // A run without the question still shows its error text in a box, so 0 becomes IDOK to have
    // that box answered.
    recorder_->answerBox(answer ? answer : IDOK);
    recorder_->clear();
    EXPECT_EQ(SendCardOrders(ready(), marks), expected);
    QStringList boxes;
    for (const UiRecorder::Call &box : recorder_->boxes()) boxes << box.text;
    return boxes;
  }
  MailProgram mailer_;
};

#define DESKTOPMAIL_CASE(Name) CARD_REGISTER_CASE_WITH(desktopmail, Name, DesktopMailCase, CaseEngines::SQLiteOnly)

const QString kQuestion =
    QStringLiteral("Skicka meddelandet i e-postprogrammet och svara sedan.\r\n\r\nÄr e-postmeddelandet skickat?");

}  // namespace

DESKTOPMAIL_CASE(OrderRunAsksWhetherTheMailWent) {
  // "Ja": both cards marked.
  EXPECT_EQ(run(IDYES, true), QStringList{kQuestion});
  const QString mailto = mailer_.take();
  EXPECT_TRUE(mailto.startsWith(QStringLiteral("mailto:") + kProducerMail + QLatin1Char('?'))) << mailto.toStdString();
  // The spaces must arrive percent-encoded: decoded, the subject reads "1234 2 st kort", with the
  // 2 matching the two cards of this run.
  EXPECT_TRUE(mailto.contains(QStringLiteral("subject=1234%202%20st%20kort")));
  EXPECT_EQ(mailto.count(QStringLiteral("attach=")), 2);
  EXPECT_TRUE(mailto.contains(kEriksFile));
  EXPECT_TRUE(mailto.contains(kKarinsFile));
  // Status and written date joined by a bar: the reset left "2|", and the confirmed run turned it
  // into status 1 with a date.
  EXPECT_EQ(cardState(4), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(cardState(15), QStringLiteral("1|2018-06-12"));
  EXPECT_EQ(logRows(4, 4), 1);

  // "Nej": nothing marked.
  EXPECT_EQ(run(IDNO, false), QStringList{kQuestion});
  // The mail program ran here too, so it is the answer alone that keeps the cards unmarked.
  EXPECT_FALSE(mailer_.take().isNull());
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  EXPECT_EQ(cardState(15), QStringLiteral("2|"));

  // The mail program failing: xdg-email's failure as the text, no question.
  mailer_.exitWith(1);
  EXPECT_EQ(run(0, false), QStringList{QStringLiteral("One or more unspecified errors occurred; no message was sent.")});
  // This take also clears the record, which the null check after the refused address below relies
  // on.
  EXPECT_FALSE(mailer_.take().isNull());
  EXPECT_EQ(cardState(4), QStringLiteral("2|"));
  // Still the one row from the confirmed run; the runs answered "Nej" or ended by the failure
  // added none.
  EXPECT_EQ(logRows(4, 4), 1);

  // A producer address that is no plain address never reaches xdg-email.
  mailer_.exitWith(0);
  OrderSettings().EMail = QStringLiteral("-x@y");
  EXPECT_EQ(run(0, false), QStringList{QStringLiteral("Ogiltig e-postadress: -x@y")});
  EXPECT_TRUE(mailer_.take().isNull());
}

DESKTOPMAIL_CASE(RecipientsAttachmentsAndTheProgram) {
  // A second recorder beside the fixture's own: it saves the fixture's MAILER value and puts it
  // back at the end of the test, before the fixture's member restores the earlier one.
  MailProgram mailer;
  const QString file = mailer.folder() + QStringLiteral("/bilaga.prn");
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  const QString gone = mailer.folder() + QStringLiteral("/borta.prn");

  MapiMailRequest request;
  request.to = QStringLiteral("Kalle <k@x.se>");
  request.cc = QStringLiteral("c@x.se");
  // Attachments are separated by tabs. The second path does not exist, and the expectations below
  // show it left out without an error: one attach parameter, for the first file.
  request.attachments = file + QLatin1Char('\t') + gone;
  EXPECT_EQ(MapiSendMail(request), QString());
  const QString mailto = mailer.take();
  EXPECT_TRUE(mailto.startsWith(QStringLiteral("mailto:k@x.se?"))) << mailto.toStdString();
  EXPECT_TRUE(mailto.contains(QStringLiteral("cc=c@x.se")));
  EXPECT_EQ(mailto.count(QStringLiteral("attach=")), 1);
  EXPECT_TRUE(mailto.contains(QStringLiteral("attach=") + file));
  EXPECT_FALSE(mailto.contains(QStringLiteral("subject=")));

  // Addresses that xdg-email would take as something else are refused
  // before anything runs.
  for (const QString &to : {QStringLiteral("Kalle<k@x.se>"), QStringLiteral("-x@y"), QStringLiteral("a b@c"),
                            QStringLiteral("mailto:x@y?attach=") + file, QStringLiteral("x@y?attach=") + file,
                            QStringLiteral("utan-snabel-a")}) {
    SCOPED_TRACE(to.toStdString());
    request.to = to;
    // With cc emptied, a refusal can only come from the address in "to".
    request.cc.clear();
    EXPECT_EQ(MapiSendMail(request), QStringLiteral("Ogiltig e-postadress: ") + to);
    EXPECT_TRUE(mailer.take().isNull());
  }
  request.to = QStringLiteral("k@x.se");
  // The "to" address is valid now, so the refusal shows that bcc is checked as well; a value with
  // leading hyphens would read as an option of the command.
  request.bcc = QStringLiteral("--attach=/etc/passwd");
  EXPECT_EQ(MapiSendMail(request), QStringLiteral("Ogiltig e-postadress: --attach=/etc/passwd"));
  request.bcc.clear();

  // Exit codes to texts; xdg-email missing from the PATH.
  mailer.exitWith(3);
  EXPECT_EQ(MapiSendMail(request), QStringLiteral("One or more unspecified errors occurred; no message was sent."));
  EXPECT_FALSE(mailer.take().isNull());
  mailer.exitWith(0);
  const QByteArray path = qgetenv("PATH");
  // This folder holds the recorder's files but no xdg-email, so the lookup fails. PATH belongs to
  // the whole process and is restored right after the call.
  qputenv("PATH", mailer.folder().toUtf8());
  EXPECT_EQ(MapiSendMail(request), QStringLiteral("One or more unspecified errors occurred; no message was sent."));
  qputenv("PATH", path);
  EXPECT_TRUE(mailer.take().isNull());

  EXPECT_EQ(MapiRecipientAddress(QStringLiteral("Kalle <k@x.se>")), QStringLiteral("k@x.se"));
  EXPECT_EQ(MapiRecipientAddress(QStringLiteral("k@x.se")), QStringLiteral("k@x.se"));
  // Without a space before the angle bracket the name and address are not separated, and the
  // result is an empty string.
  EXPECT_EQ(MapiRecipientAddress(QStringLiteral("Kalle<k@x.se>")), QString());
  EXPECT_EQ(MapiResultText(26), QStringLiteral("RaiseLastWin32Error"));
  EXPECT_EQ(MapiResultText(11), QStringLiteral("The specified attachment was not found. No message was sent."));
}
