// The text editor "Redigera": line modes, alignment, automatic shrinking,
// the stored text and the field menu.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <functional>

#include "designer/ui/edit_text.h"
#include "layout_engine/view/rotate_label.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Shows the dialog, lets act work on it and presses OK (or Avbryt).
void Answer(UiRecorder &ui, std::function<void(TdlgEditText *)> act, bool ok = true) {
  // The handler is only queued here and runs when a later call opens the dialog, so act and ok are
  // copied into it. Whatever act captures by reference must still be alive at that call.
  ui.answerDialog([act, ok](QDialog *d) {
    auto *dialog = static_cast<TdlgEditText *>(d);
    dialog->show();
    act(dialog);
    // Clicking the button sends the answer through the dialog's own handling, and result() then
    // hands it on. The lookup goes by object name, so a renamed button would give a null pointer
    // here.
    dialog->findChild<QPushButton *>(ok ? QStringLiteral("btOK") : QStringLiteral("btCancel"))->click();
    return dialog->result();
  });
}

}  // namespace

TEST(texteditor, OneLineTextGetsAfsAndKeepsItsOtherEntries) {
  UiRecorder ui;
  TzrRotateLabel label;
  label.setCaption(QStringLiteral("Namn"));
  label.Hint = QStringLiteral("typctx\tlft10,00\ttop5,00\t");
  // Starts as the opposite of the expected value, so the check below fails if the handler never
  // runs; height starts at 0 for the same reason.
  bool shrinkDown = true;
  int height = 0;
  Answer(ui, [&](TdlgEditText *d) {
    shrinkDown = d->btAutoFontShrink->isChecked();
    height = d->height();
    EXPECT_TRUE(d->btSingle->isChecked());
    EXPECT_TRUE(d->btAutoFontShrink->isEnabled());
    EXPECT_FALSE(d->btBottom->isEnabled());
    QTest::keyClick(d->re, Qt::Key_End);
    QTest::keyClick(d->re, Qt::Key_Return);  // not taken in one line
    QTest::keyClicks(d->re, QStringLiteral(" x"));
    SaveTestShot(d, QStringLiteral("-single"));
  });
  ASSERT_TRUE(EditTextObject(&label, QString()));
  EXPECT_FALSE(shrinkDown);
  EXPECT_EQ(height, 121);
  EXPECT_EQ(label.Caption(), QStringLiteral("Namn x"));
  // The three entries keep their order and afs0 is added last with its own TAB, though the handler
  // never touched the shrink button.
  EXPECT_EQ(label.Hint, QStringLiteral("typctx\tlft10,00\ttop5,00\tafs0\t"));
  EXPECT_FALSE(label.WordWrap());

  // Shrinking on, then off again: the entry is rewritten in place.
  Answer(ui, [](TdlgEditText *d) { d->btAutoFontShrink->click(); });
  ASSERT_TRUE(EditTextObject(&label, QString()));
  // Appending instead of replacing would leave both afs0 and afs1 here.
  EXPECT_EQ(label.Hint, QStringLiteral("typctx\tlft10,00\ttop5,00\tafs1\t"));
}

TEST(texteditor, LinesAlignmentAndTheStoredText) {
  UiRecorder ui;
  TzrRotateLabel label;
  label.setCaption(QStringLiteral("rad 1"));
  int height = 0;
  Answer(ui, [&](TdlgEditText *d) {
    d->btMulti->click();
    height = d->height();
    EXPECT_FALSE(d->btAutoFontShrink->isEnabled());
    // click() does nothing on a disabled button, and the bottom button is disabled in one-line
    // mode, so btMulti has to be clicked first.
    d->btBottom->click();
    QTest::keyClick(d->re, Qt::Key_End);
    QTest::keyClick(d->re, Qt::Key_Return);
    QTest::keyClicks(d->re, QStringLiteral("rad 2"));
    QTest::keyClick(d->re, Qt::Key_Return);  // a final line break is not stored
    SaveTestShot(d, QStringLiteral("-multi"));
  });
  ASSERT_TRUE(EditTextObject(&label, QString()));
  EXPECT_EQ(height, 360);
  EXPECT_TRUE(label.WordWrap());
  EXPECT_EQ(label.Layout, tlBottom);
  // The editor holds "rad 1\nrad 2\n" at this point; storing drops the last break and turns the
  // other into CR LF.
  EXPECT_EQ(label.Caption(), QStringLiteral("rad 1\r\nrad 2"));

  // Opened again: several lines, the bottom button down; back to one line
  // gives the top layout whatever alignment button is down.
  Answer(ui, [](TdlgEditText *d) {
    EXPECT_TRUE(d->btMulti->isChecked());
    EXPECT_TRUE(d->btBottom->isChecked());
    EXPECT_EQ(d->re->toPlainText(), QStringLiteral("rad 1\nrad 2"));
    // Only the mode and layout change: the caption keeps its two lines, as the check after Avbryt
    // shows.
    d->btSingle->click();
  });
  ASSERT_TRUE(EditTextObject(&label, QString()));
  EXPECT_FALSE(label.WordWrap());
  EXPECT_EQ(label.Layout, tlTop);

  // Avbryt changes nothing.
  label.Hint = QStringLiteral("typctx\tafs1\t");
  Answer(
      ui,
      [](TdlgEditText *d) {
        d->btMulti->click();
        // setChecked works where click() would not, because multi-line mode has just disabled this
        // button.
        d->btAutoFontShrink->setChecked(false);
        QTest::keyClicks(d->re, QStringLiteral("ny"));
      },
      false);
  EXPECT_FALSE(EditTextObject(&label, QString()));
  EXPECT_EQ(label.Caption(), QStringLiteral("rad 1\r\nrad 2"));
  EXPECT_FALSE(label.WordWrap());
  EXPECT_EQ(label.Layout, tlTop);
  EXPECT_EQ(label.Hint, QStringLiteral("typctx\tafs1\t"));
}

TEST(texteditor, FieldMenuGroupsAndPlainTexts) {
  UiRecorder ui;
  TzrRotateLabel label;
  const QString fields = QStringLiteral("Kort|Giltig\tNamn[DB]\t");
  Answer(ui, [](TdlgEditText *d) {
    auto *group = d->pmFields->findChild<QMenu *>(QStringLiteral("miFldGroupKort"));
    // A failed ASSERT leaves only this lambda; Answer still presses OK and the test goes on.
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Kort"));
    ASSERT_EQ(group->actions().size(), 1);
    EXPECT_EQ(group->actions().at(0)->text(), QStringLiteral("Giltig"));
    group->actions().at(0)->trigger();
  });
  ASSERT_TRUE(EditTextObjectEx(&label, fields, true));
  // The token carries the whole field name, group included, while the menu item shows just
  // "Giltig".
  EXPECT_EQ(label.Caption(), QStringLiteral("{Kort|Giltig}"));

  QString text = QStringLiteral("12\r\n34\r\n");
  Answer(ui, [](TdlgEditText *d) {
    EXPECT_TRUE(d->toolBar->isHidden());
    EXPECT_TRUE(d->btMulti->isChecked());
    QStringList captions;
    for (QAction *item : d->pmFields->actions()) captions << item->text();
    EXPECT_EQ(captions, QStringList({QStringLiteral("Kort|Giltig"), QStringLiteral("Namn[DB]")}));
    // With everything selected, the field triggered below replaces both lines, so text ends up as
    // the token alone.
    EXPECT_TRUE(d->re->textCursor().hasSelection());  // select all
    d->pmFields->actions().at(1)->trigger();
  });
  ASSERT_TRUE(EditPlainText(text, fields, true, true));
  EXPECT_EQ(text, QStringLiteral("{Namn[DB]}"));

  Answer(
      ui, [](TdlgEditText *d) { QTest::keyClicks(d->re, QStringLiteral("x")); }, false);
  EXPECT_FALSE(EditPlainText(text, fields, false, false));
  EXPECT_EQ(text, QStringLiteral("{Namn[DB]}"));
}
