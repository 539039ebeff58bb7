// The check-list chooser: ticks items of a TAB list of "key=text" or plain
// texts and hands back the keys of the ticked ones.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;
class QWidget;

// The key of an item: the part before its first "=", or the whole item.
QString CheckItemKey(const QString &item);
// The text shown: the part after its first "=", or the whole item.
QString CheckItemText(const QString &item);
// The "all" box of the ticks: grey for a mixed or an empty list.
Qt::CheckState AllState(const QList<bool> &ticks);

// A tri-state box whose own click never makes it grey: unticked and grey go
// to ticked, ticked to unticked.
class AllCheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override;
};

class TdlgCheckItems : public QDialog {
 public:
  explicit TdlgCheckItems(QWidget *parent = nullptr);

  // Fills the form from the arguments of CheckItemsDialog.
  void Setup(const QString &selection, const QString &items, const QString &label,
             const QString &info, const QString &caption);
  // The keys of the ticked items, in list order, joined by TAB.
  QString TickedKeys() const;
  QList<bool> Ticks() const;

  QWidget *paInfo;
  QLabel *laInfo;
  AllCheckBox *cklbAll;
  QLabel *laLabel;
  QListWidget *cklbCheck;
  QPushButton *btOK;
  QPushButton *btCancel;

 private:
  void cklbAllClick();
  void cklbCheckClickCheck();
  void LayOut(int width);

  QStringList keys_;
  bool settingTicks_ = false;
};

// True on OK, with selection replaced by the keys of the ticked items;
// "Avbryt" leaves selection. Label, info and caption may be empty.
bool CheckItemsDialog(QString &selection, const QString &items, const QString &label,
                      const QString &info, const QString &caption);
