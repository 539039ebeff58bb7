// The capture dialog, offscreen, with files as the source: status bar,
// OK and "Avbryt", the split scan on one instance, PDFs, zoom buttons, the
// eraser, the colour count and the buttons held back while a chooser waits.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "capture/pdf_import.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/pdf_page_select.h"
#include "tests/capture/capture_dialog_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"
#include "tests/support/time_scale.h"

namespace {

// The PDF plug-in is unloaded after each test, so a test can't depend on one that an earlier test
// loaded. The pictures and PDFs live in dir_, which is removed together with the fixture.
class dialog : public ::testing::Test {
 protected:
  void TearDown() override { UnloadPdfPlugin(); }
  QTemporaryDir dir_;
};

// Counts file chooser requests alone, leaving out the other recorded calls, so a test can prove
// that a second call on the dialog asked for no file.
int ChooserCalls(const UiRecorder &recorder) {
  int count = 0;
  for (const UiRecorder::Call &call : recorder.calls())
    if (call.kind == UiRecorder::Kind::ChooseFiles) ++count;
  return count;
}

// Writes A4 pages that are each filled with one colour, so a page can be recognised by a single
// pixel. Margins of zero put the origin at the page corner, and at 72 dpi the fill covers the full
// page rectangle.
QString MakePdf(const QString &path, int pages) {
  const QColor colours[] = {QColor(200, 30, 30), QColor(30, 160, 30), QColor(30, 30, 200)};
  QPdfWriter writer(path);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setResolution(72);
  QPainter painter(&writer);
  for (int i = 0; i < pages; ++i) {
    // The painter opens the first page itself; calling newPage for it too would put an empty page
    // in front.
    if (i > 0) writer.newPage();
    painter.fillRect(QRect(QPoint(0, 0), writer.pageLayout().fullRectPixels(72).size()), colours[i % 3]);
  }
  // Ending the painter completes the document, so the file can be read as soon as the path is
  // returned.
  painter.end();
  return path;
}

}  // namespace

TEST_F(dialog, FilePhoto) {
  const QString file = WritePicture(dir_, "photo.jpg", BlockPicture({2400, 1800}));
  UiRecorder recorder;
  // Answers are queued before GetImageTw is called and run inside it: the chooser answer first,
  // then the body given to AnswerCapture.
  recorder.answerFilesWith([&](const FileChooserRequest &request) {
    EXPECT_EQ(request.fileName, file);  // the proposed name
    EXPECT_TRUE(request.filter.startsWith(QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp *.pdf)")));
    return QStringList{file};
  });
  QImage shown;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Importera Foto"));
    EXPECT_EQ(d->laOrgSize->text(), QStringLiteral("Orginalstorlek: 2400 x 1800"));
    // The frame 360 x 480 at scale 3.75 covers 1350 x 1800 source pixels, and the zoom label shows
    // the inverse, 1 / 3.75 = 27 %.
    EXPECT_EQ(d->laSize->text(), QStringLiteral("Storlek: 1350 x 1800 (1143 dpi)"));
    EXPECT_EQ(d->laZoom->text(), QStringLiteral("Zoom: 27%"));
    EXPECT_EQ(d->spCap->text(), QStringLiteral("Öppna fil"));
    EXPECT_TRUE(d->btOK->isEnabled());
    // A missing resource would give a null pixmap, so this tells a lost image file apart from a
    // cursor that was not set.
    EXPECT_FALSE(QPixmap(QStringLiteral(":/capture/images/zoom2.png")).isNull());
    EXPECT_EQ(d->pIm->cursor().shape(), Qt::BitmapCursor);
    // Kept for the comparison after the call. JPEG changes the pixels, so the result has to be
    // measured against the picture as decoded, not against BlockPicture.
    shown = d->displayedPicture();
    SaveTestShot(d);
    return true;
  });
  TdlgCapture capture;
  CaptureRequest request;
  request.kind = 1;
  request.caption = QStringLiteral("Importera Foto");
  request.fileSource = file;
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(request, got));
  EXPECT_EQ(got.size(), QSize(1350, 1800));
  // The display starts at left -140, which is 140 * 3.75 = 525 source pixels cut off on the left.
  EXPECT_EQ(got, shown.copy(525, 0, 1350, 1800));

  // "Avbryt" leaves the caller's picture as it was.
  recorder.answerFiles({file});
  AnswerCapture(recorder, [](TdlgCapture *) { return false; });
  const QImage before = got;
  EXPECT_FALSE(capture.GetImageTw(request, got));
  EXPECT_EQ(got, before);

  // A cancelled chooser and a file no loader reads end the call at once.
  const QString text = dir_.filePath(QStringLiteral("text.jpg"));
  // The name ends in .jpg but the content is plain text, so the failure has to come from reading
  // the file.
  ASSERT_TRUE(WriteFileBytes(text, "not a picture"));
  // One chooser answer for each of the two calls below: an empty list stands for a cancelled
  // chooser, then comes the unreadable file. No dialog body is queued for either.
  recorder.answerFiles(QStringList());
  recorder.answerFiles({text});
  EXPECT_FALSE(capture.GetImageTw(request, got));
  EXPECT_FALSE(capture.GetImageTw(request, got));
  EXPECT_EQ(got, before);
}

TEST_F(dialog, SplitScanOnOneInstance) {
  const QString file = WritePicture(dir_, "scan.jpg", BlockPicture({2000, 1500}));
  UiRecorder recorder;
  // A single file answer for two dialog runs: the signature call must work on the scan kept by the
  // photo call.
  recorder.answerFiles({file});
  AnswerCapture(recorder, [](TdlgCapture *) { return true; });
  AnswerCapture(recorder, [](TdlgCapture *d) {
    EXPECT_EQ(d->geometry().frame(), QSize(360, 90));
    return true;
  });
  TdlgCapture capture;
  CaptureRequest photo;
  photo.kind = 1;
  photo.split = 70;
  photo.vertical = true;
  photo.keep = true;
  QImage photoResult;
  ASSERT_TRUE(capture.GetImageTw(photo, photoResult));
  EXPECT_EQ(photoResult.size(), QSize(1125, 1500));
  // The scan is compared as the dialog holds it, because the JPEG file does not give back the
  // generated pixels exactly.
  const QImage scan = capture.keptScan();
  ASSERT_EQ(scan.size(), QSize(2000, 1500));
  EXPECT_EQ(photoResult, scan.copy(0, 0, 1125, 1500));

  // The copy takes over the vertical direction, which must match the photo call for the rest of
  // the scan to be on the right.
  CaptureRequest signature = photo;
  signature.kind = 2;
  signature.split = 100;
  signature.keep = false;
  QImage signatureResult;
  ASSERT_TRUE(capture.GetImageTw(signature, signatureResult));
  EXPECT_EQ(ChooserCalls(recorder), 1);
  EXPECT_EQ(signatureResult.size(), QSize(600, 150));
  // The photo part ends at 70 % of 2000 = 1400, which leaves 600 pixels. At 4:1 the cut is 150
  // high and centred, so it starts at (1500 - 150) / 2 = 675.
  EXPECT_EQ(signatureResult, scan.copy(1400, 675, 600, 150));

  // Without a photo call nothing was kept: false, nothing cut, nothing asked.
  TdlgCapture other;
  QImage untouched;
  EXPECT_FALSE(other.GetImageTw(signature, untouched));
  EXPECT_TRUE(untouched.isNull());
  EXPECT_EQ(ChooserCalls(recorder), 1);
}

TEST_F(dialog, PdfPages) {
  const QString one = MakePdf(dir_.filePath(QStringLiteral("one.pdf")), 1);
  const QString three = MakePdf(dir_.filePath(QStringLiteral("three.PDF")), 3);
  UiRecorder recorder;
  // A PDF with one page goes straight to the capture dialog, so no answer for a page chooser is
  // queued.
  recorder.answerFiles({one});
  QSize still;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    still = d->arrivedStill().size();
    return true;
  });
  TdlgCapture capture;
  CaptureRequest request;
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(request, got));
  // A4 is 210 x 297 mm, which at 300 dpi gives 2480 x 3508 pixels; one pixel is allowed for
  // rounding.
  EXPECT_NEAR(still.width(), 2480, 1);
  EXPECT_NEAR(still.height(), 3508, 1);

  recorder.answerFiles({three});
  // With several pages the page chooser comes before the capture dialog, so its answer has to be
  // queued first.
  recorder.answerDialog([](QDialog *d) {
    auto *select = dynamic_cast<TdlgGsPdfSelect *>(d);
    EXPECT_NE(select, nullptr);
    // ASSERT macros return void and can't be used in a lambda that returns int, so a wrong dialog
    // is reported above and left here.
    if (!select) return int(QDialog::Rejected);
    select->show();
    // A page chosen counts once the dialog is ready, 100 ms after it shows.
    EXPECT_TRUE(QTest::qWaitFor([select] { return select->Ready(); }, ScaledMs(60000)));
    select->udPage->setValue(2);
    return int(QDialog::Accepted);
  });
  QColor middle;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    const QImage &picture = d->arrivedStill();
    // The middle of the page lies far from the borders. Page 2 is the green one, (30, 160, 30),
    // and the checks below leave 8 per channel for rendering.
    middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    return true;
  });
  ASSERT_TRUE(capture.GetImageTw(request, got));
  EXPECT_NEAR(middle.green(), 160, 8);
  EXPECT_NEAR(middle.red(), 30, 8);

  // A cancelled page chooser ends the call.
  recorder.answerFiles({three});
  // No capture dialog body is queued, as the call has to end with the page chooser.
  recorder.answerDialog(int(QDialog::Rejected));
  const QImage before = got;
  EXPECT_FALSE(capture.GetImageTw(request, got));
  EXPECT_EQ(got, before);
}

TEST_F(dialog, ZoomButtonsMouseAndEraser) {
  const QString file = WritePicture(dir_, "photo.bmp", BlockPicture({1200, 1600}));
  UiRecorder recorder;
  recorder.answerFiles({file});
  AnswerCapture(recorder, [](TdlgCapture *d) {
    // 1200 x 1600 has the frame's own 3:4 shape, so the display starts at exactly 360 x 480.
    const int height = d->geometry().display().height();
    // Shift selects the fine step of 1.01 instead of 1.1: 480 becomes 485, the plain click then
    // gives 534, and zooming out leads back to 485.
    QTest::mouseClick(d->spZoomIn, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(d->geometry().display().height(), qRound(height * 1.01));
    const int fine = d->geometry().display().height();
    QTest::mouseClick(d->spZoomIn, Qt::LeftButton);
    EXPECT_EQ(d->geometry().display().height(), qRound(fine * 1.1));
    QTest::mouseClick(d->spZoomOut, Qt::LeftButton);
    EXPECT_EQ(d->geometry().display().height(), fine);

    // Dragging moves the picture, clamped to the frame.
    const int left = d->geometry().left();
    QTest::mousePress(d->pIm, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(d->pIm, QPoint(90, 100));
    QTest::mouseRelease(d->pIm, Qt::LeftButton, {}, QPoint(90, 100));
    // The display is just about 364 pixels wide here, so a drag of 10 to the left stops at the
    // limit near -4.
    EXPECT_EQ(d->geometry().left(), std::max(left - 10, 360 - d->geometry().display().width()));
    EXPECT_TRUE(d->btZoomUndo->isEnabled());
    // A right-drag mark of 40 x 40 zooms in by 480 / 40.
    const int before = d->geometry().display().height();
    QTest::mousePress(d->pIm, Qt::RightButton, {}, QPoint(100, 100));
    QTest::mouseMove(d->pIm, QPoint(140, 140));
    QTest::mouseRelease(d->pIm, Qt::RightButton, {}, QPoint(140, 140));
    EXPECT_EQ(d->geometry().display().height(), qRound(before * 12.0));
    QTest::mouseClick(d->btZoomUndo, Qt::LeftButton);
    // The undo goes back to the whole fitted picture, not one step.
    EXPECT_EQ(d->geometry().display(), QSize(360, 480));
    EXPECT_FALSE(d->btZoomUndo->isEnabled());

    // Erase marked, then undo.
    const QImage original = d->displayedPicture();
    // In cut mode a left drag sets a mark; before this click the same drag moved the picture.
    QTest::mouseClick(d->btCutMode, Qt::LeftButton);
    EXPECT_TRUE(d->paCutBar->isVisibleTo(d));
    QTest::mousePress(d->pIm, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseMove(d->pIm, QPoint(90, 100));
    QTest::mouseRelease(d->pIm, Qt::LeftButton, {}, QPoint(90, 100));
    EXPECT_TRUE(d->spMarkCut->isEnabled());
    const QRect erased = d->geometry().EraseRect(d->mark());
    // The mark is 60 x 60 at (30, 40), and the scale is 1600 / 480 = 3.33, so it covers 200 x 200
    // source pixels from (100, 133).
    EXPECT_EQ(erased, QRect(100, 133, 200, 200));
    QTest::mouseClick(d->spMarkCut, Qt::LeftButton);
    const QImage cut = d->displayedPicture();
    EXPECT_EQ(cut.pixel(erased.center()), qRgb(255, 255, 255));
    EXPECT_EQ(cut.pixel(10, 10), original.pixel(10, 10));
    // The still behind the display must carry the erasure too, not just the picture on screen.
    EXPECT_EQ(d->turnedStill(), cut);
    // Cutting uses up the mark, so the button stays off until a new one is drawn.
    EXPECT_FALSE(d->spMarkCut->isEnabled());
    EXPECT_TRUE(d->spMarkUndo->isEnabled());
    QTest::mouseClick(d->spMarkUndo, Qt::LeftButton);
    EXPECT_EQ(d->displayedPicture(), original);
    EXPECT_FALSE(d->spMarkUndo->isEnabled());

    // Erase everything outside a mark.
    QTest::mousePress(d->pIm, Qt::LeftButton, {}, QPoint(30, 40));
    QTest::mouseMove(d->pIm, QPoint(90, 100));
    QTest::mouseRelease(d->pIm, Qt::LeftButton, {}, QPoint(90, 100));
    QTest::mouseClick(d->spMarkCutNot, Qt::LeftButton);
    EXPECT_EQ(d->displayedPicture().pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(d->displayedPicture().pixel(erased.center()), original.pixel(erased.center()));

    // Turning: +90 twice and once more reaches -90; the label follows.
    for (int i = 0; i < 3; ++i) QTest::mouseClick(d->btRotRight90, Qt::LeftButton);
    // Three quarter turns make 270, which is brought into range as -90.
    EXPECT_EQ(d->angle(), -90);
    EXPECT_EQ(d->laAng->text(), QStringLiteral("-90"));
    // The turned still sits on a square with the longer side, 1600; the reset brings back 1200 x
    // 1600.
    EXPECT_EQ(d->turnedStill().size(), QSize(1600, 1600));
    QTest::mouseClick(d->btRotReset, Qt::LeftButton);
    EXPECT_EQ(d->angle(), 0);
    EXPECT_EQ(d->turnedStill().size(), QSize(1200, 1600));
    return true;
  });
  TdlgCapture capture;
  CaptureRequest request;
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(request, got));
}

TEST_F(dialog, ColourCountAndItsBudget) {
  QImage twoColours(300, 400, QImage::Format_RGB32);
  twoColours.fill(Qt::white);
  // The painter is a temporary that ends with this statement, so the image is finished before it
  // is written. BMP stores it without loss, which keeps the count at exactly two colours.
  QPainter(&twoColours).fillRect(0, 0, 150, 400, Qt::black);
  const QString bmp = WritePicture(dir_, "two.bmp", twoColours);
  const QString other = WritePicture(dir_, "other.bmp", BlockPicture({300, 400}));
  UiRecorder recorder;
  // The first answer serves the opening of the dialog, the other two the clicks on spCap.
  recorder.answerFiles({bmp});
  recorder.answerFiles({other});
  recorder.answerFiles({bmp});
  AnswerCapture(recorder, [](TdlgCapture *d) {
    EXPECT_EQ(d->laColours->text(), QStringLiteral("Färger: 2"));
    // No count can finish within a negative budget, so the next picture makes the dialog give up
    // counting.
    d->colourCountBudgetMs = -1;
    QTest::mouseClick(d->spCap, Qt::LeftButton);
    EXPECT_EQ(d->laColours->text(), QStringLiteral("Färger: 0"));
    // Switched off for the rest of the dialog, whatever the budget.
    d->colourCountBudgetMs = 60000;
    // This loads the two-colour picture again, which was counted as 2 at the start; 0 shows that
    // the count stays off despite the large budget.
    QTest::mouseClick(d->spCap, Qt::LeftButton);
    EXPECT_EQ(d->laColours->text(), QStringLiteral("Färger: 0"));
    return false;
  });
  TdlgCapture capture;
  QImage got;
  EXPECT_FALSE(capture.GetImageTw(CaptureRequest(), got));
}

TEST_F(dialog, ButtonsWaitWhileTheChooserIsOpen) {
  const QString file = WritePicture(dir_, "photo.bmp", BlockPicture({600, 800}));
  UiRecorder recorder;
  recorder.answerFiles({file});
  // Set inside the nested chooser answer, so the test can't pass if that answer was never run.
  bool checked = false;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    // Queued from within the body because it needs the open dialog. It runs during the click on
    // spCap below, while the dialog is still waiting for a file.
    recorder.answerFilesWith([&, d](const FileChooserRequest &) {
      EXPECT_TRUE(d->acquiring());
      EXPECT_FALSE(d->btOK->isEnabled());
      EXPECT_FALSE(d->btCancel->isEnabled());
      EXPECT_FALSE(d->spCap->isEnabled());
      // Neither closing nor Escape ends the dialog meanwhile.
      d->close();
      QTest::keyClick(d, Qt::Key_Escape);
      EXPECT_TRUE(d->isVisible());
      checked = true;
      // An empty list cancels the chooser, so the picture already loaded stays in place.
      return QStringList();
    });
    // The click returns after the chooser has been answered, so the checks that follow see the
    // buttons released again.
    QTest::mouseClick(d->spCap, Qt::LeftButton);
    EXPECT_TRUE(d->btOK->isEnabled());
    EXPECT_TRUE(d->spCap->isEnabled());
    EXPECT_FALSE(d->acquiring());
    return true;
  });
  TdlgCapture capture;
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(CaptureRequest(), got));
  EXPECT_TRUE(checked);
  // The first picture survived the cancelled chooser; at 3:4 it fills the frame and comes back
  // whole.
  EXPECT_EQ(got.size(), QSize(600, 800));
}
