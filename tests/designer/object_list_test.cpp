// The object list dialog on a card surface of real layout controls: entries
// in stacking order, the filter, locking, selection, deletion and the
// scroll position across a change of order.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "common/messages/message_boxes.h"
#include "designer/ui/object_list.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/view/rotate_label.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The designer window's part the list works on: a selection and the
// stacking order of the card panel's children.
class Surface : public ObjectListSurface {
 public:
  QWidget panel;
  QVector<QWidget *> selection;
  QWidget *current = nullptr;
  int infos = 0;

  bool IsSelectedOrHandle(QWidget *object) const override { return selection.contains(object); }
  void SelectObject(QWidget *object) override {
    if (!selection.contains(object)) selection.append(object);
  }
  void DeselectObject(QWidget *object) override { selection.removeAll(object); }
  void SetObjInfo() override { ++infos; }
  void SendSelectionBackOneStep() override {
    for (QWidget *object : Ordered()) {
      const QObjectList &children = panel.children();
      const int at = children.indexOf(object);
      if (at > 0) object->stackUnder(static_cast<QWidget *>(children.at(at - 1)));
    }
  }
  void BringSelectionForwardOneStep() override {
    const QVector<QWidget *> ordered = Ordered();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
      const QObjectList &children = panel.children();
      const int at = children.indexOf(*it);
      if (at >= 0 && at + 1 < children.size()) static_cast<QWidget *>(children.at(at + 1))->stackUnder(*it);
    }
  }
  bool DeleteObj() override {
    if (MsgBox(QStringLiteral("Ta bort markerade objekt?"), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    for (QWidget *object : selection) delete object;
    selection.clear();
    return true;
  }
  void ExtObjectValues() override { current = selection.isEmpty() ? nullptr : selection.first(); }
  double Zoom() const override { return 1.0; }

  TzrRotateLabel *AddText(const QString &caption) {
    auto *label = new TzrRotateLabel(&panel);
    label->Tag = 107;
    label->Hint = QStringLiteral("typctx\t");
    label->setCaption(caption);
    label->setFontHeight(-16);
    return label;
  }
  ImageControl *AddImage(int kind, const QString &hint) {
    auto *image = new ImageControl(&panel);
    image->picture().Tag = kind;
    image->picture().Hint = hint;
    return image;
  }

 private:
  QVector<QWidget *> Ordered() const {
    QVector<QWidget *> ordered;
    for (QObject *child : panel.children())
      if (selection.contains(static_cast<QWidget *>(child))) ordered.append(static_cast<QWidget *>(child));
    return ordered;
  }
};

QStringList Captions(const TdlgObjectList &dialog) {
  QStringList captions;
  for (int i = 0; i < dialog.lvObjectList->topLevelItemCount(); ++i)
    captions << dialog.lvObjectList->topLevelItem(i)->text(0);
  return captions;
}

}  // namespace

TEST(objectlist, EntriesInStackingOrderAndTheFilter) {
  Surface surface;
  surface.AddText(QStringLiteral("Namn"));
  surface.AddImage(105, QStringLiteral("typpho\tknd34\t"));
  surface.AddImage(113, QStringLiteral("typbam\tbtpCode39\ttdt12345\t"));
  new QWidget(&surface.panel);  // not a design object (a selection handle, say)

  TdlgObjectList dialog(surface);
  dialog.PopObjectList(&surface.panel);
  const QStringList captions = Captions(dialog);
  ASSERT_EQ(captions.size(), 3);
  EXPECT_TRUE(captions.at(0).startsWith(QStringLiteral("[ Fast text ] ")));
  EXPECT_TRUE(captions.at(0).endsWith(QStringLiteral(" 12 (Namn)")));
  EXPECT_EQ(captions.at(1), QStringLiteral("[ Foto ]  ()"));
  EXPECT_EQ(captions.at(2), QStringLiteral("[ Streckkod ] Type Code39  Value 12345   (12345)"));
  EXPECT_FALSE(dialog.btUp->isEnabled());

  dialog.cbToolFilter->setCurrentIndex(dialog.cbToolFilter->findText(QStringLiteral("Streckkod")));
  EXPECT_EQ(Captions(dialog), QStringList({captions.at(2)}));
  dialog.cbToolFilter->setCurrentIndex(0);
  EXPECT_EQ(Captions(dialog).size(), 3);

  // A fixed picture of 200 x 100 pixels in an object of that size at 100 %.
  Surface pictures;
  ImageControl *logo = pictures.AddImage(104, QStringLiteral("typfim\trat1\tflnlogo.jpg\t"));
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  logo->picture().setImage(image);
  logo->setGeometry(0, 0, 200, 100);
  TdlgObjectList list(pictures);
  list.PopObjectList(&pictures.panel);
  EXPECT_EQ(Captions(list), QStringList({QStringLiteral("[ Fast bild ] logo.jpg (200x100) (102 dpi) Propotionel ")}));

  dialog.show();
  dialog.cbToolFilter->showPopup();
  QTest::qWait(50);
  SaveTestShot(&dialog);
  dialog.cbToolFilter->hidePopup();
}

TEST(objectlist, LocksSelectionAndDeletion) {
  UiRecorder ui;
  Surface surface;
  TzrRotateLabel *text = surface.AddText(QStringLiteral("A"));
  ImageControl *photo = surface.AddImage(105, QStringLiteral("knd41\t"));
  ImageControl *barcode = surface.AddImage(113, QStringLiteral("tdt1\t"));
  photo->setEnabled(false);

  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgObjectList *>(d);
    QTreeWidget *list = dialog->lvObjectList;
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);  // the disabled photo
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(text->isEnabled());
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(photo->isEnabled());
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(text->isEnabled());
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);

    dialog->show();
    EXPECT_FALSE(dialog->btDown->isEnabled());
    const QPoint first = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(surface.current, text);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->topLevelItem(2)).center());
    EXPECT_EQ(surface.selection, QVector<QWidget *>({text, barcode}));
    EXPECT_TRUE(dialog->btDown->isEnabled());
    SaveTestShot(d);
    QTest::keyClick(list, Qt::Key_Escape);
    return d->result();
  });
  ShowObjectList(surface, &surface.panel);
  EXPECT_FALSE(photo->isEnabled());

  // Opened again: the tick of the disabled object; Delete answered No, then Yes.
  ui.answerBox(IDNO);
  ui.answerBox(IDYES);
  ui.answerDialog([&](QDialog *d) {
    auto *dialog = static_cast<TdlgObjectList *>(d);
    QTreeWidget *list = dialog->lvObjectList;
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->selectedItems().size(), 2);  // the surface's selection
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(dialog->ObjectOf(list->topLevelItem(0)), photo);
    QTest::keyClick(list, Qt::Key_Delete);  // nothing selected: nothing happens
    QTest::keyClick(list, Qt::Key_Return);
    return d->result();
  });
  ShowObjectList(surface, &surface.panel);
  EXPECT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(surface.panel.findChildren<QWidget *>().size(), 1);

  // An empty layout: an empty list.
  Surface empty;
  TdlgObjectList dialog(empty);
  dialog.PopObjectList(&empty.panel);
  EXPECT_EQ(dialog.lvObjectList->topLevelItemCount(), 0);
}

TEST(objectlist, OrderKeepsTheListScrolledToTheSameEntry) {
  Surface surface;
  for (int i = 0; i < 40; ++i) surface.AddText(QStringLiteral("Text %1").arg(i));
  TdlgObjectList dialog(surface);
  dialog.resize(420, 260);
  dialog.show();
  dialog.PopObjectList(&surface.panel);
  QTreeWidget *list = dialog.lvObjectList;
  list->scrollToItem(list->topLevelItem(25), QAbstractItemView::PositionAtBottom);
  auto bottomEntry = [list] {
    return list->indexOfTopLevelItem(list->itemAt(QPoint(4, list->viewport()->height() - 3)));
  };
  const int before = bottomEntry();
  ASSERT_GT(before, 0);
  list->topLevelItem(20)->setSelected(true);
  QTest::mouseClick(dialog.btDown, Qt::LeftButton);
  EXPECT_EQ(bottomEntry(), before);
  EXPECT_EQ(list->topLevelItem(21)->text(0).endsWith(QStringLiteral("(Text 20)")), true);
  EXPECT_TRUE(list->topLevelItem(21)->isSelected());
  QTest::mouseClick(dialog.btUp, Qt::LeftButton);
  EXPECT_EQ(bottomEntry(), before);
  EXPECT_TRUE(list->topLevelItem(20)->text(0).endsWith(QStringLiteral("(Text 20)")));
}
