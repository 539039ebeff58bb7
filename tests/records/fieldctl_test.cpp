// The companions of the card editor's data fields, built from the program
// folder's "properties.cfg": what each type puts beside its box, pick-list
// completion and write-back, check boxes, the double-click and click
// actions, and the character case.
#include "tests/records/field_editor_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include "records/editor/edit_kort.h"
#include "records/fields/field_controls.h"
#include "records/fields/field_definitions.h"

namespace {

class fieldctl : public FieldEditorTest {
 protected:
  // Maps 1, 2 and 3 to the boxes of the fields 18, 19 and 20. Any number other than 1 or 2 gives
  // the third box.
  static QLineEdit *box(TdlgEditKort &e, int n) { return n == 1 ? e.eExtra1 : n == 2 ? e.eExtra2 : e.eExtra3; }
};

// Gives the companion's place with the box's top left corner as origin. This needs both to have
// the same parent, which CompanionsByType checks first. A negative y lies above the box.
QRect Rel(const QWidget *companion, const QLineEdit *box) {
  return companion->geometry().translated(-box->pos());
}

}  // namespace

// Sets up field 19 once for each type and checks the control's class, its links to the box, who
// takes the focus, and the place beside or over the box.
TEST_F(fieldctl, CompanionsByType) {
  struct Case {
    int type;
    const char *line;  // the property string after the field name and TAB
    const char *kind;  // the companion's class
    bool boxReadOnly;
    bool boxTabStop;
  };
  // Type 4 is listed twice because its last field decides whether the box can be typed in: empty
  // makes it read-only, 1 leaves it open. In "R\xF6" "d" the string is split, as the "d" would
  // otherwise be read as part of the hex escape.
  const Case cases[] = {
      {1, "1\t0\t0\t", "QFrame", false, true},
      {2, "2\tR\xF6" "d;Gr\xF6n;Bl\xE5;", "QComboBox", false, false},
      {3, "3\t0\t", "QFrame", false, true},
      {4, "4\t0042\t0\t\t", "QFrame", true, true},
      {4, "4\t0042\t0\t\t1", "QFrame", false, true},
      {5, "5\tLiten;Mellan;Stor", "QGroupBox", false, false},
      {6, "6\tStandard", "QFrame", true, true},
      {7, "7\t4", "QFrame", false, true},
      {8, "8\tJa;Nej", "QCheckBox", false, false},
      {9, "9\t", "QFrame", true, true},
      {0, "0\t", nullptr, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    // Each call destroys the editor before it, so the box and companion pointers are good for one
    // round only.
    TdlgEditKort &e = open(QByteArray("19\t") + c.line + "\r\n");
    QLineEdit *b = e.eExtra2;
    QWidget *companion = GetFieldCompanion(b);
    if (!c.kind) {
      EXPECT_EQ(companion, nullptr);
      // Without a companion the box has the type -1, although the file says 0.
      EXPECT_EQ(GetFieldType(b), -1);
      continue;
    }
    ASSERT_NE(companion, nullptr);
    EXPECT_STREQ(companion->metaObject()->className(), c.kind);
    EXPECT_EQ(GetFieldType(b), c.type);
    EXPECT_EQ(GetFieldType(companion), c.type);
    // The link must work both ways: the box finds its companion and the companion finds its box.
    EXPECT_EQ(CompanionEdit(companion), b);
    EXPECT_EQ(companion->parentWidget(), b->parentWidget());
    EXPECT_EQ(b->isReadOnly(), c.boxReadOnly);
    // The list, the radio group and the check box take the focus in place of their box, which then
    // leaves the tab order. Beside a panel the box keeps it.
    EXPECT_EQ(b->focusPolicy() != Qt::NoFocus, c.boxTabStop);
    const int h = b->height();
    const int w = b->width();
    switch (c.type) {
      case 1:
        // With a box of 100 by 20 this is x 84, y 2, width 14 and height 16. The other panels
        // start at x 82 and are 16 square, so both kinds end 2 pixels inside the box's right edge.
        EXPECT_EQ(Rel(companion, b), QRect(w - 2 - (h - 6), 2, h - 6, h - 4));
        break;
      case 2:
        EXPECT_EQ(Rel(companion, b), QRect(0, 0, w, h));
        EXPECT_NE(companion->focusPolicy(), Qt::NoFocus);
        // The property line is read as Windows-1252.
        EXPECT_NE(static_cast<QComboBox *>(companion)->findText(QString::fromUtf8("Röd")), -1);
        break;
      case 5:
      case 8:
        // The control starts 16 pixels above the box and is 16 taller, so the two end at the same
        // lower edge.
        EXPECT_EQ(Rel(companion, b), QRect(0, -16, w, h + 16));
        EXPECT_NE(companion->focusPolicy(), Qt::NoFocus);
        // The check box shows the label's text itself, so the separate label is hidden. The radio
        // group leaves it visible.
        EXPECT_EQ(e.lExtra2->isHidden(), c.type == 8);
        break;
      default:  // the other panels: square, inside the box's right end
        EXPECT_EQ(Rel(companion, b), QRect(w - 2 - (h - 4), 2, h - 4, h - 4));
        EXPECT_EQ(companion->focusPolicy(), Qt::NoFocus);
        break;
    }
  }
}

TEST_F(fieldctl, ThreeEditorsShowEveryType) {
  // Nine lines in three files, so that each of the types 1 to 9 appears once.
  const QByteArray files[] = {
      "18\t1\t0\t0\t\r\n19\t2\tG\xF6teborg;Stockholm;\r\n20\t3\t1\t\r\n",
      "18\t4\t0042\t0\t\t\r\n19\t5\tLiten;Mellan;Stor\t1\r\n20\t6\tStandard\r\n",
      "18\t7\t4\r\n19\t8\tJa;Nej\t1\r\n20\t9\t\r\n",
  };
  int editorNo = 0;
  for (const QByteArray &file : files) {
    TdlgEditKort &e = open(file);
    SetDefaultFieldValues();
    if (editorNo == 0) e.eExtra1->setText(QStringLiteral("811218-9876"));
    // Comes after the values are set, so that the companions in the picture show what the boxes
    // hold.
    SyncFieldCompanions();
    for (int n = 1; n <= 3; ++n) EXPECT_NE(GetFieldCompanion(box(e, n)), nullptr) << editorNo << n;
    SaveTestShot(&e, QString::number(++editorNo));
  }
}

TEST_F(fieldctl, PickListCompletesAndKeepsNewValues) {
  // The two lists differ in the rule after their values: none for field 18, which counts as 0, and
  // 1 for field 19.
  TdlgEditKort &e = open("18\t2\tG\xF6teborg;Stockholm;\r\n19\t2\tX;Y;\t1\r\n");
  e.show();
  auto *list = qobject_cast<QComboBox *>(GetFieldCompanion(e.eExtra1));
  ASSERT_NE(list, nullptr);
  list->setFocus();
  // "st" matches Stockholm in any case. The typed letters stay as they are and the rest is added
  // as a selection, so the next key would replace it. Leaving the field then changes "stockholm"
  // to the list's own spelling.
  QTest::keyClicks(list->lineEdit(), QStringLiteral("st"));
  EXPECT_EQ(list->currentText(), QStringLiteral("stockholm"));
  EXPECT_EQ(list->lineEdit()->selectedText(), QStringLiteral("ockholm"));
  EXPECT_EQ(e.eExtra1->text(), QStringLiteral("stockholm"));
  FieldExit(list);
  EXPECT_EQ(list->currentText(), QStringLiteral("Stockholm"));
  EXPECT_EQ(e.eExtra1->text(), QStringLiteral("Stockholm"));

  // Rule 0 takes a new value into the list; a value with ";" stays in the
  // box only. Rule 1 never adds.
  const auto type = [](QComboBox *combo, const QString &text) {
    // Empties the text first, so that the completion and the value depend only on what is typed
    // here.
    combo->lineEdit()->clear();
    combo->setFocus();
    QTest::keyClicks(combo->lineEdit(), text);
    FieldExit(combo);
  };
  type(list, QStringLiteral("Umea"));
  // The semicolon separates the values in the file, so "a;b" would come back as two values if the
  // list took it in.
  type(list, QStringLiteral("a;b"));
  EXPECT_EQ(e.eExtra1->text(), QStringLiteral("a;b"));
  auto *closed = qobject_cast<QComboBox *>(GetFieldCompanion(e.eExtra2));
  type(closed, QStringLiteral("Umea"));
  EXPECT_EQ(e.eExtra2->text(), QStringLiteral("Umea"));
  // Göteborg, Stockholm and Umea make 3, and the closed list still has its 2. The counts are read
  // before close(), which destroys both combo boxes along with the editor.
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(closed->count(), 2);
  const QByteArray written = close();
  EXPECT_TRUE(written.contains("18\t2\tG\xF6teborg;Stockholm;Umea;")) << written.toStdString();
  EXPECT_TRUE(written.contains("19\t2\tX;Y;\t1")) << written.toStdString();
  EXPECT_FALSE(written.contains("a;b"));
}

// Delete in the dropped-down list removes the value it highlights (the keys
// go to the open list, not to the combo box); with the list closed Delete
// edits the text as usual.
TEST_F(fieldctl, DeleteInTheOpenListRemovesTheHighlightedValue) {
  TdlgEditKort &e = open("18\t2\tG\xF6teborg;Stockholm;V\xE4xj\xF6;\r\n");
  e.show();
  auto *list = qobject_cast<QComboBox *>(GetFieldCompanion(e.eExtra1));
  ASSERT_NE(list, nullptr);
  list->showPopup();
  ASSERT_TRUE(list->view()->isVisible());
  const int stockholm = list->findText(QStringLiteral("Stockholm"));
  ASSERT_GE(stockholm, 0);
  // The highlight is set on the view, not through the combo box, since the view's current row is
  // what Delete acts on.
  list->view()->setCurrentIndex(list->model()->index(stockholm, 0));
  QTest::keyClick(list->view(), Qt::Key_Delete);
  EXPECT_EQ(list->findText(QStringLiteral("Stockholm")), -1);
  EXPECT_EQ(list->count(), 2);
  list->hidePopup();
  const QByteArray written = close();
  EXPECT_TRUE(written.contains("18\t2\tG\xF6teborg;V\xE4xj\xF6;")) << written.toStdString();
}

TEST_F(fieldctl, ChoicesFollowTheirBox) {
  TdlgEditKort &e = open("18\t8:lab=F\xE4lt 18\tJa;Nej\r\n19\t5\tLiten;Mellan;Stor\r\n");
  auto *check = qobject_cast<QCheckBox *>(GetFieldCompanion(e.eExtra1));
  auto *group = qobject_cast<QGroupBox *>(GetFieldCompanion(e.eExtra2));
  ASSERT_NE(check, nullptr);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(check->text(), QStringLiteral("Fält 18"));
  struct Case {
    const char *text;
    Qt::CheckState state;
  };
  // The first word of "Ja;Nej" checks the box in any case and the second clears it. Other text, an
  // empty box included, gives the third state, so an unknown value is not shown as a no.
  for (const Case &c : {Case{"ja", Qt::Checked}, Case{"Nej", Qt::Unchecked}, Case{"Kanske", Qt::PartiallyChecked},
                        Case{"", Qt::PartiallyChecked}}) {
    e.eExtra1->setText(QString::fromLatin1(c.text));
    SyncFieldCompanions();
    EXPECT_EQ(check->checkState(), c.state) << c.text;
  }
  // Setting the state from code is not a click, so ChoiceClick is called to write the choice. The
  // box gets "Ja" as the definition spells it.
  check->setCheckState(Qt::Checked);
  ChoiceClick(check);
  EXPECT_EQ(e.eExtra1->text(), QStringLiteral("Ja"));

  e.eExtra2->setText(QStringLiteral("mellan"));
  SyncFieldCompanions();
  // The buttons come in the order in which the values are listed, so index 1 is Mellan and index 2
  // is Stor.
  const auto buttons = group->findChildren<QRadioButton *>();
  ASSERT_EQ(buttons.size(), 3);
  EXPECT_TRUE(buttons[1]->isChecked());
  buttons[2]->click();
  EXPECT_EQ(e.eExtra2->text(), QStringLiteral("Stor"));
  // A value outside the list must also clear the earlier choice, or the group would go on showing
  // Stor.
  e.eExtra2->setText(QStringLiteral("Enorm"));
  SyncFieldCompanions();
  for (QRadioButton *button : buttons) EXPECT_FALSE(button->isChecked());
}

TEST_F(fieldctl, DoubleClicksAndPanelClicks) {
  // Field 18 is a date with rule 0, field 19 a counter without a file, and field 20 a default
  // text.
  TdlgEditKort &e = open("18\t3\t0\t\r\n19\t4\t0042\t0\t\t\r\n20\t6\tStandard\r\n");
  e.show();
  // A date field suggesting nothing: double-clicking empties the box.
  e.eExtra1->setText(QStringLiteral("2019-01-01"));
  QTest::mouseDClick(e.eExtra1, Qt::LeftButton);
  EXPECT_EQ(e.eExtra1->text(), QString());

  // A counter that is not manual: read-only, double-clicking restores the
  // next number.
  SetDefaultFieldValues();
  EXPECT_EQ(e.eExtra2->text(), QStringLiteral("0042"));
  EXPECT_TRUE(e.eExtra2->isReadOnly());
  e.eExtra2->setFocus();
  // Keys are refused by the read-only box, but setText still works on it. That is how the wrong
  // number below gets in before the double-click restores the right one.
  QTest::keyClicks(e.eExtra2, QStringLiteral("9"));
  EXPECT_EQ(e.eExtra2->text(), QStringLiteral("0042"));
  e.eExtra2->setText(QStringLiteral("0001"));
  QTest::mouseDClick(e.eExtra2, Qt::LeftButton);
  EXPECT_EQ(e.eExtra2->text(), QStringLiteral("0042"));

  // Default text: the input box with the default, OK gives the entered text.
  ui_.answerDialog([](QDialog *dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Förvald text"));
    auto *edit = dialog->findChild<QLineEdit *>();
    EXPECT_EQ(edit->text(), QStringLiteral("Standard"));
    edit->setText(QStringLiteral("Speciell"));
    return int(QDialog::Accepted);
  });
  QTest::mouseDClick(e.eExtra3, Qt::LeftButton);
  EXPECT_EQ(e.eExtra3->text(), QStringLiteral("Speciell"));
  // Cancelling leaves the text from the previous answer, not the default.
  ui_.answerDialog(int(QDialog::Rejected));
  QTest::mouseDClick(e.eExtra3, Qt::LeftButton);
  EXPECT_EQ(e.eExtra3->text(), QStringLiteral("Speciell"));

  // Random digits and the note editor on their panels.
  TdlgEditKort &f = open("18\t7\t6\r\n19\t9\t\r\n");
  f.show();
  QTest::mouseClick(GetFieldCompanion(f.eExtra1), Qt::RightButton);
  EXPECT_EQ(f.eExtra1->text().size(), 6);
  bool digits = false;
  // The length was checked above and six digits fit easily, so the conversion fails only if the
  // text is not a number.
  f.eExtra1->text().toLongLong(&digits);
  EXPECT_TRUE(digits);
  f.eExtra2->setText(QStringLiteral("gammal"));
  ui_.answerDialog([](QDialog *dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Ändra anteckning"));
    auto *memo = dialog->findChild<QPlainTextEdit *>();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("gammal"));
    memo->setPlainText(QStringLiteral("ny"));
    return int(QDialog::Accepted);
  });
  QTest::mouseClick(GetFieldCompanion(f.eExtra2), Qt::LeftButton);
  EXPECT_EQ(f.eExtra2->text(), QStringLiteral("ny"));
}

// The header gives field 18 the format 1, upper case, and field 19 the format 2, lower case. The
// properties applied later are the same as in the file, so the change in typing comes from setting
// the boxes up again.
TEST_F(fieldctl, CharacterCaseAfterAReset) {
  TdlgEditKort &e = open("Header\tfrm=18:1;19:2;\r\n18\t1\t0\t0\t\r\n19\t0\t\r\n");
  e.show();
  // At the first set-up the boxes keep the form's plain case.
  e.eExtra1->setFocus();
  QTest::keyClicks(e.eExtra1, QStringLiteral("abc"));
  EXPECT_EQ(e.eExtra1->text(), QStringLiteral("abc"));
  // Set up again (as the property dialog does): upper and lower case.
  ApplyFieldProperty(QStringLiteral("1\t0\t0\t"), e.eExtra1);
  ApplyFieldProperty(QStringLiteral("0\t"), e.eExtra2);
  e.eExtra1->clear();
  e.eExtra1->setFocus();
  QTest::keyClicks(e.eExtra1, QStringLiteral("abC"));
  EXPECT_EQ(e.eExtra1->text(), QStringLiteral("ABC"));
  e.eExtra2->setFocus();
  QTest::keyClicks(e.eExtra2, QStringLiteral("AbC"));
  EXPECT_EQ(e.eExtra2->text(), QStringLiteral("abc"));
}

TEST_F(fieldctl, GarbledFileGivesPlainBoxes) {
  // The length is passed along because the data holds a NUL, at which a plain C string would end.
  // The next line has a name but no property, and the one after that only tabs.
  TdlgEditKort &e = open(QByteArray("\xFF\xFE\x00garbage\r\n18\r\n\t\t\t\r\n", 20));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(GetFieldCompanion(box(e, n)), nullptr);
  e.eExtra1->setText(QStringLiteral("fri text"));
  EXPECT_EQ(e.eExtra1->text(), QStringLiteral("fri text"));
}
