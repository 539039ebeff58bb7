// The print settings command: the workstation's "Utskrift" values stored on
// OK and nothing on Cancel, the print menu following the document copies,
// the right click on "Skriv ut", and the right that gates it.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "app/cardlist/main_card_list.h"
#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "common/text/system_names.h"
#include "records/printing/printer_settings_dialog.h"
#include "tests/app/print_commands_fixture.h"

namespace {

// Drives the main window's print settings command through scripted dialogs and compares the
// Settings table before and after. Each test queues its dialog answers first and then triggers a
// command or clicks the toolbar, since the dialog is answered while that call is running. The
// results are read from the database rows, from the running settings, from the visibility of the
// print menu's items and from the recorder's list of dialogs. Rights and settings are shared by
// the whole process, so TearDown puts them back.
class printsettings : public CommandsPrint {
 protected:
  void SetUp() override {
    CommandsPrint::SetUp();
    if (HasFatalFailure()) return;
    // The document list in the settings dialog is expected to offer an entry "A", which
    // answerSettings ticks by that text.
    ASSERT_TRUE(WriteFileBytes(programFile(QStringLiteral("Dokument/A.vxb")), "typcsz\twid210,00\thei297,00\t\r\n"));
  }
  void TearDown() override {
    // Runs even after a failed SetUp, so the rights and settings of one test do not reach the
    // next.
    ResetUserRights();
    CurrentMainSettings() = MainSettings();
    CommandsPrint::TearDown();
  }

  // Flattens each row to "Workstation|Section|Name=Value". With the value part of the text, a
  // changed setting shows up as one string gone and another added, and row order does not matter.
  std::set<QString> settingsRows() {
    std::set<QString> rows;
    for (const QVariantList &row :
         db().select(QStringLiteral("select Workstation, Section, Name, Value from Settings")).rows)
      rows.insert(row.value(0).toString() + QLatin1Char('|') + row.value(1).toString() + QLatin1Char('|') +
                  row.value(2).toString() + QLatin1Char('=') + row.value(3).toString());
    return rows;
  }

  // Answers the next print settings dialog: the correction, the document
  // copies ("A" or none) and the tray, then OK.
  void answerSettings(const QString &left, bool documentA) {
    // The answer runs later, when a command opens the dialog, so left and documentA are captured
    // by value; references would dangle once answerSettings has returned.
    ui_.answerDialog([this, left, documentA](QDialog *dialog) {
      auto *box = dynamic_cast<TdlgSettingsPrinter *>(dialog);
      EXPECT_TRUE(box);
      if (!box) return int(QDialog::Rejected);
      box->cbPrinter->setCurrentText(QStringLiteral("Kortskrivare"));
      // The second entry of the tray list; the test expects it to be stored as "Skrivarfack=2".
      box->cbPrinterBin->setCurrentIndex(1);
      box->rgOrient->setCurrentIndex(2);
      box->eLeft->setText(left);
      box->eTop->setText(QStringLiteral("1"));
      box->ckPrintDialog->setChecked(true);
      // Queued from inside the outer answer, just before the click on btPrintDoc that opens the
      // choice dialog, so it is ready when that nested dialog asks for it.
      ui_.answerDialog([documentA](QDialog *choice) {
        auto *list = choice->findChild<QListWidget *>();
        // Every entry is set explicitly, so ticks left from an earlier round are removed; with no
        // list found the loop is skipped.
        for (int i = 0; list && i < list->count(); ++i)
          list->item(i)->setCheckState(documentA && list->item(i)->text() == QStringLiteral("A") ? Qt::Checked
                                                                                                   : Qt::Unchecked);
        return int(QDialog::Accepted);
      });
      box->btPrintDoc->click();
      box->btOK->click();
      // Hands back the result that the click on btOK set, so a dialog that refused its input is
      // not reported as accepted.
      return box->result();
    });
  }

};

}  // namespace

TEST_F(printsettings, OkStoresTheSevenValuesCancelNone) {
  const std::set<QString> before = settingsRows();
  ui_.answerDialog(QDialog::Rejected);
  form_->Command(QStringLiteral("Utskrift1"))->trigger();
  EXPECT_EQ(settingsRows(), before);
  // One recorded call shows that the dialog really opened, so the unchanged rows come from Cancel
  // and not from a command that did nothing.
  EXPECT_EQ(ui_.calls().size(), 1u);

  // Typed with a point, the correction is expected as "2,5" in the table and as the number 2.5
  // from the running settings.
  answerSettings(QStringLiteral("2.5"), true);
  form_->Command(QStringLiteral("Utskrift1"))->trigger();
  const std::set<QString> after = settingsRows();
  std::set<QString> added;
  for (const QString &row : after)
    if (!before.count(row)) added.insert(row);
  // Every earlier row must still be there with its old value; together with the exact set of added
  // rows this leaves no room for a changed or deleted one.
  for (const QString &row : before) EXPECT_TRUE(after.count(row)) << row.toStdString();
  const QString station = GetComputerNameStr() + QStringLiteral("|Utskrift|");
  EXPECT_EQ(added, (std::set<QString>{station + QStringLiteral("Skrivare=Kortskrivare"),
                                      station + QStringLiteral("Orientering=2"),
                                      station + QStringLiteral("Vänsterkant=2,5"),
                                      station + QStringLiteral("Överkant=1"),
                                      station + QStringLiteral("DokumentKopia=A"),
                                      station + QStringLiteral("Skrivarfack=2"),
                                      station + QStringLiteral("Visa dialogruta=1")}));
  // The running settings and the print menu follow.
  EXPECT_EQ(CurrentMainSettings().Decimal(QStringLiteral("Utskrift"), QStringLiteral("Vänsterkant")), 2.5);
  EXPECT_EQ(CurrentMainSettings().Text(QStringLiteral("Utskrift"), QStringLiteral("DokumentKopia")),
            QStringLiteral("A"));
  EXPECT_TRUE(form_->Command(QStringLiteral("miPrintOnlyCard"))->isVisible());
  EXPECT_TRUE(form_->Command(QStringLiteral("miPrintOnlyDocs"))->isVisible());
  EXPECT_NE(form_->Command(QStringLiteral("btPreview"))->menu(), nullptr);

  // The print menu's "Inställningar..." runs the same command; no document
  // copies take the "endast" items and the preview's drop-down away.
  answerSettings(QStringLiteral("2,5"), false);
  form_->Command(QStringLiteral("Instllningar1"))->trigger();
  // Clearing the choice keeps the row with nothing after the equals sign; it is not deleted.
  EXPECT_TRUE(settingsRows().count(station + QStringLiteral("DokumentKopia=")));
  EXPECT_FALSE(form_->Command(QStringLiteral("miPrintOnlyCard"))->isVisible());
  EXPECT_FALSE(form_->Command(QStringLiteral("miPrintOnlyDocs"))->isVisible());
  EXPECT_EQ(form_->Command(QStringLiteral("btPreview"))->menu(), nullptr);
}

TEST_F(printsettings, RightClickOnPrintAndTheRight) {
  form_->show();
  // btPrint is an action, and a mouse click needs the widget that the toolbar made for it.
  QWidget *button = form_->ToolBar1->widgetForAction(form_->btPrint);
  ASSERT_TRUE(button);
  ui_.answerDialog([](QDialog *dialog) {
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Utskrift"));
    SaveTestShot(dialog);
    return int(QDialog::Rejected);
  });
  QTest::mouseClick(button, Qt::RightButton);
  // Stops the test if no dialog was recorded, because front() on an empty list is undefined.
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls().front().dialogClass, QStringLiteral("TdlgSettingsPrinter"));
  EXPECT_TRUE(target_->jobs().isEmpty()) << "a right click prints nothing";

  // A user whose type lacks "Utskrift" opens it by no road.
  UserRights().rows = QStringList{QStringLiteral("Utskrift\t1\t")};
  // The fixture starts with user type 0, under which the click above opened the dialog; only the
  // rights and the type differ from here on.
  CurrentUser().userType = 2;
  // Drops the call already recorded, so the final check covers just the three attempts below: the
  // right click, the direct handler call and the command.
  ui_.clear();
  QTest::mouseClick(button, Qt::RightButton);
  form_->Utskrift1Click();
  form_->Command(QStringLiteral("Utskrift1"))->trigger();
  EXPECT_TRUE(ui_.calls().empty());
}
