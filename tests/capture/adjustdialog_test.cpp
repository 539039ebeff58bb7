// The older adjustment dialogs "Justera", offscreen: value fields, knobs,
// keypad variants, grey scale with a variant, an untouched OK and the
// reduced dialog's preview shape.
#include "capture/ui/adjust_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "capture/colour_adjust.h"
#include "common/messages/message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// The two large rectangles cover all 400 by 300 pixels, which matters because a new QImage starts
// with undefined content. The yellow square spans x 150 to 249, across the seam at x 200, so both
// halves hold part of it.
QImage Picture() {
  QImage picture(400, 300, QImage::Format_RGB32);
  QPainter painter(&picture);
  painter.fillRect(0, 0, 200, 300, QColor(180, 90, 40));
  painter.fillRect(200, 0, 200, 300, QColor(30, 120, 200));
  painter.fillRect(150, 100, 100, 100, QColor(240, 240, 20));
  return picture;
}

// Each case starts from a dialog without values kept from an earlier case of
// the process.
class adjustdialog : public ::testing::Test {
 protected:
  void SetUp() override { ForgetAdjustDefaults(); }
  // Clearing afterwards as well keeps values from this fixture's dialogs away from tests of other
  // fixtures that run later in the same process.
  void TearDown() override { ForgetAdjustDefaults(); }
};

}  // namespace

TEST_F(adjustdialog, FieldsAndKnobs) {
  UiRecorder recorder;
  TdlgAdjust dialog;
  dialog.ImageToAdjust(Picture(), 0, 0, 400, 300);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Justera"));

  // The field corrects itself while the text is being set: 70 is over the limit, so it is
  // rewritten as 50. The knob follows, with top = 50 - value, here 0.
  dialog.MCon->setText(QStringLiteral("70"));
  EXPECT_EQ(dialog.MCon->text(), QStringLiteral("50"));
  EXPECT_EQ(dialog.knobs[0]->top(), 0);
  // A lone minus sign stays, because it may be the start of a negative number.
  dialog.MBri->setText(QStringLiteral("-"));
  EXPECT_EQ(dialog.MBri->text(), QStringLiteral("-"));
  // Each of these texts opens a message box and empties the field. The last one is made of digits
  // but does not fit a 32-bit int. The answer has to be queued before setText, since the box opens
  // inside that call.
  for (const char *bad : {"abc", "7a", "--5", "+", "99999999999"}) {
    SCOPED_TRACE(bad);
    recorder.answerBox(IDOK);
    dialog.MBriR->setText(QString::fromLatin1(bad));
    EXPECT_TRUE(dialog.MBriR->text().isEmpty());
    ASSERT_FALSE(recorder.boxes().empty());
    EXPECT_EQ(recorder.boxes().back().text, QStringLiteral("You can only use numerals here"));
  }
  // Keys in a field.
  dialog.MBriG->setText(QStringLiteral("5"));
  // Up adds 1, so 5 becomes 6. Page Down then takes away 10 and gives -4, which puts the knob at
  // 50 + 4 = 54.
  QTest::keyClick(dialog.MBriG, Qt::Key_Up);
  EXPECT_EQ(dialog.MBriG->text(), QStringLiteral("6"));
  QTest::keyClick(dialog.MBriG, Qt::Key_PageDown);
  EXPECT_EQ(dialog.MBriG->text(), QStringLiteral("-4"));
  EXPECT_EQ(dialog.knobs[3]->top(), 54);

  // A knob dragged beyond its track stops at 50 and -50.
  AdjustKnob *knob = dialog.knobs[4];
  // Read before the drag, because top() changes as the knob moves. Pressing 4 pixels below it
  // takes hold of the knob and not of the track.
  const int top = knob->top();
  QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(10, top + 4));
  QTest::mouseMove(knob, QPoint(10, top - 300));
  EXPECT_EQ(dialog.MBriB->text(), QStringLiteral("50"));
  EXPECT_TRUE(dialog.detailShown());
  QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(10, top - 300));
  EXPECT_EQ(dialog.MBriB->text(), QStringLiteral("50"));
  // After the drag the knob is at top 0, so y 4 hits it. No move event is sent this time: the
  // release alone has to bring the value to -50.
  QTest::mousePress(knob, Qt::LeftButton, {}, QPoint(10, 4));
  QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(10, 400));
  EXPECT_EQ(dialog.MBriB->text(), QStringLiteral("-50"));
  // A click on the track above the knob adds 10.
  QTest::mouseClick(knob, Qt::LeftButton, {}, QPoint(10, 20));
  // The knob was at the bottom, top 100, so y 20 lies on the track above it. The value goes one
  // step from -50 to -40 and does not jump to the clicked place, which would be 50 - 20 = 30.
  EXPECT_EQ(dialog.MBriB->text(), QStringLiteral("-40"));
  SaveTestShot(&dialog);
}

TEST_F(adjustdialog, KeypadVariantAndGreyScale) {
  UiRecorder recorder;
  const QImage picture = Picture();
  TdlgAdjust dialog;
  dialog.ImageToAdjust(picture, 50, 100, 200, 150);
  dialog.show();
  // The focus is on a button and not in a value field, so keypad 7 chooses the top left variant,
  // contrast and brightness +10, instead of being typed as text.
  dialog.btOK->setFocus();
  QTest::keyClick(dialog.btOK, Qt::Key_7, Qt::KeypadModifier);
  EXPECT_EQ(dialog.MCon->text(), QStringLiteral("10"));
  EXPECT_EQ(dialog.MBri->text(), QStringLiteral("10"));
  EXPECT_EQ(dialog.MBriR->text(), QStringLiteral("0"));
  EXPECT_EQ(dialog.laSignCon->text(), QStringLiteral("+"));
  EXPECT_EQ(dialog.laSignBri->text(), QStringLiteral("+"));
  EXPECT_FALSE(dialog.laColors->text().isEmpty());

  // Index 8 is the variant of keypad digit 3. Its -10 replaces the +10 from before; added together
  // they would give 0.
  QTest::mouseClick(dialog.variants[8], Qt::LeftButton);  // variant 3
  EXPECT_EQ(dialog.MCon->text(), QStringLiteral("-10"));
  EXPECT_EQ(dialog.MBri->text(), QStringLiteral("-10"));
  // Grey scale changes the picture mode and leaves the variant's values in their fields, so both
  // take effect in the result below.
  QTest::mouseClick(dialog.btGray, Qt::LeftButton);
  EXPECT_EQ(dialog.MCon->text(), QStringLiteral("-10"));
  EXPECT_EQ(dialog.MBri->text(), QStringLiteral("-10"));
  EXPECT_TRUE(dialog.btOriginal->isVisible());
  EXPECT_EQ(dialog.btOriginal->text(), QStringLiteral("Original"));
  EXPECT_EQ(dialog.FImMode, 1);
  SaveTestShot(&dialog, QStringLiteral("-grey"));
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));

  QImage caller = picture;
  dialog.MakeAdjustment(caller);
  // The expected picture is made in the same order: grey scale first, then contrast and brightness
  // -10. It is built from the whole picture, although the dialog was given a region of 200 by 150.
  QImage expected = picture;
  GrayScaleBitmap(expected);
  AdjustBitmapColours(expected, expected, -10, -10, 0, 0, 0, 0);
  EXPECT_EQ(caller, expected);

  // "Original" goes back.
  TdlgAdjust second;
  second.ImageToAdjust(picture, 0, 0, 400, 300);
  second.show();
  QTest::mouseClick(second.btHisto, Qt::LeftButton);
  EXPECT_EQ(second.FImMode, 2);
  // Going back sets the mode from 2 to 0 and hides the button again, as there is nothing left to
  // undo.
  QTest::mouseClick(second.btOriginal, Qt::LeftButton);
  EXPECT_EQ(second.FImMode, 0);
  EXPECT_FALSE(second.btOriginal->isVisible());
}

TEST_F(adjustdialog, UntouchedOkAndEmptyRegion) {
  UiRecorder recorder;
  // The RGB888 input makes the format visible: with all values at 0 the pixels stay the same, but
  // the result comes back as RGB32. QImage's comparison takes the format into account.
  QImage picture = Picture().convertToFormat(QImage::Format_RGB888);
  TdlgAdjust dialog;
  dialog.ImageToAdjust(picture, 0, 0, 400, 300);
  dialog.show();
  QTest::mouseClick(dialog.btOK, Qt::LeftButton);
  QImage caller = picture;
  dialog.MakeAdjustment(caller);
  EXPECT_EQ(caller, picture.convertToFormat(QImage::Format_RGB32));

  // An empty field counts 0.
  TdlgSmallAdjust small;
  small.ImageToAdjust(picture, 0, 0, 400, 300);
  small.show();
  small.MBri->clear();
  QImage plain = picture;
  small.MakeAdjustment(plain);
  EXPECT_EQ(plain, picture.convertToFormat(QImage::Format_RGB32));

  // A region partly outside is clipped; one of zero size changes nothing.
  TdlgSmallAdjust clipped;
  clipped.ImageToAdjust(picture, 200, 300, 400, 400);
  // The requested 400 by 400 is square, so the preview is square too.
  EXPECT_EQ(clipped.previewSize(), QSize(246, 246));
  TdlgSmallAdjust empty;
  empty.ImageToAdjust(picture, 0, 0, 0, 0);
  empty.show();
  empty.MBri->setText(QStringLiteral("30"));
  QImage untouched = picture;
  // Brightness 30 would show in any pixel it reached. With a region of zero size even the RGB888
  // format stays, unlike in the untouched OK above.
  empty.MakeAdjustment(untouched);
  EXPECT_EQ(untouched, picture);
}

TEST_F(adjustdialog, SmallDialogFitsItsPreview) {
  UiRecorder recorder;
  QImage wide(800, 200, QImage::Format_RGB32);
  wide.fill(QColor(100, 150, 200));
  TdlgSmallAdjust landscape;
  landscape.ImageToAdjust(wide, 0, 0, 400, 100);
  // The longer side becomes 246 and the other follows in proportion: 246 * 100 / 400 = 61.5,
  // rounded to 62.
  EXPECT_EQ(landscape.previewSize(), QSize(246, 62));
  EXPECT_EQ(landscape.imPreview->size(), QSize(246, 62));
  landscape.show();
  EXPECT_EQ(landscape.windowTitle(), QStringLiteral("Justera"));
  // The label's spelling differs from that of TdlgAdjust, which reads "Original". Both tests
  // compare the exact text.
  EXPECT_EQ(landscape.btOriginal->text(), QStringLiteral("Orginal"));
  EXPECT_EQ(landscape.preview().size(), QSize(246, 62));
  SaveTestShot(&landscape);
  QImage tall(500, 500, QImage::Format_RGB32);
  tall.fill(Qt::white);
  TdlgSmallAdjust portrait;
  // The picture is square but the region is 100 by 400, so the tall preview shows that the shape
  // comes from the region.
  portrait.ImageToAdjust(tall, 0, 0, 100, 400);
  EXPECT_EQ(portrait.previewSize(), QSize(62, 246));
}
