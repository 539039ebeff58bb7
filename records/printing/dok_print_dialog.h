// The dialog that chooses the document printer, its tray and, when asked,
// whether to print for the selected holder or the whole list.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TdlgDokPrint : public QDialog {
 public:
  explicit TdlgDokPrint(QWidget *parent = nullptr);

  QLabel *Label1;
  QComboBox *cbPrinter;
  QLabel *Label2;
  QComboBox *cbPrinterBin;
  QGroupBox *gbSelection;
  QRadioButton *rbSelected;  // "Markerad"
  QRadioButton *rbAll;       // "Alla i listan (n st)"
  QPushButton *btOK;
  QPushButton *btCancel;

  // Refills the trays for the chosen printer, keeping the chosen tray's
  // number when the new printer has it, else its first tray.
  void cbPrinterChange();
  // The chosen tray's number; 0 without trays or for the form source (15).
  int chosenTray() const;
};

// Shows the dialog on Printer (else the selected printer) and Tray. Count -1
// hides "Urval"; otherwise "Alla i listan" shows Count. OK: Printer and Tray
// take the choice and, with "Markerad" chosen, Count becomes 1; true.
bool ExecuteDokPrint(QString &printer, int &tray, int &count, const QString &caption = QString());
