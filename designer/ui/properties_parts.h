// Pieces the layout, label-sheet and list properties dialogs share.
#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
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
