// The card list's visible columns and the extra person fields in use, with
// their names.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class TdlgDisplayFields : public QDialog {
 public:
  explicit TdlgDisplayFields(QWidget *parent = nullptr);

  // Fills both lists from the register's column settings.
  void Setup();
  // Writes the lists back into the column settings and the card list's
  // fields.
  void Apply();

  void CheckListBox2Click(QListWidgetItem *item);
  void Edit1Exit();

  QLabel *laList;
  // The card list's columns, in two columns of check boxes, all in sight.
  QListWidget *CheckListBox1;
  QLabel *heading2;
  QLabel *laOther;
  QListWidget *CheckListBox2;
  QLineEdit *Edit1;
  QPushButton *btOK;
  QPushButton *btCancel;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // The dialog's size and its upper list's height as the form has them; the
  // list grows, and the dialog with it, until every column is in sight.
  static constexpr int kDialogWidth = 353;
  static constexpr int kDialogHeight = 375;
  static constexpr int kColumnListHeight = 190;
  void FitColumnList();
  void TakeEditText(int row);
  int shownGrowth_ = 0;
  int FExtraItem = -1;
  int FExtraItem2 = -1;
};

// The item's column travels with it (the text only shows).
constexpr int kColumnRole = Qt::UserRole + 1;

// True when the person confirmed with OK (the settings were written).
bool ShowDisplayFields();
