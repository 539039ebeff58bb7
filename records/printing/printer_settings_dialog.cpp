/*
 * Edits the card printer settings in a modal form and stores them only on OK. ShowPrinterSettings
 * copies the stored record into the controls, runs the dialog, then reads the controls into a new
 * record that replaces the old one in a single call. The tray list depends on the printer, so the
 * printer must be chosen and its trays read before the stored tray can be looked up. The document
 * lists are two TAB-separated strings kept beside the controls; the field shows a readable copy of
 * the chosen one.
 */
#include "records/printing/printer_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>

#include "common/messages/ui_guard.h"
#include "common/messages/ui_hook.h"
#include "common/text/general_float.h"
#include "common/text/text_helpers.h"
#include "common/ui/control_helpers.h"
#include "common/ui/dialog_parts.h"
#include "common/ui/status_windows.h"
#include "layout_engine/jobs/printers.h"
#include "records/printing/card_printer_settings.h"
#include "records/printing/documents.h"
#include "records/printing/printer_trays.h"
#include "records/printing/select_from_multi.h"

namespace {

// Entry 0 of the printer list; chosenPrinter turns it into an empty name, so this text is not
// stored.
const QString kDefaultPrinter = QStringLiteral("(Standardskrivare)");

// The orientation pictures, 32 by 32: a printer, an upright page, a page on
// its side.
QPixmap OrientationPicture(int index) {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QColor(0x40, 0x40, 0x40));
  if (index == 0) {
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    painter.drawRect(9, 3, 14, 10);  // paper going in
    painter.setBrush(QColor(0xA0, 0xA0, 0xA0));
    painter.drawRect(3, 12, 26, 12);  // the body
    painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
    painter.drawRect(8, 22, 16, 7);  // paper coming out
    painter.setBrush(QColor(0x00, 0xA0, 0x00));
    painter.drawRect(24, 15, 2, 2);
    return picture;
  }
  const QRect page = index == 1 ? QRect(7, 2, 18, 27) : QRect(2, 7, 27, 18);
  painter.setBrush(QColor(0xFF, 0xFF, 0xFF));
  painter.drawRect(page);
  painter.setPen(QColor(0x00, 0x00, 0xC0));
  // QRect::bottom() is top + height - 1: the upright page (top 2, height 27) ends at 28 and gets
  // seven lines, y = 6 to 24; the page on its side ends at 24 and gets four, y = 11 to 20.
  for (int y = page.top() + 4; y < page.bottom() - 2; y += 3)
    painter.drawLine(page.left() + 3, y, page.right() - 3, y);
  return picture;
}

}  // namespace

// SelectFromMultiItems checks exactly the names found in both lists and puts them in the order of
// documents. With templates A and B and documents C, B, A the result is B, A.
QString KeptDocumentList(const QString &all, const QString &documents) {
  QStringList kept;
  for (const MultiChoiceItem &item : SelectFromMultiItems(all, documents))
    if (item.checked) kept.append(item.name);
  return kept.join(QLatin1Char('\t'));
}

QString DocumentListText(const QString &documents) {
  return QString(documents).replace(QLatin1Char('\t'), QStringLiteral(", "));
}

TdlgSettingsPrinter::TdlgSettingsPrinter(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Utskrift"));
  SetFixedDialogFrame(this);
  Label1 = new QLabel(QStringLiteral("Skrivare"), this);
  Label1->setGeometry(8, 8, 200, 16);
  cbPrinter = new QComboBox(this);
  cbPrinter->setGeometry(8, 24, 318, 24);
  cbPrinter->setMaxVisibleItems(24);
  Label2 = new QLabel(QStringLiteral("Fack"), this);
  Label2->setGeometry(8, 54, 200, 16);
  cbPrinterBin = new QComboBox(this);
  cbPrinterBin->setGeometry(8, 70, 318, 24);
  cbPrinterBin->setMaxVisibleItems(24);

  gbCorrection = new QGroupBox(QStringLiteral("Korrigering (millimeter)"), this);
  gbCorrection->setGeometry(8, 102, 155, 84);
  auto *leftLabel = new QLabel(QStringLiteral("Vänsterkant"), gbCorrection);
  leftLabel->setGeometry(10, 24, 75, 20);
  eLeft = new QLineEdit(QStringLiteral("0"), gbCorrection);
  eLeft->setGeometry(88, 22, 56, 22);
  auto *topLabel = new QLabel(QStringLiteral("Överkant"), gbCorrection);
  topLabel->setGeometry(10, 52, 75, 20);
  eTop = new QLineEdit(QStringLiteral("0"), gbCorrection);
  eTop->setGeometry(88, 50, 56, 22);

  gbOrient = new QGroupBox(QStringLiteral("Orientering"), this);
  gbOrient->setGeometry(171, 102, 155, 84);
  rgOrient = new QComboBox(gbOrient);
  rgOrient->setGeometry(10, 26, 135, 40);
  rgOrient->setIconSize(QSize(32, 32));
  const char *const orientations[] = {"Skrivare", "Stående", "Liggande"};
  // The index of the entry is what is stored as the orientation, so the order must stay.
  for (int i = 0; i < 3; ++i) rgOrient->addItem(QIcon(OrientationPicture(i)), QString::fromUtf8(orientations[i]));
  rgOrient->setCurrentIndex(0);

  ckPrintDialog = new QCheckBox(QStringLiteral("Visa dialogruta"), this);
  ckPrintDialog->setGeometry(8, 194, 200, 20);
  Label5 = new QLabel(QStringLiteral("Dokument-kopia"), this);
  Label5->setGeometry(8, 220, 200, 16);
  edPrintDoc = new QLineEdit(this);
  edPrintDoc->setGeometry(8, 236, 288, 22);
  edPrintDoc->setReadOnly(true);
  edPrintDoc->setEnabled(false);
  btPrintDoc = new QPushButton(QStringLiteral("..."), this);
  btPrintDoc->setGeometry(300, 236, 26, 22);

  // Both corrections must read before anything is taken.
  AddOkCancelButtons(this, 170, 272, btOK, btCancel, [this] {
    // An exception from either call leaves accept() unreached, so the dialog stays open and the
    // text can be corrected.
    StrToFloatAnySep(eLeft->text());
    StrToFloatAnySep(eTop->text());
    accept();
  });
  setFixedSize(334, 306);
  connect(cbPrinter, &QComboBox::currentIndexChanged, this, [this] { GuardUi([this] { cbPrinterChange(); }); });
  connect(btPrintDoc, &QPushButton::clicked, this, [this] { GuardUi([this] { btPrintDocClick(); }); });
}

QString TdlgSettingsPrinter::chosenPrinter() const {
  return cbPrinter->currentIndex() <= 0 ? QString() : cbPrinter->currentText();
}

int TdlgSettingsPrinter::chosenTray() const {
  if (cbPrinterBin->currentIndex() < 0) return 0;
  return KeptTrayNumber(cbPrinterBin->currentData().toInt());
}

void TdlgSettingsPrinter::cbPrinterChange() {
  ShowDispStatus(QStringLiteral("Hämtar valbara fack..."), false);
  QString bins;
  try {
    bins = GetPrinterBins(chosenPrinter());
  } catch (...) {
    // The status window must close on failure too; the exception then goes on to GuardUi, or out
    // of ShowPrinterSettings when that made the call.
    CloseDispStatus();
    throw;
  }
  CloseDispStatus();
  FillTrayList(cbPrinterBin, bins);
}

void TdlgSettingsPrinter::showDocuments() {
  edPrintDoc->setText(DocumentListText(FSelDocs));
  edPrintDoc->setToolTip(edPrintDoc->text());
}

void TdlgSettingsPrinter::btPrintDocClick() {
  if (ExecuteSelectFromMulti(QStringLiteral("Dokument-kopior"), QStringLiteral("Ange dokument"), FDocs, FSelDocs))
    showDocuments();
}

bool ShowPrinterSettings() {
  const CardPrinterSettingsRecord &current = CardPrinterSettings();
  TdlgSettingsPrinter dialog;
  {
    // Filling the list would otherwise set off cbPrinterChange, and with it a tray query, for
    // passing selections; it is called once below for the final one.
    const QSignalBlocker quiet(dialog.cbPrinter);
    QStringList printers;
    FillPrinterList(printers);
    dialog.cbPrinter->addItems(printers);
    dialog.cbPrinter->insertItem(0, kDefaultPrinter);
    // Qt selects the first item added to an empty combo box and keeps it selected when another is
    // inserted above it, so entry 0 must be chosen explicitly when no printer is stored or the
    // stored one is not listed.
    if (current.printer.isEmpty() || !SelectComboItem(dialog.cbPrinter, current.printer, 0))
      dialog.cbPrinter->setCurrentIndex(0);
  }
  dialog.cbPrinterChange();
  // Tray 15 is kept as 0, so 0 points to no certain entry and the first one stays chosen, as it
  // does when the printer lacks the stored number.
  if (current.tray > 0) {
    const int index = dialog.cbPrinterBin->findData(current.tray);
    if (index >= 0) dialog.cbPrinterBin->setCurrentIndex(index);
  }
  dialog.eLeft->setText(GeneralFloatText(current.left));
  dialog.eTop->setText(GeneralFloatText(current.top));
  // A stored orientation outside 0 to 2 leaves entry 0 from the constructor.
  if (current.orientation >= 0 && current.orientation < dialog.rgOrient->count())
    dialog.rgOrient->setCurrentIndex(current.orientation);
  dialog.FDocs = GetDocumentTemplateList();
  // Names without a template are dropped already here, so OK stores the list without them even
  // when the documents were not touched.
  dialog.FSelDocs = KeptDocumentList(dialog.FDocs, current.documents);
  dialog.showDocuments();
  dialog.ckPrintDialog->setChecked(current.showPrintDialog);
  if (HookModalDialog(&dialog) != QDialog::Accepted) return false;

  CardPrinterSettingsRecord chosen;
  chosen.printer = dialog.chosenPrinter();
  chosen.left = StrToFloatAnySep(dialog.eLeft->text());
  chosen.top = StrToFloatAnySep(dialog.eTop->text());
  chosen.orientation = dialog.rgOrient->currentIndex();
  chosen.tray = dialog.chosenTray();
  chosen.documents = dialog.FSelDocs;
  chosen.showPrintDialog = dialog.ckPrintDialog->isChecked();
  SetCardPrinterSettings(chosen);
  return true;
}
