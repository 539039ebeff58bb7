// The object list dialog on the designer window's card: entries in stacking
// order, the filter, locking, selection, deletion and the scroll position
// across a change of order.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "common/messages/message_boxes.h"
#include "designer/core/design_objects.h"
#include "designer/ui/card_surface_view.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/object_list.h"
#include "layout_engine/images/image_control.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// A designer window on a layout of the given lines.
struct ListWindow {
  // Puts the card's header line in front of the given lines, so callers pass object lines only. A
  // failed opening is reported but does not stop the test, because a constructor cannot use the
  // ASSERT macros.
  explicit ListWindow(const QString &lines) {
    const QString file = program.path() + QStringLiteral("/l.vxa");
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write((QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t\r\n") + lines).toUtf8());
    // Closed before the window reads the file, or buffered text could still be missing from it.
    out.close();
    EXPECT_TRUE(window.OpenLayout(file));
  }
  // The index is the place in the stacking order, so it can mean another object after a move or a
  // deletion. Keep the id or the control to follow one object.
  DesignObject &object(int index) { return *window.document().layout().objects.at(index); }
  QWidget *control(int index) { return window.pCard->ControlOf(object(index).id); }
  // Opens the list with btObjectList; answer works in the shown dialog.
  void Open(const std::function<void(TdlgObjectList &)> &answer) {
    // The answer has to be queued before the click below, because it runs while that click is
    // being handled. The cast holds only as long as btObjectList opens a TdlgObjectList.
    ui.answerDialog([answer](QDialog *d) {
      auto *dialog = static_cast<TdlgObjectList *>(d);
      dialog->show();
      answer(*dialog);
      // Escape is sent only if the answer left the dialog open, so an answer may close it itself.
      if (dialog->isVisible()) QTest::keyClick(dialog->lvObjectList, Qt::Key_Escape);
      return d->result();
    });
    window.btObjectList->click();
  }

  // Members are built in this order and destroyed in reverse: the window comes last, so the
  // program folder and the recorder exist for its whole life.
  FreshDesignerState fresh;
  ScopedProgramFolder program;
  UiRecorder ui;
  TMain window;
};

// The tests count on these places: text 0, photo 1, barcode 2.
const QString kThree = QStringLiteral(
    "typctx\tlft5,00\ttop5,00\twid20,00\thei4,00\tfnmLiberation Sans\tfsz3,00\tfst0\tdatNamn\t\r\n"
    "typpho\tlft40,00\ttop5,00\twid20,00\thei25,00\tknd34\t\r\n"
    "typbam\tlft5,00\ttop30,00\twid30,00\thei10,00\tbtpCode39\ttdt12345\tdatABC\t\r\n");

// Counts the entries that exist in the list, so an entry that the filter merely hid would still
// turn up here.
QStringList Captions(const TdlgObjectList &dialog) {
  QStringList captions;
  for (int i = 0; i < dialog.lvObjectList->topLevelItemCount(); ++i)
    captions << dialog.lvObjectList->topLevelItem(i)->text(0);
  return captions;
}

// The point is in viewport coordinates, so clicks must go to list->viewport() and not to the list.
// The row has to be scrolled into view, or its rectangle is empty.
QPoint RowCentre(QTreeWidget *list, int row) { return list->visualItemRect(list->topLevelItem(row)).center(); }

}  // namespace

TEST(objectlist, EntriesInStackingOrderAndTheFilter) {
  ListWindow w(kThree);
  ASSERT_TRUE(w.window.btObjectList->isEnabled());
  EXPECT_EQ(w.window.btObjectList->text(), QStringLiteral("Objektlista"));
  w.Open([&](TdlgObjectList &dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Objekt Lista"));
    const QStringList captions = Captions(dialog);
    // Inside the answer a failed ASSERT leaves only the lambda; Open then closes the dialog and
    // the test goes on.
    ASSERT_EQ(captions.size(), 3);
    EXPECT_TRUE(captions.at(0).startsWith(QStringLiteral("[ Fast text ] "))) << captions.at(0).toStdString();
    EXPECT_TRUE(captions.at(0).endsWith(QStringLiteral("(Namn)")));
    EXPECT_TRUE(captions.at(1).startsWith(QStringLiteral("[ Foto ]")));
    EXPECT_TRUE(captions.at(2).startsWith(QStringLiteral("[ Streckkod ] Type Code39")));
    EXPECT_EQ(dialog.ObjectOf(dialog.lvObjectList->topLevelItem(2)), w.control(2));
    EXPECT_FALSE(dialog.btUp->isEnabled());

    // Looked up by its text, so the test does not depend on the order of the filter's entries.
    dialog.cbToolFilter->setCurrentIndex(dialog.cbToolFilter->findText(QStringLiteral("Streckkod")));
    EXPECT_EQ(Captions(dialog), QStringList({captions.at(2)}));
    dialog.cbToolFilter->setCurrentIndex(0);
    EXPECT_EQ(Captions(dialog).size(), 3);
    SaveTestShot(&dialog);
  });

  // Stacking changed on the card: the list follows it.
  w.window.document().SelectObject(w.object(0).id);
  // The text goes from index 0 to the end: the last entry in the list is the object in front on
  // the card.
  w.window.document().BringSelectionToFront();
  w.Open([&](TdlgObjectList &dialog) {
    EXPECT_TRUE(Captions(dialog).at(2).endsWith(QStringLiteral("(Namn)")));
    EXPECT_TRUE(dialog.lvObjectList->topLevelItem(2)->isSelected());  // the window's selection
  });

  // A fixed picture of 200 x 100 pixels in an object of that size at 100 %.
  ListWindow pictures(QString{});
  // The control is put straight on the card with no design object behind it. That it is listed
  // shows that the entries come from the card's controls: the file name from Hint, the size from
  // the image. The card owns it as its parent.
  auto *logo = new ImageControl(pictures.window.pCard);
  logo->picture().Tag = DesignKind::FixedPicture;
  logo->picture().Hint = QStringLiteral("typfim\trat1\tflnlogo.jpg\t");
  QImage image(200, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  logo->picture().setImage(image);
  logo->setGeometry(0, 0, 200, 100);
  pictures.Open([](TdlgObjectList &dialog) {
    EXPECT_EQ(Captions(dialog), QStringList({QStringLiteral("[ Fast bild ] logo.jpg (200x100) (102 dpi) Propotionel ")}));
  });
}

TEST(objectlist, LocksSelectionAndDeletion) {
  ListWindow w(kThree);
  QWidget *text = w.control(0);
  QWidget *photo = w.control(1);
  // Taken now because deleting objects shifts the indexes. After the deletion the text's pointer
  // must not be used, only its id.
  const int textId = w.object(0).id, barcodeId = w.object(2).id;

  w.Open([&](TdlgObjectList &dialog) {
    QTreeWidget *list = dialog.lvObjectList;
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // A tick means locked: the control on the card is disabled at once, while the dialog is still
    // open.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(text->isEnabled());
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(text->isEnabled());
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(photo->isEnabled());

    // Two entries selected: both objects selected on the card.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(list, 2));
    EXPECT_EQ(w.window.document().registry().SelectionCount(), 2);
    EXPECT_TRUE(w.window.document().registry().IsSelected(textId));
    EXPECT_TRUE(w.window.document().registry().IsSelected(barcodeId));
    EXPECT_EQ(w.window.pCard->HandleControls().size(), 2);
    EXPECT_TRUE(dialog.btDown->isEnabled());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
    // Fcomponent is 0 while no object is the current one.
    EXPECT_NE(w.window.document().Fcomponent, 0);
  });
  // The lock is the object's own: it is saved with it.
  EXPECT_FALSE(w.object(1).enabled);
  EXPECT_TRUE(w.object(0).enabled);
  EXPECT_TRUE(w.window.document().IsModified());

  // Opened again: the tick of the disabled photo; Delete answered No, then Yes.
  w.ui.answerBox(IDNO);
  w.ui.answerBox(IDYES);
  w.Open([&](TdlgObjectList &dialog) {
    QTreeWidget *list = dialog.lvObjectList;
    EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // Drops what the first opening left selected, so the two clicks alone decide what Delete
    // takes.
    w.window.document().ClearObjectRegistry();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, RowCentre(list, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(list, 2));
    ASSERT_EQ(w.window.document().registry().SelectionCount(), 2);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(w.window.document().layout().objects.size(), 3u);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    // The photo keeps its control through the deletion; it only moves up to row 0.
    EXPECT_EQ(dialog.ObjectOf(list->topLevelItem(0)), photo);
    QTest::keyClick(list, Qt::Key_Delete);  // nothing selected: nothing happens
    QTest::keyClick(list, Qt::Key_Return);
  });
  // The third Delete found nothing selected and so asked nothing; a question there would make this
  // 3.
  EXPECT_EQ(w.ui.boxes().size(), 2u);
  ASSERT_EQ(w.window.document().layout().objects.size(), 1u);
  EXPECT_EQ(w.object(0).kind, DesignKind::Photo);
  EXPECT_EQ(w.window.pCard->ControlOf(textId), nullptr);
  EXPECT_EQ(w.window.pCard->ControlOf(barcodeId), nullptr);
  // The deletion from the list is undone like any other.
  EXPECT_TRUE(w.window.Undo1->isEnabled());

  // An empty layout: an empty list.
  ListWindow empty(QString{});
  empty.Open([](TdlgObjectList &dialog) { EXPECT_EQ(dialog.lvObjectList->topLevelItemCount(), 0); });
}

TEST(objectlist, OrderKeepsTheListScrolledToTheSameEntry) {
  QString lines;
  // The position is the same for all 40, since only their order matters; the number in the caption
  // tells them apart.
  for (int i = 0; i < 40; ++i)
    lines += QStringLiteral("typctx\tlft1,00\ttop1,00\twid20,00\thei4,00\tfsz3,00\tfst0\tdatText %1\t\r\n").arg(i);
  ListWindow w(lines);
  w.Open([&](TdlgObjectList &dialog) {
    // Small enough that 40 rows do not fit, otherwise there would be no scroll position to keep.
    dialog.resize(420, 260);
    QTreeWidget *list = dialog.lvObjectList;
    list->scrollToItem(list->topLevelItem(25), QAbstractItemView::PositionAtBottom);
    // Gives the row just above the viewport's lower edge, or -1 if no entry is there, which the
    // ASSERT below catches.
    auto bottomEntry = [list] {
      return list->indexOfTopLevelItem(list->itemAt(QPoint(4, list->viewport()->height() - 3)));
    };
    const int before = bottomEntry();
    ASSERT_GT(before, 0);
    list->topLevelItem(20)->setSelected(true);
    ASSERT_TRUE(w.window.document().registry().IsSelected(w.object(20).id));
    // Down moves the entry from row 20 to 21, one step towards the front on the card. The same row
    // must stay at the bottom edge instead of the list jumping, and the selection must follow the
    // entry.
    QTest::mouseClick(dialog.btDown, Qt::LeftButton);
    EXPECT_EQ(bottomEntry(), before);
    EXPECT_TRUE(list->topLevelItem(21)->text(0).endsWith(QStringLiteral("(Text 20)")));
    EXPECT_TRUE(list->topLevelItem(21)->isSelected());
    EXPECT_EQ(w.object(21).caption, QStringLiteral("Text 20"));  // the card's stacking too
    QTest::mouseClick(dialog.btUp, Qt::LeftButton);
    EXPECT_EQ(bottomEntry(), before);
    EXPECT_TRUE(list->topLevelItem(20)->text(0).endsWith(QStringLiteral("(Text 20)")));
  });
}
