/*
 * Covers the text dialog in its fixed form, EditTextDialog, and its resizable form,
 * EditTextDialogSized, which also hands the window's size back through its width and height
 * arguments. A UiRecorder handler takes the user's place and decides whether the dialog ends
 * accepted or rejected.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

#include "common/ui/edit_text_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The CR LF break matters: a QPlainTextEdit holds line breaks as a bare newline, so a text that
// merely passed through the editor would come back different.
const QString kNote = QStringLiteral("Ringde 2024-03-01.\r\nSkickar intyg senare.");

}  // namespace

TEST(dialogs, edittextReturnsEditOrGivenText) {
  {
    UiRecorder ui;
    ui.answerDialog([](QDialog *dialog) {
      auto *form = static_cast<TdlgGenEditText *>(dialog);
      EXPECT_EQ(form->windowTitle(), QStringLiteral("Anteckning"));
      // Only the lengths are compared, since selectedText marks a line break with another
      // character than toPlainText does. Equal lengths mean everything is selected, so the
      // insertText below replaces the whole note.
      EXPECT_EQ(form->Memo1->textCursor().selectedText().size(), form->Memo1->toPlainText().size());
      EXPECT_EQ(form->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
      EXPECT_EQ(form->minimumSize(), form->maximumSize());  // fixed border
      SaveTestShot(form);
      form->Memo1->textCursor().insertText(QStringLiteral("Ny rad\nAndra raden"));
      form->btOK->click();
      return form->result();
    });
    EXPECT_EQ(EditTextDialog(kNote, QStringLiteral("Anteckning")),
              QStringLiteral("Ny rad\r\nAndra raden"));
  }
  // OK on an untouched text gives it back exactly, whatever its line breaks.
  for (const QString &text : {kNote, QStringLiteral("a\nb"), QString()}) {
    UiRecorder ui;
    ui.answerDialog(QDialog::Accepted);
    // If OK rebuilt an untouched text from the editor, "a\nb" would return as "a\r\nb".
    EXPECT_EQ(EditTextDialog(text, QString()), text);
  }
  UiRecorder ui;
  ui.answerDialog([](QDialog *dialog) {
    static_cast<TdlgGenEditText *>(dialog)->Memo1->setPlainText(QStringLiteral("ändrat"));
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(EditTextDialog(kNote, QString()), kNote);
}

TEST(dialogs, edittextSizedKeepsTheWindowSize) {
  const QSize design = TdlgGenEditText::kDesignSize;
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  struct Case {
    const char *name;
    int width, height;        // given
    QSize resizeTo;           // by the user; empty: left as it opened
    QSize opened;             // the window's size when shown
    int outWidth, outHeight;  // returned
  };
  // A 0 stands for the design size, separately for width and height: 640 and 0 open 640 wide at
  // the design height and come back as 640 and 0. A window dragged back to the design size returns
  // 0 and 0. Sizes beyond the screen are cut to its available area, and the cut size is what is
  // returned.
  const Case cases[] = {
      {"design size", 0, 0, {}, design, 0, 0},
      {"resized", 0, 0, {600, 400}, design, 600, 400},
      {"stored width only", 640, 0, {}, {640, design.height()}, 640, 0},
      {"back to design", 640, 500, design, {640, 500}, 0, 0},
      {"larger than screen", screen.width() + 500, screen.height() + 500, {}, screen,
       screen.width(), screen.height()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UiRecorder ui;
    ui.answerDialog([&c](QDialog *dialog) {
      EXPECT_EQ(dialog->size(), c.opened);
      EXPECT_LT(dialog->minimumSize().width(), dialog->maximumSize().width());  // sizeable
      // A default QSize is invalid and therefore empty, which leaves the window as it opened.
      if (!c.resizeTo.isEmpty()) dialog->resize(c.resizeTo);
      if (c.resizeTo == QSize(600, 400)) SaveTestShot(dialog);
      // Ends as a cancel on purpose: the text stays as given, but the size is handed back all the
      // same.
      return int(QDialog::Rejected);
    });
    int width = c.width, height = c.height;
    EXPECT_EQ(EditTextDialogSized(kNote, QStringLiteral("Anteckning"), width, height), kNote);
    EXPECT_EQ(width, c.outWidth);
    EXPECT_EQ(height, c.outHeight);
  }
}
