// The data-field dialog: the tokens it writes, how it reads a token back,
// the date menu and the token at the caret of a combo box.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include "common/text/date_time_value.h"
#include "designer/fields/edit_field.h"
#include "tests/designer/designer_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Each name ends with a TAB. Some carry the [DB] marker and some do not, so both cases of adding
// it are covered.
const QString kFields = QStringLiteral("Efternamn\tGiltig\tTid\tNamn[DB]\tNr[DB]\t");

// The table rows fill this by position and leave trailing members at their defaults, so the order
// of the members matters. {"Efternamn", false, 1, 0, 4, 1} means text, Slutet, start 0, count 4,
// Versaler.
struct Choice {
  const char *field;
  bool date = false;
  int direction = 0;  // 0 Början, 1 Slutet
  int start = 0;
  int count = 0;
  int caseIndex = 0;   // Normal, Versaler, Gemener
  int dateIndex = 0;   // -1: type datePicture
  const char *datePicture = "";
};

// Answers the next dialog by setting its controls and pressing OK.
void AnswerWith(UiRecorder &ui, const Choice &c) {
  // The choice is copied because the handler runs after this function has returned.
  ui.answerDialog([c](QDialog *d) {
    auto *dialog = static_cast<TdlgEditField *>(d);
    // The name must be spelled as the list shows it, marker included. findText gives -1 for an
    // unknown name, which would leave no field chosen.
    dialog->cbFields->setCurrentIndex(dialog->cbFields->findText(QString::fromUtf8(c.field)));
    (c.date ? dialog->rbDate : dialog->rbText)->click();
    if (c.date) {
      if (c.dateIndex >= 0) {
        dialog->cbDateFormat->setCurrentIndex(c.dateIndex);
      } else {
        dialog->cbDateFormat->lineEdit()->clear();
        QTest::keyClicks(dialog->cbDateFormat->lineEdit(), QString::fromUtf8(c.datePicture));
      }
    } else {
      // These controls belong to text mode; the direction box is disabled while a date is chosen.
      dialog->cbDirection->setCurrentIndex(c.direction);
      dialog->edStart->setValue(c.start);
      dialog->edCount->setValue(c.count);
      dialog->cbCase->setCurrentIndex(c.caseIndex);
    }
    dialog->btOK->click();
    return dialog->result();
  });
}


}  // namespace

TEST(fieldtoken, TheTokensTheDialogWrites) {
  // The result is the field, a TAB and the format; the token is the same in braces without the
  // TAB. Slutet puts a minus before each number, so start 2, count 3 and Gemener give lc-2,-3. A
  // start of 0 is left out (uc-4), but a count of 0 after a start is written (3,0). A date with
  // the first format in the list gives the bare name without the marker.
  const struct {
    Choice choice;
    const char *result;
    const char *token;
  } table[] = {
      {{"Efternamn"}, "Efternamn[DB]", "{Efternamn[DB]}"},
      {{"Efternamn", false, 1, 0, 4, 1}, "Efternamn[DB]\tuc-4", "{Efternamn[DB]uc-4}"},
      {{"Efternamn", false, 0, 2, 5}, "Efternamn[DB]\t2,5", "{Efternamn[DB]2,5}"},
      {{"Efternamn", false, 0, 3, 0}, "Efternamn[DB]\t3,0", "{Efternamn[DB]3,0}"},
      {{"Efternamn", false, 1, 2, 3, 2}, "Efternamn[DB]\tlc-2,-3", "{Efternamn[DB]lc-2,-3}"},
      {{"Giltig", true}, "Giltig", "{Giltig}"},
      {{"Giltig", true, 0, 0, 0, 0, 1}, "Giltig[DB]\tdate|long", "{Giltig[DB]date|long}"},
      {{"Giltig", true, 0, 0, 0, 0, 2}, "Giltig[DB]\tdate|YYYY-MM-DD", "{Giltig[DB]date|YYYY-MM-DD}"},
      {{"Tid", true, 0, 0, 0, 0, -1, "hh:nn"}, "Tid[DB]\tdate|hh:nn", "{Tid[DB]date|hh:nn}"},
      {{"Namn[DB]", false, 0, 0, 0, 1}, "Namn[DB]\tuc", "{Namn[DB]uc}"},
  };
  UiRecorder ui;
  for (const auto &row : table) {
    SCOPED_TRACE(row.result);
    AnswerWith(ui, row.choice);
    EXPECT_EQ(ExecuteEditField(QStringLiteral("Infoga datafält"), QString(), QString(), kFields),
              QString::fromUtf8(row.result));
    QTextEdit edit;
    edit.setPlainText(QStringLiteral("x "));
    // Position 2 is the end of "x ", outside any token, so the dialog inserts a new one instead of
    // changing one.
    PlaceCaret(edit, 2);
    // Each opening uses up one answer, so the second call needs its own.
    AnswerWith(ui, row.choice);
    EditFieldToken(kFields, &edit);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("x ") + QString::fromUtf8(row.token));
  }
  // Ten rows, each opening the dialog twice.
  ASSERT_EQ(ui.calls().size(), 20u);
  EXPECT_EQ(ui.calls().back().caption, QStringLiteral("Infoga datafält"));

  // A cancelled dialog gives an empty string, which none of the choices above produce.
  ui.answerDialog(QDialog::Rejected);
  EXPECT_TRUE(ExecuteEditField(QStringLiteral("Infoga datafält"), QString(), QString(), kFields).isEmpty());
}

TEST(fieldtoken, TokensOpenAgainAsTheyWereWritten) {
  UiRecorder ui;
  // The -1 values are ones the checks below never expect, so an unfilled member cannot pass. One
  // object serves several openings, and the handler overwrites every member each time.
  struct Seen {
    QString field;
    bool date = false;
    QString dateText;
    int direction = -1;
    int start = -1;
    int count = -1;
    int caseIndex = -1;
  };
  // Opens the token at the caret of a text, notes what the dialog shows and
  // presses OK; gives the text afterwards.
  auto open = [&ui](const QString &text, int caret, Seen *seen) {
    QTextEdit edit;
    edit.setPlainText(text);
    PlaceCaret(edit, caret);
    // The handler runs inside EditFieldToken below, so the pointer is still valid when it is used.
    ui.answerDialog([seen](QDialog *d) {
      auto *dialog = static_cast<TdlgEditField *>(d);
      seen->field = dialog->cbFields->currentText();
      seen->date = dialog->rbDate->isChecked();
      seen->dateText = dialog->cbDateFormat->currentText();
      seen->direction = dialog->cbDirection->currentIndex();
      seen->start = dialog->edStart->value();
      seen->count = dialog->edCount->value();
      seen->caseIndex = dialog->cbCase->currentIndex();
      // The two flags must differ: the direction box is enabled exactly when the token is not a
      // date.
      EXPECT_FALSE(dialog->cbDirection->isEnabled() == seen->date);
      dialog->btOK->click();
      return dialog->result();
    });
    EditFieldToken(QStringLiteral("Namn[DB]\tTid\tNr\tEfternamn\t"), &edit);
    return edit.toPlainText();
  };

  Seen seen;
  // Caret 4 lies between "N" and "a". The colon form is understood, but the token is written back
  // with the marker in place of the colon.
  EXPECT_EQ(open(QStringLiteral("a {Namn:uc} b"), 4, &seen), QStringLiteral("a {Namn[DB]uc} b"));
  EXPECT_EQ(seen.field, QStringLiteral("Namn[DB]"));
  EXPECT_EQ(seen.caseIndex, 1);
  EXPECT_EQ(ui.calls().back().caption, QStringLiteral("Ändra datafält"));

  EXPECT_EQ(open(QStringLiteral("{Tid[DB]date|hh:nn}"), 1, &seen), QStringLiteral("{Tid[DB]date|hh:nn}"));
  EXPECT_TRUE(seen.date);
  EXPECT_EQ(seen.dateText, QStringLiteral("hh:nn"));
  // The list has "Tid" without a marker, so the token's [DB] is ignored when the field is looked
  // up.
  EXPECT_EQ(seen.field, QStringLiteral("Tid"));

  // The part from "&" on is not kept when the token is written back.
  EXPECT_EQ(open(QStringLiteral("{Efternamn[DB]2,5&a,b}"), 3, &seen), QStringLiteral("{Efternamn[DB]2,5}"));
  EXPECT_EQ(seen.direction, 0);
  EXPECT_EQ(seen.start, 2);
  EXPECT_EQ(seen.count, 5);

  // A length beyond the arrows' range opens as it is and is written back
  // unchanged.
  EXPECT_EQ(open(QStringLiteral("{Nr[DB]-200}"), 5, &seen), QStringLiteral("{Nr[DB]-200}"));
  // The minus sign becomes the direction Slutet, and the count itself is shown as a positive
  // number.
  EXPECT_EQ(seen.direction, 1);
  EXPECT_EQ(seen.count, 200);

  // The selected token counts as the caret inside it.
  QTextEdit edit;
  edit.setPlainText(QStringLiteral("x {Tid} y"));
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(2);
  cursor.setPosition(7, QTextCursor::KeepAnchor);
  // textCursor() returns a copy, so the selection takes effect only once it is set back. It runs
  // from 2 to 7 and covers "{Tid}" with both braces.
  edit.setTextCursor(cursor);
  EXPECT_EQ(FieldTokenAtRichCaret(&edit), QStringLiteral("Tid"));
  edit.setPlainText(QStringLiteral("{Efternamn[DB]uc-4}"));
  PlaceCaret(edit, 1);
  EXPECT_EQ(FieldTokenAtRichCaret(&edit), QStringLiteral("Efternamn[DB]\tuc-4"));
  // The text is 19 characters long, so this caret stands just after "}" and is outside the token.
  PlaceCaret(edit, 19);
  EXPECT_TRUE(FieldTokenAtRichCaret(&edit).isEmpty());
}

TEST(fieldtoken, FormatsThatAreNoFormatsKeepTheDefaults) {
  // A lone number is the count, not the start: "+3" gives count 3. In "LC*,7" the letter case does
  // not matter, "*" leaves the start at 0 and 7 is the count. "2,x" loses its valid 2 as well, and
  // 99999999999 does not fit in an int and leaves the count at 0.
  const struct {
    const char *format;
    bool date;
    int direction;
    int start;
    int count;
    int caseIndex;
  } table[] = {
      {"date|", true, 0, 0, 0, 0},    {"uc", false, 0, 0, 0, 1},       {",", false, 0, 0, 0, 0},
      {"*,*", false, 0, 0, 0, 0},     {"2,x", false, 0, 0, 0, 0},      {"99999999999", false, 0, 0, 0, 0},
      {"2,5&", false, 0, 2, 5, 0},    {"&a,b", false, 0, 0, 0, 0},     {"LC*,7", false, 0, 0, 7, 2},
      {"-", false, 0, 0, 0, 0},       {"+3", false, 0, 0, 3, 0},       {"-2,-3", false, 1, 2, 3, 0},
  };
  for (const auto &row : table) {
    SCOPED_TRACE(row.format);
    // A new dialog for each row keeps values from the row before out of the defaults being
    // checked.
    TdlgEditField dialog;
    ReadFormatSpec(&dialog, QString::fromUtf8(row.format));
    EXPECT_EQ(dialog.rbDate->isChecked(), row.date);
    EXPECT_EQ(dialog.cbDirection->currentIndex(), row.direction);
    EXPECT_EQ(dialog.edStart->value(), row.start);
    EXPECT_EQ(dialog.edCount->value(), row.count);
    EXPECT_EQ(dialog.cbCase->currentIndex(), row.caseIndex);
  }
}

TEST(fieldtoken, FieldListsAndTheDateMenu) {
  TdlgEditField dialog;
  dialog.SetFieldList(QString());
  EXPECT_FALSE(dialog.btOK->isEnabled());
  // The text after the first "=" is what the list shows, so "A=B=C" appears as "B=C". The second
  // "Ort" is kept, which makes five items.
  dialog.SetFieldList(QStringLiteral("Namn=Fält 1\tOrt\tA=B=C\tx[y]:z\tOrt\t"));
  ASSERT_EQ(dialog.cbFields->count(), 5);
  EXPECT_EQ(dialog.cbFields->itemText(0), QStringLiteral("Fält 1"));
  EXPECT_EQ(dialog.cbFields->itemText(2), QStringLiteral("B=C"));
  EXPECT_EQ(dialog.cbFields->itemText(3), QStringLiteral("x[y]:z"));
  EXPECT_TRUE(dialog.btOK->isEnabled());
  // The match ignores letter case and takes the first of the two equal names, 1 and not 4.
  dialog.PreselectField(QStringLiteral("ort"));
  EXPECT_EQ(dialog.cbFields->currentIndex(), 1);
  dialog.PreselectField(QStringLiteral("x[DB]"));  // the name before "[" is not listed
  EXPECT_EQ(dialog.cbFields->currentIndex(), 0);
  dialog.cbFields->setCurrentIndex(3);
  EXPECT_EQ(dialog.ResultText(), QStringLiteral("x[y]:z"));  // keeps its own brackets, gets no marker

  // The date list's edit field takes no braces, TABs or line breaks.
  dialog.rbDate->click();
  QLineEdit *dateEdit = dialog.cbDateFormat->lineEdit();
  dateEdit->clear();
  QTest::keyClicks(dateEdit, QStringLiteral("a{b}c"));
  QTest::keyClick(dateEdit, Qt::Key_Tab);
  dateEdit->setFocus();
  // Inserted directly, since a Tab key press may move the focus instead of reaching the text.
  dateEdit->insert(QStringLiteral("\t"));
  EXPECT_EQ(dateEdit->text(), QStringLiteral("abc"));

  // Fixes the time so that the menu samples are predictable: the yyyy item must show 2018.
  ScopedClock clock(QDateTimeToDateTime(QDateTime(QDate(2018, 6, 12), QTime(14, 5, 9))));
  dialog.pmDateFormatPopup();
  dialog.pmDateFormatPopup();  // the samples replace the old ones
  QAction *yyyy = nullptr;
  QAction *tt = nullptr;
  for (QAction *action : dialog.pmDateFormat->actions()) {
    // The action's data holds the bare picture, while its text adds an explanation and a sample,
    // so the search goes by data.
    if (action->data().toString() == QLatin1String("yyyy")) yyyy = action;
    if (action->data().toString() == QLatin1String("tt")) tt = action;
  }
  ASSERT_TRUE(yyyy && tt);
  EXPECT_EQ(yyyy->text(), QStringLiteral("yyyy - År som 4 siffror ( 2018 )"));
  dateEdit->clear();
  // Item 3 has its own brackets and gets no marker; "Fält 1" has none, so the result below shows
  // the marker together with the date format.
  dialog.cbFields->setCurrentIndex(0);
  tt->trigger();
  EXPECT_EQ(dateEdit->text(), QStringLiteral("tt"));
  EXPECT_EQ(dialog.ResultText(), QStringLiteral("Fält 1[DB]\tdate|tt"));

  dialog.show();
  dialog.pmDateFormat->popup(dialog.mapToGlobal(dialog.cbDateFormat->geometry().bottomLeft()));
  // popup() returns at once, so the event loop needs a moment to draw both windows before the
  // shots are taken.
  QTest::qWait(50);
  SaveTestShot(&dialog);
  SaveTestShot(dialog.pmDateFormat, QStringLiteral("-datemenu"));
  dialog.pmDateFormat->close();
}

TEST(fieldtoken, TokenAtTheCaretOfAComboBox) {
  QComboBox combo;
  // lineEdit() is null for a combo box that is not editable.
  combo.setEditable(true);
  combo.setEditText(QStringLiteral("Namn {Fnamn:uc} x"));
  QLineEdit *edit = combo.lineEdit();
  int start = 0;
  int length = 0;
  edit->setCursorPosition(9);
  ASSERT_TRUE(GetFieldTokenAtCursor(edit, start, length));
  // The start counts from 1 and skips the brace: "{" is at index 5 and "F" at index 6, which gives
  // 7. The length 8 is that of "Fnamn:uc" without braces.
  EXPECT_EQ(start, 7);
  EXPECT_EQ(length, 8);
  edit->setCursorPosition(15);  // just after "}"
  EXPECT_FALSE(GetFieldTokenAtCursor(edit, start, length));
  // The selection leaves the caret at 15, the position refused above; the selected token is what
  // makes the difference.
  edit->setSelection(5, 10);  // the whole token selected
  ASSERT_TRUE(GetFieldTokenAtCursor(edit, start, length));
  EXPECT_EQ(start, 7);
  EXPECT_FALSE(GetFieldTokenAtCursor(nullptr, start, length));
}
