// The capture dialog's adjustment column, offscreen: sliders, step buttons,
// labels, grey scale and restore, the classic picker, the preview region
// and its menu, the control sets and the bridge to the older dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "capture/adjust_settings.h"
#include "capture/colour_adjust.h"
#include "capture/ui/adjust_dialog.h"
#include "capture/ui/adjust_widgets.h"
#include "capture/ui/capture_dialog.h"
#include "tests/capture/capture_dialog_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Sent straight to the widget, so no real pointer is needed; sendEvent returns after the widget
// has handled it, and the effect can be checked on the next line.
void Enter(QWidget *widget) {
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(widget, &enter);
}
void Leave(QWidget *widget) {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(widget, &leave);
}

// Searches depth first, going into a submenu before the next entry, and compares the whole text.
// Gives null when nothing matches, so a caller that is not sure of the entry must test the result.
QAction *FindAction(QMenu *menu, const QString &text) {
  for (QAction *action : menu->actions()) {
    if (action->text() == text) return action;
    if (action->menu())
      if (QAction *found = FindAction(action->menu(), text)) return found;
  }
  return nullptr;
}

// The two classes add nothing to the fixture; they only give their tests suite names of their own.
class previewregion : public CaptureColumn {};
class classicbridge : public CaptureColumn {};

}  // namespace

TEST_F(adjusttools, SlidersStepsAndLabels) {
  Run([](TdlgCapture *d) {
    EXPECT_EQ(d->valueLabels[0]->objectName(), QStringLiteral("laLM"));
    EXPECT_EQ(d->valueLabels[5]->objectName(), QStringLiteral("laYB"));
    // The place of the click sets the value: x 0 gives -50 and x 68 gives 50. On a straight scale
    // x 32 would be about -3, yet the click below must give exactly 0.
    QTest::mouseClick(d->sliders[0], Qt::LeftButton, {}, QPoint(0, 7));
    EXPECT_EQ(d->standardValues().contrast, -50);
    QTest::mouseClick(d->sliders[0], Qt::LeftButton, {}, QPoint(68, 7));
    EXPECT_EQ(d->standardValues().contrast, 50);
    EXPECT_EQ(d->valueLabels[0]->text(), QStringLiteral("50"));
    QTest::mouseClick(d->sliders[0], Qt::LeftButton, {}, QPoint(32, 7));
    EXPECT_EQ(d->standardValues().contrast, 0);
    // A plain click steps by 10, one with Shift by 1: 0, 10, 11 and back to 10.
    QTest::mouseClick(d->stepMore[1], Qt::LeftButton);
    EXPECT_EQ(d->standardValues().brightness, 10);
    QTest::mouseClick(d->stepMore[1], Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(d->standardValues().brightness, 11);
    QTest::mouseClick(d->stepLess[1], Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(d->standardValues().brightness, 10);
    // 50 and one more step shows 60; the pixels clamp.
    QTest::mouseClick(d->sliders[1], Qt::LeftButton, {}, QPoint(68, 7));
    QTest::mouseClick(d->stepMore[1], Qt::LeftButton);
    EXPECT_EQ(d->valueLabels[1]->text(), QStringLiteral("60"));
    // A click on the value label sets the value back to 0. Contrast is 0 already, so the picture
    // must equal the unadjusted still again.
    QTest::mouseClick(d->valueLabels[1], Qt::LeftButton);
    EXPECT_EQ(d->standardValues().brightness, 0);
    EXPECT_EQ(d->displayedPicture(), d->turnedStill());

    // The three balances at +20 act as none; saturation -50 greys.
    for (int i = 3; i < 6; ++i) d->SetStandardValue(i, 20, false);
    EXPECT_EQ(d->displayedPicture(), d->turnedStill());
    d->SetStandardValue(2, -50, false);
    EXPECT_EQ(d->displayedPicture().pixel(10, 10), qRgb(100, 100, 100));
    return false;
  });
}

TEST_F(adjusttools, DragPreviewsOnlyTheRegion) {
  // Set before Run, since the dialog places its region from this record when it is shown.
  CurrentCaptureAdjustSettings().preview = QStringLiteral("Half=Left");
  Run([](TdlgCapture *d) {
    const QImage before = d->displayedPicture();
    QTest::mousePress(d->sliders[1], Qt::LeftButton, {}, QPoint(34, 7));
    QTest::mouseMove(d->sliders[1], QPoint(60, 7));
    // While the button is down the picture itself is untouched; the new value shows only in the
    // preview.
    EXPECT_EQ(d->displayedPicture(), before);
    EXPECT_TRUE(d->previewShown());
    // The picture is shown 360 wide and 480 high, so the left half is 180 by 480.
    EXPECT_EQ(d->previewRegion(), QRect(0, 0, 180, 480));
    SaveTestShot(d, QStringLiteral("-drag"));
    QTest::mouseRelease(d->sliders[1], Qt::LeftButton, {}, QPoint(60, 7));
    EXPECT_FALSE(d->previewShown());
    // This pixel lies in the right half, outside the previewed region; its change shows that
    // letting go applies the value to the whole picture.
    EXPECT_NE(d->displayedPicture().pixel(590, 790), before.pixel(590, 790));
    EXPECT_NE(d->displayedPicture().pixel(10, 10), before.pixel(10, 10));
    return false;
  });
}

TEST_F(adjusttools, GreyHistoAndRestore) {
  Run([](TdlgCapture *d) {
    const QImage before = d->displayedPicture();
    QTest::mouseClick(d->btToolGray, Qt::LeftButton);
    const QColor grey = d->displayedPicture().pixelColor(10, 10);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_TRUE(d->btToolOrg->isEnabled());
    QTest::mouseClick(d->btToolHisto, Qt::LeftButton);
    QTest::mouseClick(d->btToolGray, Qt::LeftButton);
    // One restore undoes all three steps, grey, histogram and grey again, and then has nothing
    // left to undo, so the button goes off.
    QTest::mouseClick(d->btToolOrg, Qt::LeftButton);
    EXPECT_EQ(d->displayedPicture(), before);
    EXPECT_FALSE(d->btToolOrg->isEnabled());
    return false;
  });
}

TEST_F(adjusttools, ClassicPickerCommitsOneStepPerClick) {
  // 2 selects the classic set, the same number that the menu entry "Klassisk" stores.
  CurrentCaptureAdjustSettings().controls = 2;
  Run([](TdlgCapture *d) {
    EXPECT_TRUE(d->paClassic->isVisible());
    EXPECT_FALSE(d->paStandard->isVisible());
    const QImage before = d->displayedPicture();
    PickerCellWidget *red = d->picker[7];
    EXPECT_EQ(red->toolTip(), QStringLiteral("Mer rött"));
    // Pointing at a cell only previews its step; leaving without a click must change neither the
    // picture nor the values.
    Enter(red);
    EXPECT_TRUE(d->previewShown());
    Leave(red);
    EXPECT_FALSE(d->previewShown());
    EXPECT_EQ(d->displayedPicture(), before);
    EXPECT_EQ(d->classicValues(), ClassicAdjustValues());

    Enter(red);
    // Each click commits one step of +6, -3, -3. Three clicks make 18, -9, -9, which is what the
    // picture shows. The pointer is still on the cell, so the values also count the previewed
    // fourth step, 24, -12, -12, until Leave takes it back.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(red, Qt::LeftButton);
    QImage expected;
    AdjustBitmapColours(d->turnedStill(), expected, 0, 0, 18, -9, -9, 0);
    EXPECT_EQ(d->displayedPicture(), expected);
    EXPECT_EQ(d->classicValues(), (ClassicAdjustValues{0, 0, 24, -12, -12}));
    EXPECT_TRUE(d->previewShown());
    SaveTestShot(d, QStringLiteral("-classic"));
    Leave(red);
    EXPECT_EQ(d->classicValues(), (ClassicAdjustValues{0, 0, 18, -9, -9}));
    EXPECT_EQ(d->displayedPicture(), expected);
    return false;
  });
}

TEST_F(previewregion, MenuDragAndControlSet) {
  Run([](TdlgCapture *d) {
    std::unique_ptr<QMenu> menu(d->BuildColumnMenu(false));
    QAction *left = FindAction(menu.get(), QStringLiteral("Halva bilden vänsterkant"));
    // The lambda returns a value, so a fatal assertion cannot be used; the failure is recorded and
    // the lambda left by hand before the null pointer is used.
    if (!left) {
      ADD_FAILURE() << "no placement menu";
      return false;
    }
    left->trigger();
    EXPECT_EQ(CurrentCaptureAdjustSettings().preview, QStringLiteral("Half=Left\t"));
    EXPECT_TRUE(CurrentCaptureAdjustSettings().previewChanged);
    EXPECT_EQ(d->previewRegion(), QRect(0, 0, 180, 480));
    FindAction(menu.get(), QStringLiteral("Halva bilden centrerad"))->trigger();
    // The centred half is halved both ways, unlike the left half: 180 by 240, with (360 - 180) / 2
    // = 90 to the left and (480 - 240) / 2 = 120 above.
    EXPECT_EQ(d->previewRegion(), QRect(90, 120, 180, 240));
    EXPECT_NE(FindAction(menu.get(), QStringLiteral("Hela bilden")), nullptr);
    // The entry for the older dialogs is in the menu only when it is built with true, as in
    // MenuOpensTheOlderDialogs.
    EXPECT_EQ(FindAction(menu.get(), QStringLiteral("Justera som Hedenhös")), nullptr);

    // The outline shows only with "Visa granskaruta" or while Ctrl is held.
    EXPECT_FALSE(d->outlineVisible());
    QTest::keyPress(d, Qt::Key_Control);
    EXPECT_TRUE(d->outlineVisible());
    QTest::keyRelease(d, Qt::Key_Control);
    EXPECT_FALSE(d->outlineVisible());
    FindAction(menu.get(), QStringLiteral("Visa granskaruta"))->trigger();
    EXPECT_TRUE(d->outlineVisible());

    // Dragging the outline by its edge, then resizing by its handle.
    CurrentCaptureAdjustSettings().previewChanged = false;
    // x 90 is the region's left edge. The move is 20 right and 30 down, so the corner goes from
    // 90, 120 to 110, 150 and the size stays.
    QTest::mousePress(d->pIm, Qt::LeftButton, {}, QPoint(90, 200));
    QTest::mouseMove(d->pIm, QPoint(110, 230));
    QTest::mouseRelease(d->pIm, Qt::LeftButton, {}, QPoint(110, 230));
    EXPECT_EQ(d->previewRegion(), QRect(110, 150, 180, 240));
    // The region now ends at 290, 390, and the press is 3 inside that corner. Moving 20 left and
    // 30 up takes the size from 180 by 240 to 160 by 210, with the top left corner fixed.
    QTest::mousePress(d->pIm, Qt::LeftButton, {}, QPoint(287, 387));
    QTest::mouseMove(d->pIm, QPoint(267, 357));
    QTest::mouseRelease(d->pIm, Qt::LeftButton, {}, QPoint(267, 357));
    EXPECT_EQ(d->previewRegion(), QRect(110, 150, 160, 210));
    // After dragging, the record holds the exact rectangle in place of a "Half=" placement.
    EXPECT_EQ(CurrentCaptureAdjustSettings().preview, QStringLiteral("Width=160\tHeight=210\tLeft=110\tTop=150\t"));
    EXPECT_TRUE(CurrentCaptureAdjustSettings().previewChanged);
    SaveTestShot(d, QStringLiteral("-outline"));
    d->SetShowPreviewOutline(false);

    FindAction(menu.get(), QStringLiteral("Klassisk"))->trigger();
    EXPECT_EQ(d->controlSet(), 2);
    EXPECT_TRUE(d->paClassic->isVisible());
    EXPECT_FALSE(d->paStandard->isVisible());
    EXPECT_EQ(CurrentCaptureAdjustSettings().controls, 2);
    EXPECT_TRUE(CurrentCaptureAdjustSettings().controlsChanged);
    return false;
  });
}

TEST_F(previewregion, PlacedFromTheRecordWhenShown) {
  CurrentCaptureAdjustSettings().preview = QStringLiteral("Width=100\tHeight=50\tLeft=300\tTop=20\t");
  Run([](TdlgCapture *d) {
    // 300 + 100 would pass the right edge at 360, so the width is cut to 60; the height fits and
    // is kept.
    EXPECT_EQ(d->previewRegion(), QRect(300, 20, 60, 50));
    // Fitting the region to the picture is not a change made by the user and must not mark the
    // record as changed.
    EXPECT_FALSE(CurrentCaptureAdjustSettings().previewChanged);
    EXPECT_EQ(d->controlSet(), 0);
    return false;
  });
}

TEST_F(classicbridge, MenuOpensTheOlderDialogs) {
  // The kind decides which older dialog the menu entry opens: 1 gives TdlgAdjust, 2 another dialog
  // built on TdlgAdjustBase.
  for (int kind : {1, 2}) {
    SCOPED_TRACE(kind);
    Run(
        [&](TdlgCapture *d) {
          std::unique_ptr<QMenu> menu(d->BuildColumnMenu(true));
          QAction *old = FindAction(menu.get(), QStringLiteral("Justera som Hedenhös"));
          EXPECT_NE(old, nullptr);
          if (!old) return false;
          const QRect framed = d->geometry().SourceRect();
          // Kept from before the dialog, because OK replaces the still and the expected picture
          // has to be worked out from the old one.
          const QImage still = d->turnedStill();
          // The answer is set before the entry is triggered, since the trigger opens the dialog
          // and the checks after it need its outcome.
          recorder_->answerDialog([&](QDialog *dialog) {
            auto *adjust = dynamic_cast<TdlgAdjustBase *>(dialog);
            EXPECT_NE(adjust, nullptr);
            if (!adjust) return int(QDialog::Rejected);
            EXPECT_EQ(kind == 1, dynamic_cast<TdlgAdjust *>(dialog) != nullptr);
            adjust->show();
            adjust->MBri->setText(QStringLiteral("20"));
            SaveTestShot(adjust, kind == 1 ? QStringLiteral("-adjust") : QStringLiteral("-smalladjust"));
            QTest::mouseClick(adjust->btOK, Qt::LeftButton);
            return adjust->result();
          });
          old->trigger();
          QImage expected;
          AdjustBitmapColours(still, expected, 0, 20, 0, 0, 0, 0);
          // The older dialog changes the still itself. The column's own values work differently:
          // they lie on top of a still that stays as it was.
          EXPECT_EQ(d->turnedStill(), expected);
          EXPECT_EQ(d->displayedPicture(), expected);
          EXPECT_EQ(d->arrivedStill(), expected);
          EXPECT_FALSE(framed.isEmpty());
          SaveTestShot(d, kind == 1 ? QStringLiteral("-standard") : QStringLiteral("-signature"));
          return false;
        },
        kind);
  }
}

TEST_F(classicbridge, ReCropPresetsTheClassicValues) {
  QImage held = Bands({600, 800});
  UiRecorder recorder;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    // The record given to ReCrop below, contrast 10 and brightness 5, fills the first two classic
    // values; those it does not name are 0. They already act on the picture before the classic set
    // is chosen.
    EXPECT_EQ(d->classicValues(), (ClassicAdjustValues{10, 5, 0, 0, 0}));
    QImage expected;
    AdjustBitmapColours(d->turnedStill(), expected, 10, 5, 0, 0, 0, 0);
    EXPECT_EQ(d->displayedPicture(), expected);
    d->SetControlSet(2);
    SaveTestShot(d, QStringLiteral("-classic"));
    return false;
  });
  TdlgCapture capture;
  EXPECT_FALSE(capture.ReCrop(1, held, QStringLiteral("Contrast=10\tBrightness=5\t")));
}
