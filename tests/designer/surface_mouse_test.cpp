// The card surface and the pointer: placing a new object on the grid, the
// rubber band, panning, the ruler markers, the tool buttons' right press and
// a double click on the card.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QCursor>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "common/text/tagged_records.h"
#include "designer/core/band_selection.h"
#include "designer/core/design_objects.h"
#include "designer/core/units.h"
#include "designer/ui/card_input.h"
#include "designer/ui/designer_window.h"
#include "designer/ui/ruler_view.h"
#include "designer/ui/edit_text.h"
#include "layout_engine/view/ex_shape.h"
#include "tests/designer/designer_window_support.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Presses at from, drags to to and releases there, all on the card.
void DragBand(TMain &window, QPoint from, QPoint to, Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QTest::mousePress(window.pCard, Qt::LeftButton, keys, from);
  QTest::mouseMove(window.pCard, to);
  QTest::mouseRelease(window.pCard, Qt::LeftButton, keys, to);
}

}  // namespace

TEST(surface, SnapToGridMovesTowardsZero) {
  const struct {
    int step, value, snapped;
  } cases[] = {{4, 83, 80}, {4, 80, 80}, {4, -7, -4}, {0, 83, 83}, {1, 83, 83}, {10, 9, 0}};
  for (const auto &c : cases) EXPECT_EQ(SnapToGrid(c.step, c.value), c.snapped) << c.step << " " << c.value;
}

TEST(surface, NewObjectHangsOnThePointerOnTheGrid) {
  // With a grid of 1 mm the object's left falls on a multiple of 4 pixels;
  // a grid of 0,1 mm is less than a pixel and does not snap.
  const struct {
    double grid;
    int left, top;
  } cases[] = {{1.0, 80, 44}, {0.1, 83, 45}};
  for (const auto &c : cases) {
    UiRecorder ui;
    CommandWindow w{QString()};
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.window.document().registry().GridX = c.grid;
    w.window.document().registry().GridY = c.grid;
    w.window.btShape->click();
    ASSERT_EQ(w.window.document().FToolType, DesignKind::Shape);
    ASSERT_EQ(w.layout().objects.size(), 1u);
    DesignObject &shape = w.object(0);
    EXPECT_EQ(w.window.document().Fcomponent, shape.id);
    QWidget *control = w.window.pCard->ControlOf(shape.id);
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isVisible());
    EXPECT_EQ(shape.bounds.size(), QSize(65, 65));  // a new shape can be seen and grabbed
    shape.bounds.setSize(QSize(40, 10));
    control->resize(40, 10);

    // The test's pointer moves from elsewhere, as a hand would.
    QTest::mouseMove(w.window.pCard, QPoint(60, 60));
    QTest::mouseMove(w.window.pCard, QPoint(103, 50));
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(shape.bounds.topLeft(), QPoint(c.left, c.top)) << c.grid;
    EXPECT_EQ(control->pos(), QPoint(c.left, c.top));
    EXPECT_EQ(FindTagValueExact(QStringLiteral("lft"), shape.keyText), PixelsToMM(c.left, 1.0));
    EXPECT_EQ(FindTagValueExact(QStringLiteral("top"), shape.keyText), PixelsToMM(c.top, 1.0));
    EXPECT_EQ(w.window.eLeft->text(), PixelsToMM(c.left, 1.0));

    // The press that places it lands on the object itself.
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(103, 50) - control->pos());
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(103, 50) - control->pos());
    EXPECT_EQ(w.window.document().FToolType, 100);
    EXPECT_TRUE(w.window.ToolButton1->isChecked());
    EXPECT_EQ(Selection(w.window), QList<int>{shape.id});
    EXPECT_EQ(shape.bounds.topLeft(), QPoint(c.left, c.top));
    EXPECT_TRUE(ui.calls().empty());
  }
}

TEST(surface, PressOnTheCardPlacesTheWaitingObjectWhereItHangs) {
  UiRecorder ui;
  CommandWindow w{QString()};
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.btShape->click();
  DesignObject &shape = w.object(0);
  shape.bounds.setSize(QSize(40, 10));
  QTest::mouseMove(w.window.pCard, QPoint(200, 100));
  const QPoint placed = shape.bounds.topLeft();
  QTest::mousePress(w.window.pCard, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  QTest::mouseMove(w.window.pCard, QPoint(310, 310));
  QTest::mouseRelease(w.window.pCard, Qt::LeftButton, Qt::NoModifier, QPoint(310, 310));
  EXPECT_EQ(w.window.document().FToolType, 100);
  EXPECT_EQ(shape.bounds.topLeft(), placed);
  EXPECT_FALSE(w.window.pCard->shMark->isVisible());
  // Choosing another tool while one waits removes the waiting object.
  w.window.btShape->click();
  ASSERT_EQ(w.layout().objects.size(), 2u);
  w.window.tbBarCodeM->click();
  ASSERT_EQ(w.layout().objects.size(), 2u);
  EXPECT_EQ(w.object(1).kind, DesignKind::BarcodePicture);
  w.window.ToolButton1->click();
  EXPECT_EQ(w.layout().objects.size(), 1u);
  EXPECT_EQ(w.window.document().Fcomponent, 0);
  EXPECT_EQ(w.window.document().FToolType, 100);
}

TEST(surface, NewTextShowsWhereTheToolsClickWas) {
  // The pointer comes from elsewhere first, or the press comes alone.
  for (const bool moved : {true, false}) {
    SCOPED_TRACE(moved ? "moved" : "pressed only");
    UiRecorder ui;
    CommandWindow w{QString()};
    w.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
    w.window.tbFixedText->click();
    ASSERT_EQ(w.layout().objects.size(), 1u);
    const QPoint at(240, 180);
    if (moved) {
      QTest::mouseMove(w.window.pCard, QPoint(100, 100));
      QTest::mouseMove(w.window.pCard, at);
    }
    // The press goes to whatever the pointer is over.
    QWidget *target = w.window.pCard->childAt(at);
    if (target == nullptr) target = w.window.pCard;
    const QPoint local = target->mapFrom(w.window.pCard, at);
    ui.answerDialog([](QDialog *d) {
      static_cast<TdlgEditText *>(d)->SetText(QStringLiteral("Ny text"));
      return int(QDialog::Accepted);
    });
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
    ASSERT_EQ(w.layout().objects.size(), 1u);
    const DesignObject &text = w.object(0);
    EXPECT_EQ(text.caption, QStringLiteral("Ny text"));
    QWidget *label = w.window.pCard->ControlOf(text.id);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_GE(text.bounds.width(), 20);
    EXPECT_GE(text.bounds.height(), 8);
    EXPECT_TRUE(text.bounds.contains(at)) << text.bounds.x() << "," << text.bounds.y() << " " << text.bounds.width()
                                          << "x" << text.bounds.height();
    EXPECT_EQ(label->geometry(), text.bounds);
    EXPECT_EQ(FindTagValueExact(QStringLiteral("wid"), text.keyText), PixelsToMM(text.bounds.width(), 1.0));
    // The position boxes show the placed text's measures, as its line has them.
    const QString line = ObjectToText(w.layout(), text);
    EXPECT_EQ(w.window.eLeft->text(), FindTagValueExact(QStringLiteral("lft"), line));
    EXPECT_EQ(w.window.eTop->text(), FindTagValueExact(QStringLiteral("top"), line));
    EXPECT_EQ(w.window.eWidth->text(), FindTagValueExact(QStringLiteral("wid"), line));
    EXPECT_EQ(w.window.eHeight->text(), FindTagValueExact(QStringLiteral("hei"), line));
    EXPECT_EQ(w.window.eWidth->text(), PixelsToMM(text.bounds.width(), 1.0));
    EXPECT_EQ(w.window.document().FToolType, 100);
    EXPECT_EQ(Selection(w.window), QList<int>{text.id});
    if (moved) SaveTestShot(&w.window, QStringLiteral("new-text-placed"));
  }
}

TEST(surface, BandSelectsTopmostThenLeftmost) {
  // B is made before A at the same top; C lies below; D is locked.
  CommandWindow w(ShapeLine("lft25\ttop5\twid10\thei5") + ShapeLine("lft5\ttop5\twid10\thei5") +
                  ShapeLine("lft5\ttop25\twid10\thei5") + ShapeLine("lft50\ttop50\twid10\thei5\tena0"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  const int b = w.object(0).id, a = w.object(1).id, c = w.object(2).id, d = w.object(3).id;

  // Left to right and right to left, over A, B and C.
  for (const auto &[from, to] : {std::pair{QPoint(10, 10), QPoint(150, 110)}, std::pair{QPoint(150, 110), QPoint(10, 10)}}) {
    DragBand(w.window, from, to);
    EXPECT_EQ(Selection(w.window), (QList<int>{a, b, c})) << from.x();
    EXPECT_EQ(w.window.document().Fcomponent, a);
    EXPECT_FALSE(w.window.pCard->shMark->isVisible());
  }
  // The first band starts on top of an object: it touches it.
  DragBand(w.window, QPoint(22, 22), QPoint(22, 22));
  EXPECT_EQ(Selection(w.window), QList<int>{a});

  // A click on the empty card: with Shift the selection stays, without it
  // goes.
  DragBand(w.window, QPoint(10, 10), QPoint(150, 30));
  ASSERT_EQ(Selection(w.window).size(), 2);
  DragBand(w.window, QPoint(300, 300), QPoint(300, 300), Qt::ShiftModifier);
  EXPECT_EQ(Selection(w.window), (QList<int>{a, b}));
  DragBand(w.window, QPoint(300, 300), QPoint(300, 300));
  EXPECT_TRUE(Selection(w.window).isEmpty());
  EXPECT_EQ(w.window.document().Fcomponent, 0);

  // The locked object: a touching band passes it by, an enclosing one (Ctrl)
  // takes it; an enclosing band does not take what it only touches.
  DragBand(w.window, QPoint(190, 190), QPoint(250, 250));
  EXPECT_TRUE(Selection(w.window).isEmpty());
  DragBand(w.window, QPoint(190, 190), QPoint(250, 250), Qt::ControlModifier);
  EXPECT_EQ(Selection(w.window), QList<int>{d});
  DragBand(w.window, QPoint(10, 10), QPoint(150, 130), Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Selection(w.window), (QList<int>{d, a, b, c}));
  DragBand(w.window, QPoint(25, 15), QPoint(150, 130), Qt::ControlModifier);
  EXPECT_EQ(Selection(w.window), QList<int>{b});

  // The band while it is drawn.
  QTest::mousePress(w.window.pCard, Qt::LeftButton, Qt::NoModifier, QPoint(150, 140));
  QTest::mouseMove(w.window.pCard, QPoint(8, 12));
  EXPECT_TRUE(w.window.pCard->shMark->isVisible());
  EXPECT_EQ(w.window.pCard->shMark->geometry(), QRect(8, 12, 142, 128));
  SaveTestShot(&w.window, QStringLiteral("band"));
  QTest::mouseRelease(w.window.pCard, Qt::LeftButton, Qt::NoModifier, QPoint(8, 12));
}

TEST(surface, RightButtonPansWithTheHand) {
  CommandWindow w(QString(), "wid300,00\thei300,00");
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  QScrollBar *h = w.window.ScrollBox1->horizontalScrollBar();
  QScrollBar *v = w.window.ScrollBox1->verticalScrollBar();
  ASSERT_GT(h->maximum(), 100);
  ASSERT_GT(v->maximum(), 100);
  QTest::mousePress(w.window.pCard, Qt::RightButton, Qt::NoModifier, QPoint(200, 200));
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
  EXPECT_FALSE(w.window.pCard->shMark->isVisible());
  QTest::mouseMove(w.window.pCard, QPoint(170, 150));
  EXPECT_EQ(h->value(), 30);
  EXPECT_EQ(v->value(), 50);
  QTest::mouseRelease(w.window.pCard, Qt::RightButton, Qt::NoModifier, QPoint(170, 150));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_FALSE(w.window.cardInput->FRight);
}

TEST(surface, RulerMarkersFollowThePointerAndTheObject) {
  CommandWindow w(ShapeLine("lft25\ttop10\twid10\thei5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  QTest::mouseMove(w.window.pCard, QPoint(60, 70));
  EXPECT_TRUE(w.window.rulers->ImPosMouseTop->isVisible());
  EXPECT_EQ(w.window.rulers->ImPosMouseTop->x(), 60 + 22);
  EXPECT_EQ(w.window.rulers->ImPosMouseLeft->y(), 70 - 1);
  // The object (100, 40, 40 x 20) selected by a click.
  QWidget *control = w.window.pCard->ControlOf(w.object(0).id);
  QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(w.window.rulers->ImPosLeftTop->x(), 100 + 22);
  EXPECT_EQ(w.window.rulers->ImPosMidTop->x(), 120 + 22);
  EXPECT_EQ(w.window.rulers->ImPosWidthTop->x(), 140 + 22);
  EXPECT_EQ(w.window.rulers->ImPosTopLeft->y(), 40 - 2);
  EXPECT_EQ(w.window.rulers->ImPosMidLeft->y(), 50 - 2);
  EXPECT_EQ(w.window.rulers->ImPosHeightLeft->y(), 60 - 2);
  EXPECT_TRUE(w.window.rulers->ImPosLeftTop->isVisible());
  EXPECT_EQ(w.window.eLeft->text(), QStringLiteral("25"));
  // A press on the empty card hides the object's markers.
  DragBand(w.window, QPoint(300, 300), QPoint(300, 300));
  EXPECT_FALSE(w.window.rulers->ImPosLeftTop->isVisible());
  EXPECT_FALSE(w.window.rulers->ImPosHeightLeft->isVisible());
}

TEST(surface, ToolRightPressSelectsAllOfItsKind) {
  CommandWindow w(ShapeLine("lft5\ttop5\twid10\thei5") +
                  QStringLiteral("typctx\tlft1\ttop30\twid20\thei5\tfnmArial\tfsp10\tfst0\tdatNamn\r\n") +
                  ShapeLine("lft50\ttop5\twid10\thei5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.document().SelectObject(w.object(1).id);
  QTest::mousePress(w.window.btShape, Qt::RightButton);
  EXPECT_EQ(Selection(w.window), (QList<int>{w.object(1).id, w.object(0).id, w.object(2).id}));
  EXPECT_EQ(w.window.document().FToolType, 100);
  QTest::mousePress(w.window.ToolButton1, Qt::RightButton);
  EXPECT_TRUE(Selection(w.window).isEmpty());
}

TEST(surface, PressBesideTheCardClearsTheSelection) {
  CommandWindow w(ShapeLine("lft5\ttop5\twid10\thei5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  w.window.document().SelectObject(w.object(0).id);
  ASSERT_EQ(w.window.document().Fcomponent, w.object(0).id);
  QWidget *viewport = w.window.ScrollBox1->viewport();
  ASSERT_GT(viewport->width(), w.window.pCard->width() + 10);
  QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(viewport->width() - 5, 5));
  EXPECT_TRUE(Selection(w.window).isEmpty());
  EXPECT_EQ(w.window.document().Fcomponent, 0);
}

TEST(surface, DoubleClickOnTheCardOpensTheLayoutProperties) {
  UiRecorder ui;
  CommandWindow w(ShapeLine("lft5\ttop5\twid10\thei5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  ui.answerDialog(QDialog::Rejected);
  QTest::mouseDClick(w.window.pCard, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  ASSERT_EQ(ui.calls().size(), 1u);
  EXPECT_EQ(ui.calls()[0].kind, UiRecorder::Kind::Dialog);
  EXPECT_FALSE(w.window.pCard->shMark->isVisible());
  // The press that follows the double click is ignored until the pointer
  // moves.
  EXPECT_TRUE(w.window.cardInput->FDouble);
  w.window.document().SelectObject(w.object(0).id);
  QTest::mousePress(w.window.pCard, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  EXPECT_EQ(w.window.document().registry().SelectionCount(), 1);
  EXPECT_FALSE(w.window.pCard->shMark->isVisible());
  QTest::mouseMove(w.window.pCard, QPoint(310, 300));
  EXPECT_FALSE(w.window.cardInput->FDouble);
  QTest::mouseRelease(w.window.pCard, Qt::LeftButton, Qt::NoModifier, QPoint(310, 300));
}

TEST(surface, ShiftClickOnAHandleTakesItsObjectOut) {
  // The press removes the very handle it is delivered to.
  CommandWindow w(ShapeLine("lft5\ttop5\twid10\thei5") + ShapeLine("lft25\ttop5\twid10\thei5"));
  w.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
  const int a = w.object(0).id, b = w.object(1).id;
  w.window.document().SelectObject(a);
  w.window.document().SelectObject(b);
  ASSERT_EQ(w.window.pCard->HandleControls().size(), 2);
  QPointer<TExShapeAtt> handle = w.window.pCard->HandleControls().at(1);
  const QPoint middle(handle->width() / 2, handle->height() / 2);
  QTest::mousePress(handle, Qt::LeftButton, Qt::ShiftModifier, middle);
  EXPECT_EQ(Selection(w.window), QList<int>{a});
  if (!handle.isNull()) EXPECT_FALSE(handle->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(handle.isNull());
  ASSERT_EQ(w.window.pCard->HandleControls().size(), 1);
  QTest::mouseRelease(w.window.pCard, Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 300));
  EXPECT_EQ(Selection(w.window), QList<int>{a});
}

// A new object of every tool lands centred on the click that places it (on
// the grid), and wholly on the card when it fits there: a click near the
// card's corner keeps it inside. A text is centred once fitted to what was
// typed.
TEST(surface, NewObjectsLandCentredOnTheClick) {
  const struct {
    const char *tool;
  } tools[] = {{"tbFixedText"}, {"tbRtf"}, {"tbBarCodeM"}, {"btShape"}, {"toPhoto"}, {"tbPhotoSignature"}};
  for (const auto &tool : tools) {
    for (const QPoint at : {QPoint(200, 160), QPoint(395, 323), QPoint(3, 2)}) {
      SCOPED_TRACE(QStringLiteral("%1 at %2,%3").arg(QLatin1String(tool.tool)).arg(at.x()).arg(at.y()).toStdString());
      UiRecorder ui;
      CommandWindow w{QString()};
      w.window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window));
      auto *button = w.window.findChild<QToolButton *>(QLatin1String(tool.tool));
      ASSERT_NE(button, nullptr);
      button->click();
      ASSERT_EQ(w.layout().objects.size(), 1u);
      if (button == w.window.tbFixedText)
        ui.answerDialog([](QDialog *d) {
          static_cast<TdlgEditText *>(d)->SetText(QStringLiteral("Kontorskort"));
          return int(QDialog::Accepted);
        });
      QWidget *target = w.window.pCard->childAt(at);
      if (target == nullptr) target = w.window.pCard;
      const QPoint local = target->mapFrom(w.window.pCard, at);
      QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
      QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local);
      ASSERT_EQ(w.layout().objects.size(), 1u);
      const DesignObject &made = w.object(0);
      const QRect b = made.bounds;
      const QRect card(QPoint(0, 0), w.window.pCard->size());
      EXPECT_TRUE(card.contains(b)) << b.x() << "," << b.y() << " " << b.width() << "x" << b.height();
      if (at == QPoint(200, 160)) {
        // Centred on the click, the left and top edges on the 1 mm grid.
        EXPECT_LE(qAbs(b.left() + b.width() / 2 - at.x()), 4) << b.x() << " " << b.width();
        EXPECT_LE(qAbs(b.top() + b.height() / 2 - at.y()), 4) << b.y() << " " << b.height();
      }
      EXPECT_EQ(FindTagValueExact(QStringLiteral("lft"), made.keyText), PixelsToMM(b.left(), 1.0));
      EXPECT_EQ(FindTagValueExact(QStringLiteral("top"), made.keyText), PixelsToMM(b.top(), 1.0));
      EXPECT_EQ(w.window.pCard->ControlOf(made.id)->geometry(), b);
      EXPECT_EQ(w.window.eLeft->text(), PixelsToMM(b.left(), 1.0));
      EXPECT_EQ(w.window.document().FToolType, 100);
    }
  }
}
