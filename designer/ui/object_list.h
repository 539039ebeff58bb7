// The object list ("Objekt Lista"): every design object of the card surface
// in stacking order, filtered by kind; selecting, locking, moving a step
// back or forward and deleting objects from the list.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QVector>

#include "designer/core/object_description.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// What the list asks of the designer (its commands on the selection).
class ObjectListSurface {
 public:
  virtual ~ObjectListSurface() = default;
  virtual bool IsSelectedOrHandle(QWidget *object) const = 0;
  virtual void SelectObject(QWidget *object) = 0;
  virtual void DeselectObject(QWidget *object) = 0;
  // The property panel shows the selection again.
  virtual void SetObjInfo() = 0;
  virtual void SendSelectionBackOneStep() = 0;
  virtual void BringSelectionForwardOneStep() = 0;
  // Asks and deletes the selected objects; true when they were deleted.
  virtual bool DeleteObj() = 0;
  // The first selected object becomes the current one.
  virtual void ExtObjectValues() = 0;
  virtual double Zoom() const = 0;
};

// The kind of a design object on the card surface, 0 for any other control
// (selection handles, editors, shapes that are no design objects).
int DesignObjectKind(const QWidget *control);
// What the description of a design object is made of.
DesignObjectFacts DesignObjectFactsOf(const QWidget *control, double zoom);

class TdlgObjectList : public QDialog {
 public:
  explicit TdlgObjectList(ObjectListSurface &surface, QWidget *parent = nullptr);

  // Fills the list from the component's design objects.
  void PopObjectList(QWidget *component);
  // The object of an entry (null once it is gone).
  QWidget *ObjectOf(const QTreeWidgetItem *item) const;

  void btUpClick();
  void btDownClick();

  QComboBox *cbToolFilter;
  QPushButton *btUp;
  QPushButton *btDown;
  QTreeWidget *lvObjectList;
  QLabel *laInfo;

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void SyncSelectionFromList();
  void FitColumn();
  int LastVisibleEntry() const;
  void ShowEntry(int index);
  void MoveSelection(bool forward);
  QString CaptionOf(QWidget *object) const;

  ObjectListSurface &surface_;
  QPointer<QWidget> objCom_;
  QVector<QPointer<QWidget>> objects_;
  bool JustExit = false;
};

// Creates the list for the card surface, shows it through the UI hook and
// frees it.
void ShowObjectList(ObjectListSurface &surface, QWidget *cardSurface);
