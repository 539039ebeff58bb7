// The document manager command: "&Dokument...", the toolbar's "Dokument"
// and "Dokumenthanterare" open it; the workstation's "Dokument" values are
// stored only when they changed, and the document menu follows the folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "app/main_settings.h"
#include "app/main_window.h"
#include "app/users/rights.h"
#include "designer/ui/edit_layout.h"
#include "designer/ui/layout_entry.h"
#include "designer/ui/layout_manager.h"
#include "records/printing/document_manager.h"
#include "records/printing/dok_print_dialog.h"
#include "tests/app/print_commands_fixture.h"

namespace {

class documentcmd : public CommandsPrint {
 protected:
  // A fatal assertion in the base SetUp only returns from that function, so the failure is checked
  // here before the designer is installed on a half-built fixture.
  void SetUp() override {
    CommandsPrint::SetUp();
    if (HasFatalFailure()) return;
    InstallLayoutDesigner();
    SetDocumentDesigner({NewDocumentLayout, EditDocumentLayout});
  }
  // The designer hooks, rights and settings are reached through free functions and outlive a test,
  // so they are reset here, before the base fixture is taken down.
  void TearDown() override {
    SetDocumentDesigner({});
    SetLayoutEditor(nullptr);
    ResetUserRights();
    CurrentMainSettings() = MainSettings();
    CommandsPrint::TearDown();
  }

  // Gives each stored "Dokument" value as "Section|Name=Value", for example
  // "Dokument|Skrivarfack=2". The workstation is selected but left out of the text, and the set
  // makes row order irrelevant.
  std::set<QString> documentRows() {
    std::set<QString> rows;
    for (const QVariantList &row :
         db().select(QStringLiteral("select Workstation, Section, Name, Value from Settings where Section = ?"),
                     {QStringLiteral("Dokument")})
             .rows)
      rows.insert(row.value(1).toString() + QLatin1Char('|') + row.value(2).toString() + QLatin1Char('=') +
                  row.value(3).toString());
    return rows;
  }

  // Reads the actions anew on each call, so a test sees the menu as it stands after the command.
  QStringList documentMenu() {
    QStringList captions;
    for (QAction *item : form_->findChild<QMenu *>(QStringLiteral("pmPrintDoc"))->actions())
      captions << item->text();
    return captions;
  }
};

}  // namespace

TEST_F(documentcmd, ChangesAreStoredForTheWorkstation) {
  DocumentUnit().last = QStringLiteral("Följebrev");
  // The manager's answer registers further answers while it runs: each must be in place before the
  // trigger or click that opens its dialog. The new template needs two, first the name input and
  // then the designer.
  ui_.answerDialog([this](QDialog *dialog) {
    auto *manager = dynamic_cast<TdlgDok *>(dialog);
    EXPECT_TRUE(manager);
    // EXPECT_TRUE does not stop the lambda, so a wrong dialog type is rejected here before the
    // pointer is used.
    if (!manager) return int(QDialog::Rejected);
    // A new template, made in the designer.
    ui_.answerDialog([](QDialog *input) {
      input->findChild<QLineEdit *>(QStringLiteral("edit"))->setText(QStringLiteral("Intyg"));
      return int(QDialog::Accepted);
    });
    ui_.answerDialog([](QDialog *designer) {
      designer->findChild<QPushButton *>(QStringLiteral("btOK"))->click();
      return designer->result();
    });
    manager->btNew->trigger();
    // Another document printer and tray.
    ui_.answerDialog([](QDialog *d) {
      auto *box = static_cast<TdlgDokPrint *>(d);
      box->cbPrinter->setCurrentText(QStringLiteral("Kortskrivare"));
      box->cbPrinterBin->setCurrentIndex(1);
      return int(QDialog::Accepted);
    });
    manager->btDocPrinter->click();
    SaveTestShot(dialog);
    return int(QDialog::Accepted);
  });
  form_->Command(QStringLiteral("miPrintDoc"))->trigger();

  // Comparing the whole set also proves that no other "Dokument" value was written. "Senaste" has
  // moved from "Följebrev" to the new "Intyg", and the tray chosen at index 1 is stored as 2.
  EXPECT_EQ(documentRows(), (std::set<QString>{QStringLiteral("Dokument|Senaste=Intyg"),
                                               QStringLiteral("Dokument|Skrivare=Kortskrivare"),
                                               QStringLiteral("Dokument|Skrivarfack=2")}));
  // The settings held in memory must follow the stored rows, so later readers get the new printer.
  EXPECT_EQ(CurrentMainSettings().Text(QStringLiteral("Dokument"), QStringLiteral("Skrivare")),
            QStringLiteral("Kortskrivare"));
  EXPECT_TRUE(documentMenu().contains(QStringLiteral("Intyg")));
  EXPECT_EQ(documentMenu().last(), QStringLiteral("Dokumenthanterare"));
}

TEST_F(documentcmd, ClosingWithoutChangesStoresNothingButTheMenuFollows) {
  DocumentUnit().printer = QStringLiteral("Dokumentskrivare");
  DocumentUnit().tray = 1;
  DocumentUnit().last = QStringLiteral("Följebrev");
  // Taken after the unit's values are set and before the command runs, so any row written by
  // opening or closing the manager shows as a difference.
  const std::set<QString> before = documentRows();
  // The template goes straight into the folder and the dialog is rejected, so "Kallelse" can reach
  // the menu only by the folder being read.
  ASSERT_TRUE(WriteNewDocumentTemplate(programFile(QStringLiteral("Dokument/Kallelse.vxb"))));
  ui_.answerDialog(QDialog::Rejected);
  form_->Command(QStringLiteral("miPrintDoc"))->trigger();
  // Fatal, because front() on an empty list of calls would be undefined.
  ASSERT_EQ(ui_.calls().size(), 1u);
  EXPECT_EQ(ui_.calls().front().dialogClass, QStringLiteral("TdlgDok"));
  EXPECT_EQ(documentRows(), before);
  EXPECT_TRUE(documentMenu().contains(QStringLiteral("Kallelse")));
}

TEST_F(documentcmd, ToolbarButtonAndMenuItemOpenTheManagerUnderItsRight) {
  QAction *button = form_->Command(QStringLiteral("btPrintDoc"));
  ASSERT_TRUE(button);
  EXPECT_EQ(button->text(), QStringLiteral("Dokument"));
  EXPECT_EQ(form_->Command(QStringLiteral("miPrintDoc"))->text(), QStringLiteral("&Dokument..."));
  QAction *handler = form_->Command(QStringLiteral("miPrintDocHandler"));
  ASSERT_TRUE(handler);
  for (QAction *road : {button, handler}) {
    // Clearing for each road makes the count of one below apply to that road alone.
    ui_.clear();
    ui_.answerDialog(QDialog::Rejected);
    road->trigger();
    ASSERT_EQ(ui_.calls().size(), 1u) << road->objectName().toStdString();
    EXPECT_EQ(ui_.calls().front().dialogClass, QStringLiteral("TdlgDok"));
    EXPECT_EQ(ui_.calls().front().caption, QStringLiteral("Dokument"));
  }

  // A user whose type lacks "Dokument" opens it by no road.
  UserRights().rows = QStringList{QStringLiteral("Dokument\t1\t")};
  // The right's row carries 1 while the user gets type 2, so the type does not match.
  CurrentUser().userType = 2;
  ui_.clear();
  // Calling the handler directly goes past the action's enabled state, so the right must be
  // checked in the handler itself. No answer is registered, and the empty call list shows that no
  // dialog opened.
  form_->miPrintDocClick();
  button->trigger();
  EXPECT_TRUE(ui_.calls().empty());
}
