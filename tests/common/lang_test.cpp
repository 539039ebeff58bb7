/*
 * Checks the helpers that choose and fill a display text, then drives the one-line edit dialog
 * through each way of ending it that is tried here. A dialog test first hands the recorder a
 * handler and then calls GenEditString, whose dialog is passed to that handler; the handler must
 * be in place before the call. Inside it the test works the form's widgets and hands back
 * dialog->result(), and GenEditString turns the outcome into a plain string.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "common/text/errors.h"
#include "common/text/lang.h"
#include "common/ui/gen_edit_string.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

TEST(lang, LangTextAndFormat) {
  struct Case {
    QString key, defaultText, expected;
  };
  // A non-empty default text wins over the key, and an empty one falls back to the key, so
  // {"Name", ""} gives "Name". The last row shows that line breaks and %s pass through LangText
  // unfilled.
  const Case texts[] = {
      {"Name", "Namn", "Namn"},
      {"Name", "", "Name"},
      {"", "", ""},
      {"Line\nbreak %s", "Rad\nbrytning %s", "Rad\nbrytning %s"},
  };
  for (const Case &c : texts) EXPECT_EQ(LangText(c.key, c.defaultText), c.expected) << c.key.toStdString();

  // The Swedish format is filled, never the English key.
  EXPECT_EQ(LangFormat(QStringLiteral("%d cards of %s"), QStringLiteral("%d kort av %s"),
                       {3, QStringLiteral("fem")}),
            QStringLiteral("3 kort av fem"));
  // With no default text the key itself becomes the format, so "Card %s" is filled with "7".
  EXPECT_EQ(LangFormat(QStringLiteral("Card %s"), QString(), {QStringLiteral("7")}),
            QStringLiteral("Card 7"));
  // The format asks for two numbers and gets one. The key has no placeholders, so the throw shows
  // that the default text is what gets filled.
  EXPECT_THROW(LangFormat(QStringLiteral("x"), QStringLiteral("%d av %d"), {1}), ConversionError);

  EXPECT_EQ(LangSection(QStringLiteral("Plugin")), QString());
  EXPECT_EQ(LangCurrentName(), QString());
}

TEST(lang, GenEditStringOkEnterAndDesign) {
  UiRecorder recorder;
  // OK on an emptied line gives the empty text; the shot shows the design.
  recorder.answerDialog([](QDialog *dialog) {
    // The cast is unchecked and relies on GenEditString opening this class; the dialogClass check
    // after the call pins that down.
    auto *form = static_cast<TdlgGenEditString *>(dialog);
    dialog->show();
    EXPECT_EQ(dialog->size(), QSize(352, 109));
    EXPECT_EQ(form->Label1->text(), QStringLiteral("Rapportens namn:"));
    EXPECT_EQ(form->Edit1->text(), QStringLiteral("Kopia av Lista"));
    EXPECT_TRUE(form->btOK->isDefault());
    SaveTestShot(dialog);
    // Edit1 started with "Kopia av Lista", so the empty result below shows that the line's content
    // is returned and not the initial text.
    form->Edit1->clear();
    form->btOK->click();
    return dialog->result();
  });
  EXPECT_EQ(GenEditString(QStringLiteral("Ny rapport"), QStringLiteral("Rapportens namn:"),
                          QStringLiteral("Kopia av Lista")),
            QString());
  // Fatal, because the next lines index calls()[0].
  ASSERT_EQ(recorder.calls().size(), 1u);
  EXPECT_EQ(recorder.calls()[0].caption, QStringLiteral("Ny rapport"));
  EXPECT_EQ(recorder.calls()[0].dialogClass, QStringLiteral("TdlgGenEditString"));

  // Enter in the line presses OK.
  recorder.answerDialog([](QDialog *dialog) {
    auto *form = static_cast<TdlgGenEditString *>(dialog);
    dialog->show();
    form->Edit1->setText(QStringLiteral("Månadslista"));
    // The key goes to the edit line, not to the button, so the dialog has to pass it on to its
    // default button.
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    return dialog->result();
  });
  EXPECT_EQ(GenEditString(QStringLiteral("Ny rapport"), QString(), QString()),
            QStringLiteral("Månadslista"));
}

TEST(lang, GenEditStringCancelPaths) {
  UiRecorder recorder;
  // Escape leaves the dialog open; then the close box cancels.
  recorder.answerDialog([](QDialog *dialog) {
    auto *form = static_cast<TdlgGenEditString *>(dialog);
    dialog->show();
    // A plain QDialog rejects on Escape, so this pins a deliberate difference.
    QTest::keyClick(form->Edit1, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    return dialog->result();
  });
  EXPECT_EQ(GenEditString(QStringLiteral("Namn"), QStringLiteral("Namn:"), QStringLiteral("a")),
            kGenEditCancelled);

  // "Avbryt" cancels whatever the line holds.
  recorder.answerDialog([](QDialog *dialog) {
    auto *form = static_cast<TdlgGenEditString *>(dialog);
    dialog->show();
    // The text differs from the empty initial value, so neither of the two can be mistaken for the
    // cancel marker.
    form->Edit1->setText(QStringLiteral("Ny"));
    form->btCancel->click();
    return dialog->result();
  });
  EXPECT_EQ(GenEditString(QStringLiteral("Namn"), QString(), QString()), kGenEditCancelled);

  // Typing the marker itself and pressing OK reads as a cancel.
  recorder.answerDialog([](QDialog *dialog) {
    auto *form = static_cast<TdlgGenEditString *>(dialog);
    // The dialog is not shown here; click() on a button works without it being visible.
    form->Edit1->setText(QStringLiteral("-999xxx"));
    form->btOK->click();
    return dialog->result();
  });
  EXPECT_EQ(GenEditString(QStringLiteral("Namn"), QString(), QString()),
            QStringLiteral("-999xxx"));
}
