// Managing the layout files of one folder (new, edit, copy, delete), the
// dialog that asks for a new layout's name and kind, and the entry
// functions for document layouts. Every road ends in the designer entry
// points (layout_entry.h).
#pragma once

#include <QDialog>
#include <QIcon>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

// The icon of a layout kind (0 to 4); a null icon for any other.
QIcon LayoutKindIcon(int kind);

class TdlgNewLayout : public QDialog {
 public:
  explicit TdlgNewLayout(QWidget *parent = nullptr);

  // OK: accepts a name that can be a file's name, else says why and stays.
  void btOKClick();

  QLineEdit *edName;
  QComboBox *cbTypes;
  QPushButton *btOK;
  QPushButton *btCancel;
  QString FNewTypes;  // TAB-separated extensions, one per combo item
};

// Asks for the name and kind of a new layout (Types TAB-separated). The name
// typed, ".", and the chosen kind's extension; empty when cancelled.
QString ShowNewLayoutDialog(const QString &defaultName, const QString &types);

class TdlgManageLayoutsSimple : public QDialog {
 public:
  explicit TdlgManageLayoutsSimple(QWidget *parent = nullptr);

  // Lists the folder's files of the kinds in FTypes, kind by kind in their
  // order and by name within a kind (Swedish order, any case), and selects
  // the one named (without regard to case).
  void FillLayoutList(const QString &selectName);
  // The selected entry's file name with its extension; empty when none.
  QString SelectedFileName() const;

  void btNewClick();
  void btEditClick();
  void btCopyClick();
  void btDeleteClick();

  QToolButton *btNew;
  QToolButton *btEdit;
  QToolButton *btCopy;
  QToolButton *btDelete;
  QPushButton *btClose;
  QTreeWidget *lvList;

  bool FChanged = false;
  QString FsimDir;  // ends in a path delimiter
  QString FDF;      // the designer's data-field text
  QString FTypes;   // TAB-separated extensions

 private:
  // Asks for a new layout's name until it is cancelled or names no
  // existing file; empty when cancelled.
  QString AskNewName(const QString &proposal);
  void UpdateCommands();
  // The place of an extension in FTypes (any case); past the end for none.
  int TypeIndex(const QString &extension) const;
};

// The file name (with extension) of the layout last created by New or Copy
// in the management dialog; cleared when the dialog opens.
QString &LastCreatedLayout();

// Shows the management dialog on the folder (ending in a path delimiter),
// selecting selectName. Fields is a tagged record of field names and their
// captions; Types ";"-separated, empty for the five kinds. True when a
// layout was created, copied or deleted.
bool ManageLayouts(const QString &folder, const QString &selectName, const QString &fields,
                   const QString &types);

// Opens a document layout and saves it back to the same file.
bool EditDocumentLayout(const QString &layoutFile, const QString &fields, const QString &options);
// Opens the layout and saves it to the file the option "SaveFile" names, or
// back to the layout file without that option.
bool NewDocumentLayout(const QString &layoutFile, const QString &fields, const QString &options);
