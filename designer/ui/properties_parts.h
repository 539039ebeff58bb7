// Pieces the layout, label-sheet and list properties dialogs share.
#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// An edit box with its object name.
QLineEdit *NamedEdit(QWidget *parent, const char *name);

// "OK" (default; its accept() through the UI guard) and "Avbryt" at the
// right of a row.
QHBoxLayout *DialogFoot(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel);

// The group "Marginaler" with "Överkant", "Vänsterkant", "Underkant" and
// "Högerkant".
QGroupBox *MarginsGroup(QWidget *parent, QLineEdit *&top, QLineEdit *&left, QLineEdit *&bottom, QLineEdit *&right);

// The table box of the sheet and list dialogs: the program folder's tables;
// the table, else the first name when there are fewer than 3, else the
// second.
void FillTableBox(QComboBox *box, const QString &table);

// The group "Arkstorlek" of the sheet and list dialogs: A4 upright, A4
// lying and "Annan" with its width and height in rows 0 to 4 of its grid,
// and the orientation box ("Skrivare", "Stående", "Liggande"), which each
// dialog places itself.
struct SheetSizeControls {
  QGroupBox *group = nullptr;
  QGridLayout *grid = nullptr;
  QRadioButton *a4Portrait = nullptr;
  QRadioButton *a4Landscape = nullptr;
  QRadioButton *other = nullptr;
  QLabel *widthLabel = nullptr;
  QLabel *heightLabel = nullptr;
  QLineEdit *width = nullptr;
  QLineEdit *height = nullptr;
  QComboBox *orient = nullptr;
};
SheetSizeControls SheetSizeGroup(QWidget *parent);
