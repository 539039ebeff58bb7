// The dialog that edits the workstation's card printer settings: printer,
// tray, print position corrections, orientation, the print dialog flag and
// the documents printed after each card.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The names of Documents (TAB-separated) that are among the templates of
// All, in Documents' order: names whose template is gone are dropped.
QString KeptDocumentList(const QString &all, const QString &documents);
// A document list as shown: every TAB replaced by ", ".
QString DocumentListText(const QString &documents);

class TdlgSettingsPrinter : public QDialog {
 public:
  explicit TdlgSettingsPrinter(QWidget *parent = nullptr);

  QLabel *Label1;
  QComboBox *cbPrinter;
  QLabel *Label2;
  QComboBox *cbPrinterBin;
  QGroupBox *gbCorrection;
  QLineEdit *eLeft;
  QLineEdit *eTop;
  QGroupBox *gbOrient;
  QComboBox *rgOrient;
  QCheckBox *ckPrintDialog;
  QLabel *Label5;
  QLineEdit *edPrintDoc;
  QPushButton *btPrintDoc;
  QPushButton *btOK;
  QPushButton *btCancel;

  // The template names that may be chosen and those chosen, in print
  // order; both TAB-separated.
  QString FDocs;
  QString FSelDocs;

  // Reads the chosen printer's trays under a status window; the tray chosen
  // before stays when the new printer has its number, else the first.
  void cbPrinterChange();
  // The document choice; the field shows the new list.
  void btPrintDocClick();
  // The chosen printer: empty for "(Standardskrivare)".
  QString chosenPrinter() const;
  // The chosen tray's number: 0 without trays, 15 kept as 0.
  int chosenTray() const;
  void showDocuments();
};

// Shows the dialog over CardPrinterSettings(). OK: the settings take every
// value the dialog shows, all together; true. A correction that is no
// number keeps the dialog open with the reader's message.
bool ShowPrinterSettings();
