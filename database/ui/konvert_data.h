// "Importera data från Morvik version 2.xx": the user points at the previous
// program generation's folder, sees what the installation holds, and on OK
// the register's cards, notes and pictures are replaced by the old ones.
#pragma once

#include <QDialog>

#include "database/card_data/old_import.h"

class DbConnection;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TdlgKonvertData : public QDialog {
 public:
  explicit TdlgKonvertData(QWidget *parent = nullptr);

  // "Bläddra...": the old program file through the file chooser; the path
  // field gets its folder with a trailing separator.
  void btBrowseClick();
  // Every change of the path field: OK is enabled when the folder holds the
  // old program and the installation could be read.
  void edPathChange();
  bool AnalyseOldInstallation();
  // The import into the register; the old settings are handed back.
  bool ConvertOldDatabase(DbConnection &target, const QString &reportFolder, ImportedSettings &settings);

  OldInstallation &Installation() { return installation_; }

  QLineEdit *edPath;
  QPushButton *btBrowse;
  QLabel *lbCards;
  QLabel *lbPersonNotes;
  QLabel *lbCardNotes;
  QLabel *lbProductionDate;
  QLabel *lbCounter;
  QLabel *lbStatus;
  QLabel *lbValidTo;
  QLabel *lbPhotoMethod;
  QLabel *lbSignatureMethod;
  QLabel *lbSplit;
  QLabel *lbRow1;
  QLabel *lbRow2;
  QLabel *lbLogo;
  QLabel *lbReports;
  QLabel *lbLayouts;
  QTabWidget *pcSettings;
  QLabel *lbPrinter;
  QLabel *lbLeft;
  QLabel *lbTop;
  QLabel *lbOrientation;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  void showPreview(const OldInstallationPreview *preview);
  OldInstallation installation_;
};

// Shows the dialog; on OK, after the question when the register holds cards,
// runs the import. True when it ran through; Settings then holds the old
// installation's settings for the running settings.
bool ShowKonvertData(DbConnection &target, const QString &reportFolder, ImportedSettings &settings);
