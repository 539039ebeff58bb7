// The data-field popup of a tokenised rich-text edit: the edit operations,
// inserting, changing and deleting the token at the caret, and (where the
// owner asks for it) the submenu "Datafält" of the data fields.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>

class QAction;
class QTextEdit;

class TInsertFieldMenu : public QMenu {
 public:
  explicit TInsertFieldMenu(QWidget *parent = nullptr, bool withDataFieldMenu = true);

  // The edit the items work on and the field list the token dialog offers.
  void SetTarget(QTextEdit *edit) { target_ = edit; }
  QTextEdit *Target() const { return target_; }
  void SetFieldList(const QString &fieldList) { fieldList_ = fieldList; }

  // Enables the items for the target's caret, selection and the clipboard.
  void pmInsertFieldPopup();
  // Adds one item per name of the TAB-separated list to "Datafält", only
  // while it holds fewer than two items.
  void FillDataFieldMenu(const QString &fieldList);

  QAction *miUndo;
  QAction *miCut;
  QAction *miCopy;
  QAction *miPaste;
  QAction *miDelete;
  QAction *miSelectAll;
  QAction *miInsertField;
  QAction *miEditField;
  QAction *miDeleteField;
  QMenu *miDataFields;  // null without the submenu

 private:
  void AddFieldItem(const QString &caption, const QString &hint);
  QPointer<QTextEdit> target_;
  QString fieldList_;
};

// The edit shows the menu as its context menu, working on itself.
void AttachInsertFieldMenu(QTextEdit *edit, TInsertFieldMenu *menu);
