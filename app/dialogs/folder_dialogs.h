// Choosing folders: the folder chooser, the chooser that fills an edit, and
// the three-folder dialog "Sökvägar".
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

// The path itself when it is an existing folder, else its nearest existing
// parent folder; empty when none exists.
QString NearestExistingFolder(const QString &path);

// The UI hook's folder chooser (existing folders only), started at the path
// (or its nearest existing parent). True when a folder was chosen: path then
// holds it with a trailing separator. A cancel leaves path.
bool SelectDirectoryEx(QString &path);
// SelectDirectoryEx on the edit's text; a chosen folder goes into the edit.
bool SelectDirIntoEdit(QLineEdit *edit);

class TdlgSearchPaths : public QDialog {
 public:
  explicit TdlgSearchPaths(QWidget *parent = nullptr);

  QLabel *laDok;
  QLineEdit *edDok;
  QPushButton *btDok;
  QLabel *laRap;
  QLineEdit *edRap;
  QPushButton *btRap;
  QLabel *laLay;
  QLineEdit *edLay;
  QPushButton *btLay;
  QPushButton *btOK;
  QPushButton *btCancel;
};

// True on OK, with the three edits copied back; "Avbryt" leaves them.
bool SearchPathsDialog(QString &documents, QString &reports, QString &layouts);
