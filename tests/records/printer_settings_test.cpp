// The card printer settings dialog and the ordered choice of several names:
// trays kept by number across printers, the default printer, corrections
// read before anything is taken, and the documents of the document folder
// in the chosen order.
#include "tests/records/card_print_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

#include "common/text/errors.h"
#include "records/printing/printer_settings_dialog.h"
#include "records/printing/printer_trays.h"
#include "records/printing/select_from_multi.h"

namespace {

// Drives the printer settings dialog and the dialog for choosing several names through queued
// answers, then checks which settings were stored. The setup installs a print target with four
// made-up printers that differ in their trays. run() stores a starting record, queues an answer
// that works the dialog's controls, and opens the dialog. Expectations inside an answer therefore
// see the dialog as it was loaded, while those after run() see what was taken over. An answer has
// to be queued before the call that opens its dialog, because that call returns only when the
// dialog is done.
PdfFilePrinter TrayPrinter(const char *name, const QStringList &trays) {
  PdfFilePrinter printer;
  printer.Name = QString::fromUtf8(name);
  printer.Trays = trays;
  return printer;
}

class printersettings : public CardPrintTest {
 protected:
  // The printers are chosen for their tray counts: three, two, sixteen and none. Their order
  // counts too, since the first test expects the printer list to show them in the order given
  // here.
  void SetUp() override {
    CardPrintTest::SetUp();
    QStringList many;
    // Sixteen trays reach past the fifteenth, whose number is stored differently from the ones
    // before it.
    for (int i = 1; i <= 16; ++i) many.append(QStringLiteral("Fack %1").arg(i));
    target_ = std::make_shared<KeepingPrintTarget>(
        pdf_, QList<PdfFilePrinter>{
                  TrayPrinter("Kortskrivare", {QStringLiteral("Fack 1"), QStringLiteral("Fack 2"),
                                               QStringLiteral("Manuell")}),
                  TrayPrinter("Dokumentskrivare", {QStringLiteral("Fack 1"), QStringLiteral("Kassett")}),
                  TrayPrinter("Fackskrivare", many), TrayPrinter("Etikettskrivare", {})});
    target_->copyFolder = folder_;
    SetPrintTarget(target_);
  }

  // Runs the dialog over the settings with the answer; its result.
  bool run(const CardPrinterSettingsRecord &settings, std::function<void(TdlgSettingsPrinter *)> answer) {
    // ShowPrinterSettings takes no record, so the starting state has to be in the stored settings
    // before it is called. A run therefore also overwrites what the run before it stored.
    SetCardPrinterSettings(settings);
    // The answer is captured by copy because it is called later, from inside ShowPrinterSettings.
    ui_.answerDialog([this, answer](QDialog *dialog) {
      auto *box = dynamic_cast<TdlgSettingsPrinter *>(dialog);
      EXPECT_TRUE(box);
      // EXPECT_TRUE only records a failure and goes on, so a dialog of another class must be
      // turned away here before the null pointer is used.
      if (!box) return int(QDialog::Rejected);
      answer(box);
      // OK is pressed through its button so that the dialog's own checks run. pressOk_ is read at
      // this moment, so a test sets it before it calls run().
      if (pressOk_) box->btOK->click();
      return box->result();
    });
    return ShowPrinterSettings();
  }

  bool pressOk_ = true;  // the answer ends with "OK"

  // Gives the texts in list order. For the printer list that includes the default entry in row 0.
  static QStringList items(const QComboBox *box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) texts.append(box->itemText(i));
    return texts;
  }
};

// Reuses the setup above under a suite name of its own, since TEST_F takes the suite name from the
// fixture class.
class multiselect : public printersettings {};

}  // namespace

// The stored name is given in lower case on purpose: it still finds "Kortskrivare", and OK stores
// the name as the printer spells it.
TEST_F(printersettings, TraysFollowThePrinterByNumber) {
  // No tray stored: the first tray, stored by its number.
  ASSERT_TRUE(run({QStringLiteral("kortskrivare")}, [this](TdlgSettingsPrinter *box) {
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Utskrift"));
    EXPECT_EQ(box->cbPrinter->itemText(0), QStringLiteral("(Standardskrivare)"));
    // mid(1, 3) skips the default entry and takes the three printers that have trays.
    EXPECT_EQ(items(box->cbPrinter).mid(1, 3),
              (QStringList{"Kortskrivare", "Dokumentskrivare", "Fackskrivare"}));
    EXPECT_EQ(box->cbPrinter->currentText(), QStringLiteral("Kortskrivare"));
    EXPECT_EQ(items(box->cbPrinterBin), (QStringList{"Fack 1", "Fack 2", "Manuell"}));
    EXPECT_EQ(box->cbPrinterBin->currentIndex(), 0);
    EXPECT_EQ(box->eLeft->text(), QStringLiteral("0"));
    // The shot shows the orientation list open below its box.
    const QImage dialog = box->grab().toImage();
    // The open list is a window of its own and would be missing from a grab of the dialog, so it
    // is grabbed separately and painted in where it belongs.
    box->rgOrient->showPopup();
    QWidget *popup = box->rgOrient->view()->window();
    const QImage list = popup->grab().toImage();
    box->rgOrient->hidePopup();
    const QPoint at = box->rgOrient->mapTo(box, QPoint(0, box->rgOrient->height()));
    // The picture grows when the list reaches below the dialog: with the list starting at y 280
    // and 60 high, a dialog of 300 gives a picture 340 high.
    QImage shot(dialog.width(), qMax(dialog.height(), at.y() + list.height()), QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawImage(0, 0, dialog);
    painter.drawImage(at, list);
    // Painting has to be finished before the image is handed on.
    painter.end();
    SaveTestShot(shot);
  }));
  EXPECT_EQ(CardPrinterSettings().printer, QStringLiteral("Kortskrivare"));
  // Trays are numbered from 1, so list index 0 is stored as 1.
  EXPECT_EQ(CardPrinterSettings().tray, 1);

  // "Fack 2" (2) becomes "Kassett" (2); "Manuell" (3) falls back to the
  // first tray.
  struct Case {
    const char *tray;
    const char *becomes;
    int stored;
  };
  for (const Case &c : {Case{"Fack 2", "Kassett", 2}, Case{"Manuell", "Fack 1", 1}}) {
    ASSERT_TRUE(run({QStringLiteral("Kortskrivare")}, [&c](TdlgSettingsPrinter *box) {
      // The tray is picked before the printer, because the change of printer is the step that
      // carries the number over. "Dokumentskrivare" has two trays, so number 3 has no counterpart
      // there.
      box->cbPrinterBin->setCurrentText(QString::fromUtf8(c.tray));
      box->cbPrinter->setCurrentText(QStringLiteral("Dokumentskrivare"));
      EXPECT_EQ(box->cbPrinterBin->currentText(), QString::fromUtf8(c.becomes)) << c.tray;
    }));
    EXPECT_EQ(CardPrinterSettings().printer, QStringLiteral("Dokumentskrivare"));
    EXPECT_EQ(CardPrinterSettings().tray, c.stored) << c.tray;
  }

  // A stored tray is shown; the fifteenth tray (the form source) stores 0.
  ASSERT_TRUE(run({QStringLiteral("Fackskrivare"), 12}, [](TdlgSettingsPrinter *box) {
    // Tray number 12 is list index 11.
    EXPECT_EQ(box->cbPrinterBin->currentText(), QStringLiteral("Fack 12"));
    box->cbPrinterBin->setCurrentText(QStringLiteral("Fack 15"));
  }));
  EXPECT_EQ(CardPrinterSettings().tray, 0);
}

TEST_F(printersettings, DefaultPrinterAndOneNoLongerInstalled) {
  // The selected printer decides which trays the default entry shows, so it is set before the
  // dialog opens.
  ASSERT_TRUE(SelectPrinter(QStringLiteral("Dokumentskrivare")));
  // A printer that is gone: "(Standardskrivare)" with the selected
  // printer's trays, stored as the empty name.
  ASSERT_TRUE(run({QStringLiteral("Borttagen"), 2}, [](TdlgSettingsPrinter *box) {
    EXPECT_EQ(box->cbPrinter->currentIndex(), 0);
    EXPECT_EQ(items(box->cbPrinterBin), (QStringList{"Fack 1", "Kassett"}));
    // The stored number outlives the missing printer: 2 now points at the second tray of
    // "Dokumentskrivare".
    EXPECT_EQ(box->cbPrinterBin->currentText(), QStringLiteral("Kassett"));
  }));
  EXPECT_EQ(CardPrinterSettings().printer, QString());
  EXPECT_EQ(CardPrinterSettings().tray, 2);

  ASSERT_TRUE(run({QStringLiteral("Kortskrivare")}, [](TdlgSettingsPrinter *box) {
    box->cbPrinter->setCurrentIndex(0);
  }));
  // Picking the default entry by hand gives the same empty name as the fallback above.
  EXPECT_EQ(CardPrinterSettings().printer, QString());

  // A printer without trays stores tray 0.
  ASSERT_TRUE(run({QStringLiteral("Kortskrivare"), 2}, [](TdlgSettingsPrinter *box) {
    box->cbPrinter->setCurrentText(QStringLiteral("Etikettskrivare"));
    EXPECT_EQ(box->cbPrinterBin->count(), 0);
  }));
  EXPECT_EQ(CardPrinterSettings().printer, QStringLiteral("Etikettskrivare"));
  // The fallback to the first tray needs a tray to fall back to; with an empty list the old 2
  // becomes 0, not 1.
  EXPECT_EQ(CardPrinterSettings().tray, 0);

  // A printer removed while the settings name it.
  target_->removePrinter(QStringLiteral("Kortskrivare"));
  // The target is built anew for each test, so the removal does not reach the other tests.
  ASSERT_TRUE(run({QStringLiteral("Kortskrivare"), 3}, [](TdlgSettingsPrinter *box) {
    EXPECT_EQ(box->cbPrinter->currentIndex(), 0);
  }));
  EXPECT_EQ(CardPrinterSettings().printer, QString());
}

TEST_F(printersettings, CorrectionsAreReadBeforeAnythingIsTaken) {
  struct Case {
    const char *text;
    double value;
  };
  // Comma and point both serve as decimal sign, and an empty field counts as 0. The values are
  // exact in binary, so comparing doubles for equality holds.
  for (const Case &c : {Case{"2,5", 2.5}, Case{"2.5", 2.5}, Case{"", 0}, Case{"-1,25", -1.25}}) {
    ASSERT_TRUE(run({}, [&c](TdlgSettingsPrinter *box) {
      box->eLeft->setText(QString::fromUtf8(c.text));
      box->eTop->setText(QString::fromUtf8(c.text));
    }));
    EXPECT_EQ(CardPrinterSettings().left, c.value) << c.text;
    EXPECT_EQ(CardPrinterSettings().top, c.value) << c.text;
  }
  // Stored values are shown in the shortest form with the decimal comma.
  ASSERT_TRUE(run({QString(), 0, 0, 2.5, 10}, [](TdlgSettingsPrinter *box) {
    EXPECT_EQ(box->eLeft->text(), QStringLiteral("2,5"));
    EXPECT_EQ(box->eTop->text(), QStringLiteral("10"));
  }));

  // No number in either field: the reader's message, the dialog stays open
  // and nothing is taken, the printer choice included.
  pressOk_ = false;
  // The members are, in order: printer, tray, orientation, left, top, documents and the print
  // dialog flag.
  const CardPrinterSettingsRecord before{QStringLiteral("Kortskrivare"), 2, 1, 1.5, 3, QString(), false};
  // One text has no digits, one mixes both decimal signs, and one is only spaces, which is refused
  // although an empty field is accepted.
  for (const char *bad : {"abc", "1.2,3", "   "}) {
    for (const bool inTop : {false, true}) {
      // Clearing drops the calls of the previous pass, so that the count of one box below belongs
      // to this pass alone.
      ui_.clear();
      // Queued before the dialog opens, since the message appears in the middle of the click on
      // OK.
      ui_.answerBox(1);
      EXPECT_FALSE(run(before, [bad, inTop](TdlgSettingsPrinter *box) {
        // Printer and orientation get valid new values next to the bad number, to show that one
        // bad field holds back the good ones as well.
        box->cbPrinter->setCurrentIndex(0);
        box->rgOrient->setCurrentIndex(2);
        (inTop ? box->eTop : box->eLeft)->setText(QString::fromUtf8(bad));
        box->btOK->click();
        // An accepted dialog would have the result 1 here; 0 means that OK did not close it with
        // success.
        EXPECT_EQ(box->result(), 0) << bad;
        // pressOk_ is off, so the answer has to end the dialog itself, and run() returns false.
        box->btCancel->click();
      }));
      ASSERT_EQ(ui_.boxes().size(), 1u) << bad;
      EXPECT_EQ(ui_.boxes().front().text, QStringLiteral("\"%1\" är inte ett giltigt tal.").arg(QString::fromUtf8(bad)));
      EXPECT_EQ(CardPrinterSettings().printer, QStringLiteral("Kortskrivare")) << bad;
      EXPECT_EQ(CardPrinterSettings().orientation, 1) << bad;
      EXPECT_EQ(CardPrinterSettings().left, 1.5) << bad;
    }
  }
}

TEST_F(printersettings, DocumentsFromTheDocumentFolderInTheirOrder) {
  // The document folder lies elsewhere than the program folder's
  // "Dokument", which holds a template of its own.
  const QString folder = programFile(QStringLiteral("Mallar"));
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QDir().mkpath(programFile(QStringLiteral("Dokument"))));
  // The three templates differ only in name; the dialog lists them without the ".vxb" ending.
  for (const char *name : {"A", "B", "C"})
    ASSERT_TRUE(WriteFileBytes(folder + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".vxb"),
                               "typcsz\twid210,00\thei297,00\t\r\n"));
  ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("Dokument/D.vxb")), "typcsz\twid210,00\thei297,00\t\r\n"));
  DocumentUnit().folder = folder;

  // Documents are stored with tabs between them. "Borta" has no file in the folder and drops out,
  // while B stays ahead of A as stored.
  ASSERT_TRUE(run({QString(), 0, 0, 0, 0, QStringLiteral("B\tA\tBorta")}, [this](TdlgSettingsPrinter *box) {
    // Sorted before comparing, because the order in which the folder is listed is not what is
    // tested.
    QStringList all = box->FDocs.split(QLatin1Char('\t'));
    all.sort();
    EXPECT_EQ(all, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(box->edPrintDoc->text(), QStringLiteral("B, A"));
    EXPECT_EQ(box->edPrintDoc->toolTip(), QStringLiteral("B, A"));
    EXPECT_FALSE(box->edPrintDoc->isEnabled());
    // This second answer is queued while the first is still running. It must be in place before
    // btPrintDoc is clicked, as that click opens the choice dialog.
    ui_.answerDialog([](QDialog *dialog) {
      auto *choice = dynamic_cast<TdlgSelectFromMultiCKLB *>(dialog);
      EXPECT_TRUE(choice);
      if (!choice) return int(QDialog::Rejected);
      EXPECT_EQ(choice->windowTitle(), QStringLiteral("Ange dokument"));
      EXPECT_EQ(choice->Label1->text(), QStringLiteral("Dokument-kopior"));
      QListWidget *list = choice->CheckListBox1;
      EXPECT_EQ(list->count(), 3);
      const char *const names[] = {"B", "A", "C"};
      const Qt::CheckState checks[] = {Qt::Checked, Qt::Checked, Qt::Unchecked};
      // The second bound keeps a list that is too short from giving null items, since the count
      // check above does not stop the test.
      for (int i = 0; i < 3 && i < list->count(); ++i) {
        EXPECT_EQ(list->item(i)->text(), QString::fromUtf8(names[i]));
        EXPECT_EQ(list->item(i)->checkState(), checks[i]) << i;
      }
      SaveTestShot(dialog, QStringLiteral("-choice"));
      // B loses its mark, which leaves A as the only chosen document.
      list->item(0)->setCheckState(Qt::Unchecked);
      choice->btOK->click();
      return choice->result();
    });
    box->btPrintDoc->click();
    EXPECT_EQ(box->edPrintDoc->text(), QStringLiteral("A"));
    box->rgOrient->setCurrentIndex(2);
    box->ckPrintDialog->setChecked(true);
    SaveTestShot(box);
  }));
  // The choice reached the settings only with the OK of the outer dialog.
  EXPECT_EQ(CardPrinterSettings().documents, QStringLiteral("A"));
  EXPECT_EQ(CardPrinterSettings().orientation, 2);
  EXPECT_TRUE(CardPrinterSettings().showPrintDialog);

  ASSERT_TRUE(run({QString(), 0, 0, 0, 0, QStringLiteral("A\tB"), true}, [](TdlgSettingsPrinter *box) {
    // The same names have two forms: tabs in the settings, comma and space in the field.
    EXPECT_EQ(box->edPrintDoc->text(), QStringLiteral("A, B"));
    EXPECT_TRUE(box->ckPrintDialog->isChecked());
  }));
  EXPECT_EQ(CardPrinterSettings().documents, QStringLiteral("A\tB"));
  // Cancel keeps everything.
  ui_.answerDialog(QDialog::Rejected);
  // Called directly instead of through run(), which would store a new record first and hide
  // whether Cancel had changed anything.
  EXPECT_FALSE(ShowPrinterSettings());
  EXPECT_EQ(CardPrinterSettings().documents, QStringLiteral("A\tB"));
}

TEST_F(multiselect, ChosenFirstThenTheRest) {
  struct Case {
    const char *all;
    const char *selected;
    const char *items;  // name and "+" when checked
  };
  // In the third case "X" is not among the names and is dropped, while "c" matches "C" without
  // regard to case, keeps its own spelling and is not listed a second time. In the last case there
  // are no names, so the chosen "A" gives nothing.
  for (const Case &c : {Case{"A\tB\tC", "B\tA", "B+ A+ C"}, Case{"A\tB\tC", "", "A B C"},
                        Case{"A\tB\tC", "X\tc", "c+ A B"}, Case{"", "A", ""}}) {
    QStringList shown;
    for (const MultiChoiceItem &item : SelectFromMultiItems(QString::fromUtf8(c.all), QString::fromUtf8(c.selected)))
      shown.append(item.name + (item.checked ? QStringLiteral("+") : QString()));
    EXPECT_EQ(shown.join(QLatin1Char(' ')), QString::fromUtf8(c.items)) << c.all << " / " << c.selected;
  }
}

TEST_F(multiselect, UpAndDownCarryTheCheckMark) {
  // The list opens as C (checked), A, B. Two steps down give A, B, C, and one step up gives A, C,
  // B.
  QString selected = QStringLiteral("C");
  ui_.answerDialog([](QDialog *dialog) {
    auto *choice = static_cast<TdlgSelectFromMultiCKLB *>(dialog);
    QListWidget *list = choice->CheckListBox1;
    // No row is current yet, so there is nothing to move in either direction.
    EXPECT_FALSE(choice->btUp->isEnabled());
    EXPECT_FALSE(choice->btDown->isEnabled());
    list->setCurrentRow(0);
    EXPECT_FALSE(choice->btUp->isEnabled());
    EXPECT_TRUE(choice->btDown->isEnabled());
    choice->btDown->click();  // C moves below A with its mark
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("C"));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    choice->btDown->click();
    EXPECT_EQ(list->currentRow(), 2);
    // The buttons follow the current row: in the last row only the way up is open.
    EXPECT_FALSE(choice->btDown->isEnabled());
    EXPECT_TRUE(choice->btUp->isEnabled());
    list->item(0)->setCheckState(Qt::Checked);  // A
    choice->btUp->click();
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("C"));
    choice->btOK->click();
    return choice->result();
  });
  ASSERT_TRUE(ExecuteSelectFromMulti(QStringLiteral("Val"), QStringLiteral("Ordning"), QStringLiteral("A\tB\tC"),
                                     selected));
  // The result holds the checked names in list order, so A comes before C although C was chosen
  // first.
  EXPECT_EQ(selected, QStringLiteral("A\tC"));
  ui_.answerDialog(QDialog::Rejected);
  EXPECT_FALSE(ExecuteSelectFromMulti(QStringLiteral("Val"), QStringLiteral("Ordning"), QStringLiteral("A\tB"),
                                      selected));
  // The string is both input and result; after Cancel it still holds the earlier choice.
  EXPECT_EQ(selected, QStringLiteral("A\tC"));
}
