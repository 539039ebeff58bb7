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
  QListWidget *CheckListBox1;
  QLabel *laOther;
  QListWidget *CheckListBox2;
  QLineEdit *Edit1;
  QPushButton *btOK;
  QPushButton *btCancel;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void TakeEditText(int row);
  int FExtraItem = -1;
  int FExtraItem2 = -1;
};

// The item's column travels with it (the text only shows).
constexpr int kColumnRole = Qt::UserRole + 1;

// True when the person confirmed with OK (the settings were written).
bool ShowDisplayFields();
