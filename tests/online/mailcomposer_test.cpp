// The e-mail composer: recipients required on OK, the body's style head and
// BodyToHtml, hidden lines, the read-only mode, the data-field pop-up with
// its colouring, the attachment menu, and the values SendMail gets back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>

#include "common/messages/message_boxes.h"
#include "common/ui/field_tokens.h"
#include "online/send_mail.h"
#include "online/ui/mail_composer.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Kept byte for byte, because the round trip through BodyToHtml is compared with it exactly. The
// "<br>" and the CRLF after it count as one line break, so the text reads as two lines.
const QString kStyledBody = QStringLiteral(
    "<html>\r\n<head>\r\n<style type=\"text/css\">\r\nbody, td {\r\n   font-family: Arial;\r\n   font-size: 11pt;\r\n"
    "   border-style: none;\r\n}\r\n</style>\r\n</head>\r\n<body>\r\nRad 1<br>\r\nRad 2</body>\r\n</html>");

// Recipients are separated by tabs, and so are the data fields. A field is either a bare name or
// "name=caption": "Fornamn=Förnamn" shows as "Förnamn" in the menu.
MailComposerValues Values(int mode, const QString &body = QString()) {
  MailComposerValues values;
  values.from = QStringLiteral("handlaggare@kommun.example");
  values.to = QStringLiteral("a@example.org\tb@example.org");
  values.subject = QStringLiteral("Ärende");
  values.body = body;
  values.mode = mode;
  values.fields = QStringLiteral("Efternamn\tFornamn=Förnamn");
  return values;
}

}  // namespace

TEST(mailcomposer, RecipientsRequiredAndValuesWrittenBack) {
  UiRecorder recorder;
  // Mode 1: OK with To, CC and BCC empty is refused and the dialog stays.
  MailComposerValues values = Values(1);
  // Values leaves cc and bcc unset, so clearing To leaves no recipient at all.
  values.to.clear();
  TdlgSendMail form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Skicka e-post"));
  EXPECT_EQ(form.size(), QSize(784, 562));
  form.Load(values);
  // Queued before the click, because the message box opens and is answered while click() is still
  // running.
  recorder.answerBox(IDOK);
  form.btOK->click();
  EXPECT_NE(form.result(), int(QDialog::Accepted));
  // ASSERT rather than EXPECT, since front() on an empty list is undefined.
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes().front().text, QStringLiteral("E-postmottagare saknas"));
  // A BCC address alone satisfies the check: To and CC are still empty when the second click is
  // accepted.
  form.edBCC->setText(QStringLiteral("dold@example.org"));
  form.btOK->click();
  EXPECT_EQ(form.result(), int(QDialog::Accepted));

  // Mode 2 through SendMail: the edited values come back, nothing is sent.
  InstallMailComposer();
  // SendMail takes these variables as both input and output, so they must be named variables that
  // can be read afterwards.
  QString from = QStringLiteral("a@kommun.example"), to, cc, bcc, subject = QStringLiteral("Hej"), body, name;
  // Runs while SendMail has its dialog open. The cast is unchecked and relies on
  // InstallMailComposer having made TdlgSendMail the dialog that SendMail opens.
  recorder.answerDialog([](QDialog *dialog) {
    auto *composer = static_cast<TdlgSendMail *>(dialog);
    EXPECT_EQ(composer->pcBody->currentIndex(), 0);
    composer->edTo->setText(QStringLiteral("x@example.org;y@example.org"));
    composer->edSubject->setText(QStringLiteral("Ändrad"));
    composer->meBody->setPlainText(QStringLiteral("Rad 1\nRad 2"));
    composer->btOK->click();
    return composer->result();
  });
  EXPECT_TRUE(SendMail(from, to, cc, bcc, subject, body, name, 2, QString(), QString(), QString()));
  // The edit line separates addresses with ";", the caller's value with a tab. Line breaks are
  // converted too: "\n" in the editor comes back as CRLF.
  EXPECT_EQ(to, QStringLiteral("x@example.org\ty@example.org"));
  EXPECT_EQ(subject, QStringLiteral("Ändrad"));
  EXPECT_EQ(body, QStringLiteral("Rad 1\r\nRad 2"));

  // Cancel leaves every value as it was.
  recorder.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(SendMail(from, to, cc, bcc, subject, body, name, 2, QString(), QString(), QString()));
  EXPECT_EQ(subject, QStringLiteral("Ändrad"));
  // The installed composer is shared by the whole program, so it is taken out again before the
  // next test.
  SetMailComposer({});
}

TEST(mailcomposer, BodyStyleHeadAndBodyToHtml) {
  TdlgSendMail form;
  form.Load(Values(1, kStyledBody));
  EXPECT_EQ(form.meBody->toPlainText(), QStringLiteral("Rad 1\nRad 2"));
  EXPECT_EQ(form.cbFontName->currentText(), QStringLiteral("Arial"));
  EXPECT_EQ(form.cbFontSize->currentText(), QStringLiteral("11"));
  EXPECT_EQ(form.pcBody->currentIndex(), 1);  // the preview first
  EXPECT_TRUE(form.wbPreview->toPlainText().contains(QStringLiteral("Rad 2")));
  QString html;
  BodyToHtml(form, html);
  EXPECT_EQ(html, kStyledBody);

  struct Row {
    QString body, text, font, size;
    bool head;
  };
  // The first row has no style, yet it counts as having a head and falls back to Arial 11. In the
  // second, tag case and stray spaces don't matter, "<br>" with or without a CRLF gives one break,
  // and the CRLFs next to the body tags are dropped. The third has no tags and passes through
  // unchanged.
  const Row rows[] = {
      {QStringLiteral("<html><body>Hej</body></html>"), QStringLiteral("Hej"), QStringLiteral("Arial"), QStringLiteral("11"), true},
      {QStringLiteral("<style>font-family: Verdana ; font-size: 14 pt;</style><BODY>\r\nA<br>B<br>\r\nC\r\n</body>"),
       QStringLiteral("A\r\nB\r\nC"), QStringLiteral("Verdana"), QStringLiteral("14"), true},
      {QStringLiteral("Bara text\r\nrad två"), QStringLiteral("Bara text\r\nrad två"), QStringLiteral("Arial"),
       QStringLiteral("11"), false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.body.toStdString());
    const ComposerBody parsed = ParseComposerBody(row.body);
    EXPECT_EQ(parsed.text, row.text);
    EXPECT_EQ(parsed.fontName, row.font);
    EXPECT_EQ(parsed.fontSize, row.size);
    EXPECT_EQ(parsed.hasStyleHead, row.head);
  }

  // Without a style head the plain text comes back and no preview shows.
  TdlgSendMail plain;
  plain.Load(Values(1, QStringLiteral("Rad 1\r\nRad 2")));
  EXPECT_FALSE(plain.pcBody->isTabVisible(1));
  BodyToHtml(plain, html);
  EXPECT_EQ(html, QStringLiteral("Rad 1\r\nRad 2"));
}

TEST(mailcomposer, HiddenLinesReadOnlyAndAttachments) {
  UiRecorder recorder;
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bilaga.prn"));
  ASSERT_TRUE(WriteFileBytes(file, "x"));
  MailComposerValues values = Values(-1, kStyledBody);
  values.cc = QStringLiteral("-1");
  values.bcc = QStringLiteral("dold@example.org");
  // The second file is never created, so only the first may get a menu item.
  values.attachments = file + QLatin1Char('\t') + dir.filePath(QStringLiteral("borta.prn"));
  TdlgSendMail form;
  form.Load(values);
  // The form is never shown, so isVisible() would be false for every child; isVisibleTo() tells
  // whether the panel itself was hidden.
  EXPECT_FALSE(form.paCC->isVisibleTo(&form));
  EXPECT_TRUE(form.paBCC->isVisibleTo(&form));
  EXPECT_TRUE(form.paToSep->isVisibleTo(&form));
  EXPECT_EQ(form.edTo->text(), QStringLiteral("a@example.org;b@example.org"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Visa e-postmeddelande"));
  EXPECT_EQ(form.btCancel->text(), QStringLiteral("Stäng"));
  EXPECT_FALSE(form.btOK->isVisibleTo(&form));
  EXPECT_TRUE(form.meBody->isReadOnly());
  // A cc of "-1" hides the CC line. Store must hand that marker back and not replace it with the
  // hidden edit's text.
  MailComposerValues back = values;
  form.Store(back);
  EXPECT_EQ(back.cc, QStringLiteral("-1"));

  // One menu item per existing attachment, opened by the desktop.
  ASSERT_TRUE(form.paAtt->isVisibleTo(&form));
  ASSERT_EQ(form.pmAtt->actions().size(), 1);
  EXPECT_EQ(form.pmAtt->actions().first()->text(), QStringLiteral("bilaga.prn"));
  form.pmAtt->actions().first()->trigger();
  EXPECT_EQ(recorder.openedUrls(), QStringList{file});

  // The read-only mode never sends.
  InstallMailComposer();
  recorder.answerDialog(QDialog::Rejected);
  QString from = values.from, to = values.to, cc, bcc, subject = values.subject, body = values.body, name;
  EXPECT_FALSE(SendMail(from, to, cc, bcc, subject, body, name, -1, QString(), QString(), QString()));
  SetMailComposer({});
}

TEST(mailcomposer, FieldPopupInsertsAtTheCaretAndColours) {
  TdlgSendMail form;
  form.Load(Values(2, kStyledBody));
  // Guards the indexing of the actions below.
  ASSERT_EQ(form.pmFields->actions().size(), 2);
  EXPECT_EQ(form.pmFields->actions()[1]->text(), QStringLiteral("Förnamn"));

  form.edSubject->setText(QStringLiteral("Ärende  nu"));
  // "Ärende " is 7 characters, so the caret stands between the two spaces and the token ends up
  // with one on each side.
  form.edSubject->setCursorPosition(7);
  // Stands in for a right click. Both editors share one menu, so the request has to come from the
  // editor that is to receive the token.
  emit form.edSubject->customContextMenuRequested(QPoint(2, 2));
  form.pmFields->hide();
  form.pmFields->actions()[0]->trigger();
  EXPECT_EQ(form.edSubject->text(), QStringLiteral("Ärende {Efternamn} nu"));

  form.meBody->setPlainText(QStringLiteral("Hej "));
  // textCursor() returns a copy, so the move counts only after setTextCursor. setPlainText leaves
  // the caret at the start, which would put the token before "Hej ".
  QTextCursor caret = form.meBody->textCursor();
  caret.movePosition(QTextCursor::End);
  form.meBody->setTextCursor(caret);
  emit form.meBody->customContextMenuRequested(QPoint(2, 2));
  form.pmFields->hide();
  form.pmFields->actions()[0]->trigger();
  EXPECT_EQ(form.meBody->toPlainText(), QStringLiteral("Hej {Efternamn}"));
  // In "Hej {Efternamn}" the token starts at position 4, so 6 is inside it and 1 is in the plain
  // word.
  EXPECT_EQ(FieldTokenColourAt(form.meBody, 6), QColor(0, 0, 255));
  EXPECT_NE(FieldTokenColourAt(form.meBody, 1), QColor(0, 0, 255));
  // Typing another token is coloured as well.
  form.meBody->append(QStringLiteral("{Fornamn}"));
  // The text is now 25 characters long, the paragraph break counting as one; position 23 is the
  // "n" before the closing brace.
  EXPECT_EQ(FieldTokenColourAt(form.meBody, form.meBody->toPlainText().size() - 2), QColor(0, 0, 255));

  form.show();
  // Going to the text tab first makes the switch to tab 1 a real change of page. The preview must
  // then show the edited text, not the body that was loaded.
  form.pcBody->setCurrentIndex(0);
  SaveTestShot(&form, QStringLiteral("Text"));
  form.pcBody->setCurrentIndex(1);
  EXPECT_TRUE(form.wbPreview->toPlainText().contains(QStringLiteral("Hej {Efternamn}")));
  SaveTestShot(&form, QStringLiteral("Granska"));
  form.hide();
}
