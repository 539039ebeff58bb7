/*
 * Lets the user choose a printer, one of its trays and, if the caller passes a count, the range of
 * cards. ExecuteDokPrint builds the dialog, preselects the caller's printer and tray, shows it
 * modally and writes the answer back through its reference arguments only on OK. The tray list
 * depends on the printer, so it is refilled at every change of printer.
 */
#include "records/printing/dok_print_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "common/ui/dialog_parts.h"
#include "common/messages/ui_hook.h"
#include "common/text/format_text.h"
#include "layout_engine/jobs/printers.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/printer_trays.h"

namespace {

// The group, the buttons and the dialog height all derive from these two, and ExecuteDokPrint
// takes the height off again when it hides the group.
constexpr int kSelectionTop = 110;
constexpr int kSelectionHeight = 70;

}  // namespace

TdlgDokPrint::TdlgDokPrint(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Skriv ut dokument"));
  SetFixedDialogFrame(this);
  Label1 = new QLabel(QStringLiteral("Skrivare"), this);
  Label1->setGeometry(12, 10, 200, 16);
  cbPrinter = new QComboBox(this);
  cbPrinter->setGeometry(12, 28, 300, 24);
  Label2 = new QLabel(QStringLiteral("Fack"), this);
  Label2->setGeometry(12, 58, 200, 16);
  cbPrinterBin = new QComboBox(this);
  cbPrinterBin->setGeometry(12, 76, 300, 24);
  gbSelection = new QGroupBox(QStringLiteral("Urval"), this);
  gbSelection->setGeometry(12, kSelectionTop, 300, kSelectionHeight);
  rbSelected = new QRadioButton(QStringLiteral("Markerad"), gbSelection);
  rbSelected->setGeometry(12, 20, 270, 20);
  rbSelected->setChecked(true);
  rbAll = new QRadioButton(QStringLiteral("Alla i listan"), gbSelection);
  rbAll->setGeometry(12, 42, 270, 20);
  AddOkCancelButtons(this, 156, kSelectionTop + kSelectionHeight + 10, btOK, btCancel);
  setFixedSize(324, kSelectionTop + kSelectionHeight + 45);
  connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] { cbPrinterChange(); });
}

void TdlgDokPrint::cbPrinterChange() { FillTrayList(cbPrinterBin, GetPrinterBins(cbPrinter->currentText())); }

int TdlgDokPrint::chosenTray() const {
  if (cbPrinterBin->currentIndex() < 0) return 0;
  return KeptTrayNumber(cbPrinterBin->currentData().toInt());
}

bool ExecuteDokPrint(QString &printer, int &tray, int &count, const QString &caption) {
  TdlgDokPrint dialog;
  if (!caption.isEmpty()) dialog.setWindowTitle(caption);
  QStringList printers;
  FillPrinterList(printers);
  {
    // Adding items to an empty combo box selects the first one and signals it; blocked, the trays
    // are not filled for a printer that is about to be replaced.
    const QSignalBlocker quiet(dialog.cbPrinter);
    dialog.cbPrinter->addItems(printers);
    int index = -1;
    // The caller's printer is tried first, then the selected one; once index is set, the inner
    // loop no longer runs. With neither in the list the first printer is taken, or -1 if there are
    // none.
    for (const QString &name : {printer, GetPrinterName()}) {
      for (int i = 0; index < 0 && !name.isEmpty() && i < printers.size(); ++i)
        if (printers.at(i).compare(name, Qt::CaseInsensitive) == 0) index = i;
    }
    dialog.cbPrinter->setCurrentIndex(index >= 0 ? index : printers.isEmpty() ? -1 : 0);
  }
  // The signal was blocked above, so the trays are filled here, before the wanted tray can be
  // looked up among them.
  dialog.cbPrinterChange();
  if (tray > 0) {
    const int index = dialog.cbPrinterBin->findData(tray);
    if (index >= 0) dialog.cbPrinterBin->setCurrentIndex(index);
  }
  if (count == -1) {
    dialog.gbSelection->hide();
    // The 8 closes the gap around the group as well: the height goes from 225 to 147 and the
    // buttons from 190 to 112, just below the tray box that ends at 100.
    dialog.setFixedSize(dialog.width(), dialog.height() - kSelectionHeight - 8);
    dialog.btOK->move(dialog.btOK->x(), dialog.btOK->y() - kSelectionHeight - 8);
    dialog.btCancel->move(dialog.btCancel->x(), dialog.btCancel->y() - kSelectionHeight - 8);
  } else {
    dialog.rbAll->setText(QStringLiteral("Alla i listan (") + FormatText(QStringLiteral("%.0n"), {count}) +
                          QStringLiteral(" st)"));
  }
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;
  printer = dialog.cbPrinter->currentText();
  tray = dialog.chosenTray();
  // "Alla i listan" leaves the count as it came: of 250 cards, "Markerad" returns 1 and "Alla i
  // listan" 250.
  if (count != -1 && dialog.rbSelected->isChecked()) count = 1;
  return true;
}
