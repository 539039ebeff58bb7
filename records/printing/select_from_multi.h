// A small dialog for choosing several names of a list in an order of the
// user's own: a list with check boxes, "Upp" and "Ner" beside it.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

struct MultiChoiceItem {
  QString name;
  bool checked = false;
};

// The list's items: the names of Selected that are among All (ignoring
// case), checked, in Selected's order; then the other names of All in their
// order, unchecked. Both lists are TAB-separated.
QList<MultiChoiceItem> SelectFromMultiItems(const QString &all, const QString &selected);

class TdlgSelectFromMultiCKLB : public QDialog {
 public:
  explicit TdlgSelectFromMultiCKLB(QWidget *parent = nullptr);

  QLabel *Label1;
  QListWidget *CheckListBox1;
  QPushButton *btUp;
  QPushButton *btDown;
  QPushButton *btOK;
  QPushButton *btCancel;

  // Swap the selected item (text and check mark) with the one above or
  // below; the moved item stays selected.
  void btUpClick();
  void btDownClick();
  // "Upp" is enabled unless the first item is selected, "Ner" unless the
  // last; neither without a selection.
  void CheckListBox1Click();
  void setItems(const QList<MultiChoiceItem> &items);
  // The checked names in list order, TAB-separated.
  QString checkedNames() const;

 private:
  void moveSelected(int step);
};

// Shows the dialog with Caption and LabelText over All, Selected first. OK:
// Selected becomes the checked names in list order; true.
bool ExecuteSelectFromMulti(const QString &labelText, const QString &caption, const QString &all,
                            QString &selected);
