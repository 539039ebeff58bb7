// The data-field property dialog on the card editor: the property string
// of every type page, alias mode entered and left, the companion replaced or
// updated at once, counter files, the header's required fields, nothing
// carried over from the field edited before, choices beyond the preview,
// and "Egenskaper" on the editor's pop-up.
#include "tests/records/field_editor_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <set>

#include "common/messages/message_boxes.h"
#include "common/text/tagged_records.h"
#include "records/editor/edit_kort.h"
#include "records/fields/field_controls.h"
#include "records/fields/field_definitions.h"
#include "records/fields/property_dialog.h"

namespace {

// Opens the property dialog on extra fields of the card editor and checks the definition string
// that results, along with the companion control and the header record. A test loads definitions
// with open(), where the records 18, 19 and 20 belong to eExtra1, eExtra2 and eExtra3. edit() then
// queues an answer and runs the dialog, property() reads the string back from the companion, and
// close() gives the written definitions. A definition string is separated by tabs and starts with
// the type number, as in "2", "A;B;", "3" for a pick list of style 3.
class propdialog : public FieldEditorTest {
 protected:
  // Runs the dialog on the box: the answer fills it; OK unless it returns
  // a result of its own.
  bool edit(QLineEdit *box, std::function<int(TdlgProperty *)> answer) {
    // The answer must be queued before EditFieldProperties, which opens the dialog and waits for
    // it.
    ui_.answerDialog([answer](QDialog *dialog) {
      auto *form = dynamic_cast<TdlgProperty *>(dialog);
      EXPECT_TRUE(form);
      if (!form) return int(QDialog::Rejected);
      const int result = answer(form);
      // Dialog results are 0 or 1, so a negative value is free to mean "press OK". The button is
      // clicked so that the dialog's own OK handling runs.
      if (result >= 0) return result;
      form->btOK->click();
      return form->result();
    });
    return EditFieldProperties(box);
  }
  // Meant for a box that has a type: a plain box has no companion to read from.
  static QString property(QLineEdit *box) { return GetCompanionProperty(GetFieldCompanion(box)); }
  // Gives an empty list when the companion is missing or is not a pick list.
  static QStringList comboItems(QWidget *companion) {
    QStringList items;
    if (auto *combo = qobject_cast<QComboBox *>(companion))
      for (int i = 0; i < combo->count(); ++i) items.append(combo->itemText(i));
    return items;
  }
  // Reads only the first column, the values. A cell without an item counts as empty text, so the
  // result has one entry per row.
  static QStringList gridValues(const TdlgProperty *form) {
    QStringList values;
    for (int i = 0; i < form->sgComboAlias->rowCount(); ++i) {
      const QTableWidgetItem *item = form->sgComboAlias->item(i, 0);
      values.append(item ? item->text() : QString());
    }
    return values;
  }

};

}  // namespace

TEST_F(propdialog, EachPageWritesItsString) {
  struct Case {
    // One number serves as the row in rgProperty, the page index and the first part of the string.
    int type;
    std::function<void(TdlgProperty *)> fill;
    const char *expected;
  };
  // Named without an ending; the dialog adds ".txt", as the stored path and the file read at the
  // end show.
  const QString counterFile = programFile(QStringLiteral("räknare"));
  const std::vector<Case> cases = {
      {0, [](TdlgProperty *) {}, "0\t"},
      {1, [](TdlgProperty *f) { f->cbPnrType->setCurrentText(QStringLiteral("FIN")); }, "1\t0\t0\tFIN\t"},
      {1,
       [](TdlgProperty *f) {
         f->ckPnrNoSep->setChecked(true);
         f->ckPnr12->setChecked(true);
       },
       "1\t1\t1\t"},
      {2,
       [](TdlgProperty *f) {
         // Lines become items that each end in a semicolon, and the last line break adds no empty
         // item. The style is the index of the button, here 1.
         f->mCombo->setPlainText(QStringLiteral("Röd\nGrön\nBlå\n"));
         f->rbCombo[1]->click();
       },
       "2\tRöd;Grön;Blå;\t1"},
      {3,
       [](TdlgProperty *f) {
         f->rgDateType[3]->setChecked(true);
         f->eInterval->setText(QStringLiteral("30"));
         // The click moves the unit on to days, which is written as "d" in front of the number: 30
         // becomes "d30".
         QTest::mouseClick(f->ppDatePlus, Qt::LeftButton);
         EXPECT_EQ(f->ppDatePlus->text(), QStringLiteral("dagar"));
       },
       "3\t3\td30"},
      {3, [](TdlgProperty *f) { f->rgDateType[3]->setChecked(true); }, "3\t3\t36"},
      {4,
       [this, counterFile](TdlgProperty *f) {
         f->ckCounterManuell->setChecked(true);
         f->ckCounterFile->setChecked(true);
         // Queued first, since the button asks for the file at once. The path is stored relative
         // to the program folder, and the final 1 comes from ckCounterManuell.
         ui_.answerFiles({counterFile});
         f->btCounterFile->click();
         EXPECT_EQ(f->eCounter->text(), QStringLiteral("0001"));
       },
       "4\t0001\t0\t\\räknare.txt\t1"},
      {4,
       [](TdlgProperty *f) {
         f->eCounter->setText(QStringLiteral("A-12"));
         // Uniqueness is the part after the number. With no file chosen, the path after it stays
         // empty.
         f->ckCounterUnik->setChecked(true);
       },
       "4\tA-12\t1\t"},
      {5,
       [](TdlgProperty *f) {
         f->edRadio->setText(QStringLiteral("Liten;Mellan;Stor"));
         // The buttons are made from the text in edRadio, so the text has to be set first. The
         // second button is written as index 1.
         f->rgRadio->findChildren<QRadioButton *>().value(1)->click();
         EXPECT_TRUE(f->paRadio->isVisibleTo(f));
       },
       "5\tLiten;Mellan;Stor\t1"},
      {5, [](TdlgProperty *) {}, "5\t"},
      {6, [](TdlgProperty *f) { f->edDefault->setText(QStringLiteral("Standard")); }, "6\tStandard"},
      {7, [](TdlgProperty *f) { f->seRandom->setValue(6); }, "7\t6"},
      {8,
       [](TdlgProperty *f) {
         f->edChecked->setText(QStringLiteral("Ja"));
         f->edUnchecked->setText(QStringLiteral("Nej"));
         // A set mark is written as 1, although Qt::Checked has the value 2. In the untouched page
         // of the next case, "1;" is the text "1" for checked and an empty text for unchecked.
         f->ckCheck->setCheckState(Qt::Checked);
       },
       "8\tJa;Nej\t1"},
      {8, [](TdlgProperty *) {}, "8\t1;"},
      {9, [](TdlgProperty *) {}, "9\t"},
  };
  // Several types occur more than once; the set lets only the first case of each type save a
  // picture.
  std::set<int> shot;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case starts from empty definitions, so no string can come from the case before.
    TdlgEditKort &e = open("");
    ASSERT_TRUE(edit(e.eExtra2, [&](TdlgProperty *f) {
      f->rgProperty->setCurrentIndex(c.type);
      EXPECT_EQ(f->Notebook1->currentIndex(), c.type);
      c.fill(f);
      EXPECT_EQ(BuildFieldPropertyString(f->pages()), QString::fromUtf8(c.expected));
      if (shot.insert(c.type).second) SaveTestShot(f, QStringLiteral("-type%1").arg(c.type));
      return -1;
    }));
    // A normal field is stored as no type at all, which reads back as -1.
    EXPECT_EQ(GetFieldType(e.eExtra2), c.type == 0 ? -1 : c.type);
  }
  // The counter file got the next number.
  EXPECT_EQ(ReadFileBytes(counterFile + QStringLiteral(".txt")).trimmed(), QByteArray("0001"));
  // Also shows that the cases cover all ten types, 0 to 9.
  EXPECT_EQ(shot.size(), 10u);
}

TEST_F(propdialog, AliasModeEnteredAndLeft) {
  // The text is in Latin-1, where F6 is "ö". The literal is split after it because "d" is a hex
  // digit and would otherwise be read as part of the escape.
  TdlgEditKort &e = open("19\t2\tR\xF6" "d;Gr\xF6n;\r\n");
  // Kept to check below that the same control lives on; it must not be used once the field has
  // become a plain box.
  QWidget *combo = GetFieldCompanion(e.eExtra2);
  ASSERT_TRUE(edit(e.eExtra2, [this](TdlgProperty *f) {
    EXPECT_EQ(f->PageControl1->tabText(1), QStringLiteral("Värden (2)"));
    f->mCombo->setPlainText(QStringLiteral("Röd\nGrön"));
    // Entering alias mode copies the lines into the value column of the grid and leaves the
    // aliases empty.
    f->rbCombo[3]->click();
    EXPECT_EQ(gridValues(f), (QStringList{"Röd", "Grön"}));
    f->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(f->pgValues->currentIndex(), 1);
    return -1;
  }));
  // Without a change of type the same pick list takes the items and style.
  ASSERT_EQ(GetFieldCompanion(e.eExtra2), combo);
  // In alias form each item is value, colon, alias, with semicolons only between items:
  // "Röd:;Grön:". The plain form ends every item with one.
  EXPECT_EQ(property(e.eExtra2), QStringLiteral("2\tRöd:;Grön:\t3"));
  EXPECT_EQ(comboItems(combo), (QStringList{"Röd", "Grön"}));
  EXPECT_FALSE(static_cast<QComboBox *>(combo)->isEditable());

  // Leaving alias mode: No keeps "Alias", Yes keeps only the values.
  ASSERT_TRUE(edit(e.eExtra2, [this](TdlgProperty *f) {
    EXPECT_TRUE(f->rbCombo[3]->isChecked());
    EXPECT_EQ(gridValues(f), (QStringList{"Röd", "Grön"}));
    // The question comes up during the click, so its answer is queued just before. The first round
    // answers No, and the click on style 0 is taken back.
    ui_.answerBox(IDNO);
    f->rbCombo[0]->click();
    EXPECT_TRUE(f->rbCombo[3]->isChecked());
    EXPECT_EQ(ui_.boxes().back().text, QStringLiteral("Detta kommer att ta bort alla eventuella alias. Vill du fortsätta"));
    ui_.answerBox(IDYES);
    f->rbCombo[0]->click();
    EXPECT_TRUE(f->rbCombo[0]->isChecked());
    EXPECT_EQ(f->mCombo->toPlainText(), QStringLiteral("Röd\nGrön"));
    // One row is left after the grid has been emptied.
    EXPECT_EQ(f->sgComboAlias->rowCount(), 1);
    return -1;
  }));
  EXPECT_EQ(GetTabField(1, property(e.eExtra2)), QStringLiteral("Röd;Grön;"));
  EXPECT_TRUE(static_cast<QComboBox *>(combo)->isEditable());

  // The alias grid keeps its last row only when it holds something.
  ASSERT_EQ(edit(e.eExtra2, [](TdlgProperty *f) {
    f->rbCombo[3]->click();
    // The two values fill rows 0 and 1. The new row makes three, and leaving it empty for row 0
    // removes it again.
    f->sgComboAlias->setCurrentCell(1, 0);
    f->btNewComboAliasClick();
    EXPECT_EQ(f->sgComboAlias->rowCount(), 3);
    f->sgComboAlias->setCurrentCell(0, 0);
    EXPECT_EQ(f->sgComboAlias->rowCount(), 2);
    return int(QDialog::Rejected);
  }), false);
  // Cancel after a change of mode leaves the stored string in its plain form.
  EXPECT_EQ(GetTabField(1, property(e.eExtra2)), QStringLiteral("Röd;Grön;"));

  // A pick list that becomes a plain box.
  ASSERT_TRUE(edit(e.eExtra2, [](TdlgProperty *f) {
    f->rgProperty->setCurrentIndex(0);
    return -1;
  }));
  // A normal field needs no control of its own, and its record disappears from the written
  // definitions as well.
  EXPECT_EQ(GetFieldCompanion(e.eExtra2), nullptr);
  EXPECT_FALSE(close().contains("19\t"));
}

TEST_F(propdialog, PickListUpdatedAtOnce) {
  TdlgEditKort &e = open("18\t2\tB;A;\r\n");
  QWidget *combo = GetFieldCompanion(e.eExtra1);
  ASSERT_TRUE(edit(e.eExtra1, [](TdlgProperty *f) {
    // The items are stored as B, A but are shown in sorted order.
    EXPECT_EQ(f->mCombo->toPlainText(), QStringLiteral("A\nB"));
    f->mCombo->setPlainText(QStringLiteral("A\nB\nC"));
    f->rbCombo[2]->click();
    return -1;
  }));
  // The type is unchanged, so the control is updated in place and not replaced.
  ASSERT_EQ(GetFieldCompanion(e.eExtra1), combo);
  EXPECT_EQ(comboItems(combo), (QStringList{"A", "B", "C"}));
  EXPECT_FALSE(static_cast<QComboBox *>(combo)->isEditable());
  // The new items and the style reach the written definitions too, not just the control.
  EXPECT_TRUE(close().contains("18\t2\tA;B;C;\t2"));
}

TEST_F(propdialog, NothingCarriesOverFromTheFieldBefore) {
  TdlgEditKort &e = open("18\t2\tX:Ett;Y:Tv\xE5\t3\r\n19\t2\tA;B;\r\n20\t4\t0001\t0\t\t\r\n");
  // The alias list is opened first and cancelled, to leave traces that the plain list opened next
  // could pick up.
  ASSERT_FALSE(edit(e.eExtra1, [](TdlgProperty *f) {
    EXPECT_EQ(gridValues(f), (QStringList{"X", "Y"}));
    return int(QDialog::Rejected);
  }));
  ASSERT_TRUE(edit(e.eExtra2, [](TdlgProperty *f) {
    EXPECT_FALSE(f->aliasMark);
    EXPECT_TRUE(f->rbCombo[0]->isChecked());
    f->PageControl1->setCurrentIndex(1);
    // Page 0 holds the plain list and page 1 the alias grid; a leftover alias mode would show page
    // 1.
    EXPECT_EQ(f->pgValues->currentIndex(), 0);
    EXPECT_EQ(f->mCombo->toPlainText(), QStringLiteral("A\nB"));
    f->rbCombo[3]->click();
    // The grid is filled from this field's own items, with nothing left of X and Y.
    EXPECT_EQ(gridValues(f), (QStringList{"A", "B"}));
    return -1;
  }));
  EXPECT_EQ(property(e.eExtra2), QStringLiteral("2\tA:;B:\t3"));

  // A normal field, then a counter: case and uniqueness are off for it.
  ASSERT_FALSE(edit(e.eExtra1, [](TdlgProperty *f) {
    // Switching to the normal type enables the case choice. Cancelling then leaves the field as it
    // was, before the counter is opened.
    f->rgProperty->setCurrentIndex(0);
    EXPECT_TRUE(f->cbFormat->isEnabled());
    return int(QDialog::Rejected);
  }));
  ASSERT_TRUE(edit(e.eExtra3, [](TdlgProperty *f) {
    EXPECT_EQ(f->rgProperty->currentIndex(), 4);
    EXPECT_FALSE(f->cbFormat->isEnabled());
    EXPECT_FALSE(f->laFormat->isEnabled());
    EXPECT_FALSE(f->ckUniqueData->isEnabled());
    return -1;
  }));
  EXPECT_EQ(LoadedFieldDefinitions().GetFieldFormat(QStringLiteral("20"), true), 0);
}

TEST_F(propdialog, RequiredFieldsAndCounterFiles) {
  TdlgEditKort &e = open("20\t4\t0001\t0\t\t\r\n");
  // eExtra1 has no type and eExtra3 is a counter, so the mark is shown to work with and without a
  // definition.
  for (QLineEdit *box : {e.eExtra1, e.eExtra3})
    ASSERT_TRUE(edit(box, [](TdlgProperty *f) {
      f->ckReq->setChecked(true);
      return -1;
    }));
  // Required fields are kept together in the header record, by field number and separated by
  // semicolons.
  EXPECT_EQ(GetTagValue(QStringLiteral("req"), LoadedFieldDefinitions().HeaderRecord()), QStringLiteral("18;20"));

  // A counter file below the program folder is stored relative to it and
  // gets the next number as typed; one in a folder that cannot be written
  // keeps its path in the definition.
  const QString file = programFile(QStringLiteral("Räknare/nummer.txt"));
  ASSERT_TRUE(QDir().mkpath(programFile(QStringLiteral("Räknare"))));
  // A plain file with the name of the folder makes any path below it impossible to create,
  // whatever rights the user has.
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("blockerad")), "x"));
  ASSERT_TRUE(edit(e.eExtra3, [this, file](TdlgProperty *f) {
    EXPECT_TRUE(f->ckReq->isChecked());
    f->ckCounterFile->setChecked(true);
    ui_.answerFiles({file});
    f->btCounterFile->click();
    // Typed after the file was chosen, so that this number is the one that counts when OK is
    // pressed.
    f->eCounter->setText(QStringLiteral("0100"));
    return -1;
  }));
  EXPECT_EQ(ReadFileBytes(file).trimmed(), QByteArray("0100"));
  // The stored path starts with a backslash and uses backslashes throughout, although the file was
  // chosen with forward slashes.
  EXPECT_EQ(GetTabField(3, property(e.eExtra3)), QStringLiteral("\\Räknare\\nummer.txt"));
  ASSERT_TRUE(edit(e.eExtra3, [this](TdlgProperty *f) {
    EXPECT_EQ(f->eCounter->text(), QStringLiteral("0100"));
    ui_.answerFiles({programFile(QStringLiteral("blockerad/nr.txt"))});
    f->btCounterFile->click();
    f->eCounter->setText(QStringLiteral("7"));
    return -1;
  }));
  EXPECT_EQ(GetTabField(3, property(e.eExtra3)), QStringLiteral("\\blockerad\\nr.txt"));
  ASSERT_TRUE(edit(e.eExtra1, [](TdlgProperty *f) {
    f->ckReq->setChecked(false);
    return -1;
  }));
  // Only 18 leaves the list; the mark of the other field is untouched.
  EXPECT_EQ(GetTagValue(QStringLiteral("req"), LoadedFieldDefinitions().HeaderRecord()), QStringLiteral("20"));
  const QByteArray written = close();
  EXPECT_TRUE(written.startsWith("Header\t")) << written.constData();
  EXPECT_TRUE(written.contains("req=20")) << written.constData();
}

TEST_F(propdialog, ChoicesBeyondThePreviewAreKept) {
  QStringList choices;
  for (int i = 1; i <= 20; ++i) choices.append(QStringLiteral("C%1").arg(i));
  // Twenty choices are more than the sixteen buttons the preview has room for.
  TdlgEditKort &e = open("20\t5\t" + choices.join(QLatin1Char(';')).toLatin1() + "\r\n");
  ASSERT_TRUE(edit(e.eExtra3, [](TdlgProperty *f) {
    // OK is pressed with no change made. Were the string built from the preview, C17 to C20 would
    // be lost here.
    EXPECT_EQ(f->rgRadio->findChildren<QRadioButton *>().size(), 16);
    return -1;
  }));
  auto *group = qobject_cast<QGroupBox *>(GetFieldCompanion(e.eExtra3));
  ASSERT_TRUE(group);
  // The companion in the editor has no such limit and shows all twenty.
  EXPECT_EQ(group->findChildren<QRadioButton *>().size(), 20);
  const QByteArray written = close();
  EXPECT_TRUE(written.contains(choices.join(QLatin1Char(';')).toLatin1() + ';')) << written.constData();
}

TEST_F(propdialog, PopupOnARadioButtonEditsItsBox) {
  TdlgEditKort &e = open("19\t5\tLiten;Stor\r\n");
  // The click below goes to the window itself, which must be on screen to receive it.
  e.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
  auto *group = qobject_cast<QGroupBox *>(GetFieldCompanion(e.eExtra2));
  ASSERT_TRUE(group);
  QRadioButton *button = group->findChildren<QRadioButton *>().value(1);
  ASSERT_TRUE(button);
  // Sent to the window and not to the button, so that Qt finds the control under the pointer as
  // for a real click. The position is therefore given in the editor's coordinates.
  QTest::mouseClick(e.windowHandle(), Qt::RightButton, {}, button->mapTo(&e, button->rect().center()));
  ASSERT_TRUE(e.pmExtraFields->isVisible());
  // Stays -1 if no property dialog opens, which the check for 5 would catch.
  int type = -1;
  ui_.answerDialog([&type](QDialog *dialog) {
    if (auto *f = dynamic_cast<TdlgProperty *>(dialog)) type = f->rgProperty->currentIndex();
    return int(QDialog::Rejected);
  });
  // The menu is closed before its entry is triggered, so the box to edit must still be known from
  // the right click.
  e.pmExtraFields->hide();
  e.miProperties->trigger();
  EXPECT_EQ(type, 5);
  // One call in all: the dialog opened once and no message came with it.
  EXPECT_EQ(ui_.calls().size(), 1u);
}
