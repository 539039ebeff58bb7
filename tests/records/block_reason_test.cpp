/*
 * Checks how a block reason is split into its kind and comment and put together again, then works
 * the two dialogs around it as a user would. The reason dialog reads its text from
 * BlockReasonText() and, on OK, writes it back there, so that shared text is both input and result
 * of RunReason. ExecuteBlockReason and ShowDeleteDialog run modally; the handler given to
 * UiRecorder must therefore be queued before the call, and it ends the dialog through a real
 * button. The last case does the same for the delete dialog and its numeric answers.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>

#include "records/block/block_reason.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// An unchecked cast: the caller must know that the dialog just opened is of this class.
TdlgSparrAnledning *Reason(QDialog *dialog) { return static_cast<TdlgSparrAnledning *>(dialog); }
TdlgDelete *Removal(QDialog *dialog) { return static_cast<TdlgDelete *>(dialog); }

// Runs the block-reason dialog on Stored: Act works on the shown dialog,
// then OK is clicked. Returns the text afterwards.
QString RunReason(const QString &stored, const std::function<void(TdlgSparrAnledning *)> &act,
                  bool shot = false) {
  UiRecorder ui;
  // Set before the dialog opens, since the dialog fills its list and comment from it.
  BlockReasonText() = stored;
  ui.answerDialog([&](QDialog *dialog) {
    dialog->show();
    act(Reason(dialog));
    if (shot) SaveTestShot(dialog);
    // Clicks the button instead of calling accept(), so the dialog's own OK handling is part of
    // what is tested.
    Reason(dialog)->btOK->click();
    return dialog->result();
  });
  // True stands for OK, so this helper does not suit a handler that cancels; CancelLeavesTheText
  // queues its own.
  EXPECT_TRUE(ExecuteBlockReason());
  return BlockReasonText();
}

}  // namespace

TEST(blockreason, ParseAndCompose) {
  struct Case { const char *text; int reason; const char *comment; };
  // The whole first line must name a reason, in upper or lower case; CRLF or a lone LF ends it.
  // "Polisanmälan x" is thus no reason, and an unknown first line loses its comment too: "Något
  // annat\r\nx" gives kNoBlockReason and "". Line breaks inside the comment stay as they are.
  const Case cases[] = {
      {"", kNoBlockReason, ""},
      {"Polisanmälan", kPoliceReport, ""},
      {"annan orsak\r\nStulet\r\nrad 2", kOtherReason, "Stulet\r\nrad 2"},
      {"Annan orsak\nStulet", kOtherReason, "Stulet"},
      {"POLISANMÄLAN\r\n", kPoliceReport, ""},
      {"Något annat\r\nx", kNoBlockReason, ""},
      {"Polisanmälan x", kNoBlockReason, ""},
  };
  for (const Case &c : cases) {
    const BlockReasonParts parts = ParseBlockReason(QString::fromUtf8(c.text));
    EXPECT_EQ(parts.reason, c.reason) << c.text;
    EXPECT_EQ(parts.comment, QString::fromUtf8(c.comment)) << c.text;
  }
  // Without a reason the comment "x" has nothing to belong to and the result is empty.
  EXPECT_EQ(ComposeBlockReason(kNoBlockReason, QStringLiteral("x")), QString());
  EXPECT_EQ(ComposeBlockReason(kPoliceReport, QString()), QStringLiteral("Polisanmälan"));
  EXPECT_EQ(ComposeBlockReason(kOtherReason, QStringLiteral("a\r\nb")), QStringLiteral("Annan orsak\r\na\r\nb"));
}

TEST(blockreason, DialogKeepsChangesAndDropsReasons) {
  // "Annan orsak" without a comment opens selected with an empty, focused
  // comment, and OK keeps it.
  EXPECT_EQ(RunReason(QStringLiteral("Annan orsak"),
                      [](TdlgSparrAnledning *form) {
                        EXPECT_EQ(form->windowTitle(), QStringLiteral("Anledning för spärrning"));
                        EXPECT_EQ(form->lbReason->currentItem()->text(), QStringLiteral("Annan orsak"));
                        EXPECT_TRUE(form->meComment->toPlainText().isEmpty());
                        EXPECT_TRUE(form->meComment->isEnabled());
                        EXPECT_EQ(form->focusWidget(), form->meComment);
                      }),
            QStringLiteral("Annan orsak"));

  // A comment of several lines comes back as it was stored.
  EXPECT_EQ(RunReason(QStringLiteral("Polisanmälan\r\nAnmält 2018-06-12\r\nDnr 123"),
                      [](TdlgSparrAnledning *form) {
                        // The list's rows stand in the order of the reason constants, so a
                        // constant serves as a row number here and in setCurrentRow below.
                        EXPECT_EQ(form->lbReason->currentRow(), int(kPoliceReport));
                        // The edit field holds plain LF; the stored CRLF has to be put back on OK,
                        // as the expected result shows.
                        EXPECT_EQ(form->meComment->toPlainText(), QStringLiteral("Anmält 2018-06-12\nDnr 123"));
                        // Typed text goes in at the cursor, so it must stand after "Dnr 123"
                        // first.
                        form->meComment->moveCursor(QTextCursor::End);
                        QTest::keyClicks(form->meComment, QStringLiteral(" (extra)"));
                      },
                      true),
            QStringLiteral("Polisanmälan\r\nAnmält 2018-06-12\r\nDnr 123 (extra)"));

  // A reason split from its comment by a lone LF is not lost.
  EXPECT_EQ(RunReason(QStringLiteral("Annan orsak\nStulet"), [](TdlgSparrAnledning *) {}),
            QStringLiteral("Annan orsak\r\nStulet"));

  // "Ingenting" empties the reason.
  EXPECT_EQ(RunReason(QStringLiteral("Polisanmälan\r\nx"),
                      [](TdlgSparrAnledning *form) {
                        form->lbReason->setCurrentRow(kNoBlockReason);
                        EXPECT_FALSE(form->meComment->isEnabled());
                        EXPECT_FALSE(form->lComment->isEnabled());
                      }),
            QString());

  // A comment typed while a reason was chosen is dropped with "Ingenting".
  EXPECT_EQ(RunReason(QString(),
                      [](TdlgSparrAnledning *form) {
                        EXPECT_FALSE(form->meComment->isEnabled());
                        form->lbReason->setCurrentRow(kOtherReason);
                        EXPECT_TRUE(form->meComment->isEnabled());
                        EXPECT_EQ(form->focusWidget(), form->meComment);
                        // The typed word must not survive the change of row that follows, although
                        // the field held it.
                        QTest::keyClicks(form->meComment, QStringLiteral("bortglomd"));
                        form->lbReason->setCurrentRow(kNoBlockReason);
                      }),
            QString());
}

TEST(blockreason, CancelLeavesTheText) {
  UiRecorder ui;
  BlockReasonText() = QStringLiteral("Polisanmälan\r\nx");
  ui.answerDialog([](QDialog *dialog) {
    // With OK this choice would have emptied the text, so the unchanged text below shows that
    // Cancel discards it.
    Reason(dialog)->lbReason->setCurrentRow(kNoBlockReason);
    Reason(dialog)->btCancel->click();
    return dialog->result();
  });
  EXPECT_FALSE(ExecuteBlockReason());
  EXPECT_EQ(BlockReasonText(), QStringLiteral("Polisanmälan\r\nx"));
}

TEST(deletedialog, ChoicesAndResults) {
  UiRecorder ui;
  struct Case { bool allowCard; bool choosePerson; bool ok; int result; };
  // The card gives 0, the person 1 and Cancel -1. Cancel needs a value of its own because 0
  // already means the card. When the card is not allowed, OK gives 1 without a click on the
  // person.
  const Case cases[] = {
      {true, false, true, 0}, {true, true, true, 1}, {true, false, false, -1},
      {false, false, true, 1}, {false, false, false, -1},
  };
  for (const Case &c : cases) {
    ui.answerDialog([&c](QDialog *dialog) {
      TdlgDelete *form = Removal(dialog);
      dialog->show();
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Ta bort makulerat eller utgånget"));
      EXPECT_EQ(form->rbCard->isEnabled(), c.allowCard);
      EXPECT_EQ(form->rbCard->isChecked(), c.allowCard);
      EXPECT_EQ(form->rbPerson->isChecked(), !c.allowCard);
      if (!c.allowCard) {
        // The card cannot be chosen.
        QTest::mouseClick(form->rbCard, Qt::LeftButton);
        // Qt gives a disabled button no mouse clicks, so the person stays chosen.
        EXPECT_TRUE(form->rbPerson->isChecked());
      }
      if (c.choosePerson) form->rbPerson->click();
      // True for the first case alone, so one picture is saved, with the card chosen.
      if (c.allowCard && c.ok && !c.choosePerson) SaveTestShot(dialog);
      (c.ok ? form->btOK : form->btCancel)->click();
      return dialog->result();
    });
    EXPECT_EQ(ShowDeleteDialog(c.allowCard), c.result) << c.allowCard << c.choosePerson << c.ok;
  }
}
