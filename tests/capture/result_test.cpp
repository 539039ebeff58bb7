// What the capture dialog hands back on OK (the framed part at full
// resolution, cut down to a target pixel size), and AcquireImage's centre
// cut of a file picked without the dialog.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "capture/crop_geometry.h"
#include "capture/ui/capture_dialog.h"
#include "tests/capture/capture_dialog_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

class result : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(result, FramedPartAtFullResolutionCutDownToTheTarget) {
  const QImage picture = BlockPicture({1200, 1600});
  struct Case {
    const char *proportion;
    QSize expected;
  };
  // Shown whole in 360 x 480: the whole picture; the millimetre target of
  // 354 x 472 pixels; a ratio only changes nothing.
  const Case cases[] = {{"", {1200, 1600}}, {"30:40\t300", {354, 472}}, {"3:4", {1200, 1600}}};
  const QString file = WritePicture(dir_, "photo.bmp", picture);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.proportion);
    UiRecorder recorder;
    recorder.answerFiles({file});
    AnswerCapture(recorder, [](TdlgCapture *d) {
      EXPECT_EQ(d->geometry().frame(), QSize(360, 480));
      return true;
    });
    TdlgCapture dialog;
    CaptureRequest request;
    request.kind = 1;
    request.proportion = QString::fromUtf8(c.proportion);
    QImage got;
    ASSERT_TRUE(dialog.GetImageTw(request, got));
    EXPECT_EQ(got.size(), c.expected);
    EXPECT_EQ(got.format(), QImage::Format_RGB32);
    if (c.expected == picture.size()) EXPECT_EQ(got, picture);
  }
}

TEST_F(result, RegionNarrowerThanTheTargetKeepsItsSize) {
  QImage held = BlockPicture({1200, 1600});
  UiRecorder recorder;
  QSize cut;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    for (int i = 0; i < 14; ++i) QTest::mouseClick(d->spZoomIn, Qt::LeftButton);
    cut = d->geometry().CutSize();
    return true;
  });
  TdlgCapture dialog;
  ASSERT_TRUE(dialog.ReCrop(1, held, QStringLiteral("Proportion=30:40;300")));
  EXPECT_LT(cut.width(), 354);
  EXPECT_EQ(held.size(), cut);
}

TEST_F(result, ReCropOfAnEmptyPictureShowsNothing) {
  UiRecorder recorder;  // a dialog would fail the test
  TdlgCapture dialog;
  QImage empty;
  EXPECT_FALSE(dialog.ReCrop(1, empty, QString()));
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_F(result, AcquireImageCutsTheMiddle) {
  const QImage picture = BlockPicture({1000, 1000});
  const QString file = WritePicture(dir_, "scan.jpg", picture);
  QImage decoded(file);
  decoded = decoded.convertToFormat(QImage::Format_RGB32);
  struct Case {
    int kind;
    const char *params;
    QRect cut;
  };
  const Case cases[] = {
      {1, "", {125, 0, 750, 1000}},
      {2, "", {0, 375, 1000, 250}},
      {0, "", {0, 0, 1000, 1000}},
      {1, "Proportion=300:400;px", {350, 300, 300, 400}},
      {1, "Proportion=1:1", {0, 0, 1000, 1000}},
      {1, "Proportion=3:0", {125, 0, 750, 1000}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.params);
    UiRecorder recorder;
    recorder.answerFiles({file});
    QImage bitmap;
    ASSERT_TRUE(AcquireImage(CaptureMethodCode::File, QString::fromUtf8(c.params), bitmap, c.kind));
    EXPECT_EQ(bitmap.size(), c.cut.size());
    EXPECT_EQ(bitmap, decoded.copy(c.cut));
  }

  // A cancelled chooser, a file no loader reads and a method not served
  // here leave the bitmap as it was.
  const QString broken = dir_.filePath(QStringLiteral("broken.jpg"));
  ASSERT_TRUE(WriteFileBytes(broken, QByteArray("this is text, not a picture")));
  const QString cutShort = dir_.filePath(QStringLiteral("cut.jpg"));
  ASSERT_TRUE(WriteFileBytes(cutShort, ReadFileBytes(file).left(200)));
  QImage bitmap(5, 5, QImage::Format_RGB32);
  bitmap.fill(Qt::yellow);
  const QImage before = bitmap;
  UiRecorder recorder;
  recorder.answerFiles(QStringList());
  recorder.answerFiles({broken});
  recorder.answerFiles({cutShort});
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(AcquireImage(CaptureMethodCode::File, QString(), bitmap, 1));
  EXPECT_FALSE(AcquireImage(CaptureMethodCode::SignaturePad, QString(), bitmap, 2));
  EXPECT_EQ(bitmap, before);
}
