/*
 * Checks how pictures reach a page or a view: decoding bytes by file name, fitting them into a
 * box, painting them, placing controls from their Hint, and reading layout sizes from files. Much
 * of the code under test takes its input from the shared Engine() state, such as the zoom, the
 * view offset and the last logo, so a test sets those before the call that reads them. Message
 * boxes are caught by UiRecorder, and their answers are queued before the call that shows them.
 */
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include "common/messages/message_boxes.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/reader/image_placement.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

using images = EngineTest;

QByteArray Encode(const QImage &image, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, format).write(image);
  return bytes;
}

TEST_F(images, FitPictureRectTable) {
  // With keep set, the longer side fills the box: 400 x 100 becomes 200 x 50. The spare 150 goes
  // above it for a lower anchor (y 20 + 150 = 170), half of it for Center (95), none for an upper
  // one. A tall picture moves sideways by the same rule, to x 160 or 85. Without keep the whole
  // box is filled and the anchor has no effect.
  struct Case {
    int pw, ph;
    bool keep;
    const char *anchor;
    QRect out;
  };
  // Box at (10, 20), 200 x 200.
  const std::vector<Case> cases = {
      {400, 100, true, "LowerRight", QRect(10, 170, 200, 50)},
      {400, 100, true, "lowerleft", QRect(10, 170, 200, 50)},
      {400, 100, true, "Center", QRect(10, 95, 200, 50)},
      {400, 100, true, "UpperRight", QRect(10, 20, 200, 50)},
      {400, 100, true, "", QRect(10, 20, 200, 50)},
      {100, 400, true, "UpperRight", QRect(160, 20, 50, 200)},
      {100, 400, true, "Center", QRect(85, 20, 50, 200)},
      {100, 400, true, "LowerLeft", QRect(10, 20, 50, 200)},
      {300, 300, true, "Center", QRect(10, 20, 200, 200)},
      {400, 100, false, "Center", QRect(10, 20, 200, 200)},
      {199, 400, true, "Center", QRect(60, 20, 100, 200)},  // 99.5 to 100, 50 offset
      {201, 400, true, "Center", QRect(60, 20, 100, 200)},  // 100.5 to 100
  };
  for (const Case &c : cases) {
    // All rows fail on this same line, so the message names the row.
    EXPECT_EQ(FitPictureRect(10, 20, 200, 200, c.pw, c.ph, c.keep, c.anchor), c.out)
        << c.pw << "x" << c.ph << " " << c.anchor;
  }
}

TEST_F(images, LoadImageFromStreamByFileName) {
  UiRecorder recorder;
  QImage png(8, 4, QImage::Format_ARGB32);
  png.fill(Qt::transparent);
  const QByteArray pngBytes = Encode(png, "png");
  Picture picture;
  EXPECT_TRUE(LoadImageFromStream(picture, "logo.PNG", &pngBytes));
  EXPECT_EQ(picture.kind(), Picture::Kind::Png);
  EXPECT_EQ(qAlpha(picture.image().pixel(0, 0)), 0);
  // The extension counts as well as the content: the bytes that loaded as logo.PNG are refused
  // under a gif name.
  EXPECT_FALSE(LoadImageFromStream(picture, "logo.gif", &pngBytes));
  // Twenty bytes hold the whole PNG signature but break off inside the header chunk, so the data
  // looks like PNG and still cannot be decoded.
  const QByteArray cut = pngBytes.left(20);
  EXPECT_FALSE(LoadImageFromStream(picture, "logo.png", &cut));  // quietly
  EXPECT_TRUE(recorder.boxes().empty());

  // No stream: the last logo read; empty: the message.
  Engine().LastLogoStream = Encode(QImage(6, 6, QImage::Format_RGB32), "jpeg");
  EXPECT_TRUE(LoadImageFromStream(picture, "photo.jpeg"));
  EXPECT_EQ(picture.size(), QSize(6, 6));
  const QByteArray empty;
  // One answer is queued for each load that is expected to show a box.
  recorder.answerBox(IDOK);
  EXPECT_FALSE(LoadImageFromStream(picture, "x.bmp", &empty));
  recorder.answerBox(IDOK);
  const QByteArray notMeta("not a metafile");
  EXPECT_FALSE(LoadImageFromStream(picture, "x.emf", &notMeta));
  // Stops the test on a wrong count, since the lines below index into the list.
  ASSERT_EQ(recorder.boxes().size(), 2u);
  EXPECT_EQ(recorder.boxes()[0].text, "Failed to open x.bmp");
  EXPECT_EQ(recorder.boxes()[1].text, "Failed to open x.emf");
  EXPECT_EQ(picture.size(), QSize(6, 6));  // left as it was

  // The view loads PNG too.
  ImageControl control;
  LoadImageFromStreamForView(control, "logo.png", &pngBytes);
  EXPECT_EQ(control.picture().kind(), Picture::Kind::Png);
}

TEST_F(images, DrawingIntoFittedRectangles) {
  Picture picture;
  QImage red(40, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  picture.setImage(red);
  QImage page(100, 100, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter canvas(&page);
  // The 40 x 10 picture grows to 100 x 25 and sits at the bottom, covering rows 75 to 99. That is
  // why row 10 stays white and row 85 is red.
  EXPECT_TRUE(DrawGraphicFitted(canvas, 0, 0, true, "LowerLeft", picture, 100, 100));
  EXPECT_TRUE(StretchDrawFitted(0, 0, 100, false, "", canvas, Picture(), 100) == false);
  canvas.end();
  EXPECT_EQ(page.pixel(50, 10), qRgb(255, 255, 255));
  EXPECT_EQ(page.pixel(50, 85), qRgb(255, 0, 0));

  // Only the leftmost column is opaque. The picture is as large as the page, so nothing is scaled
  // and the column stays at x 0.
  QImage halfSeen(10, 10, QImage::Format_ARGB32);
  halfSeen.fill(Qt::transparent);
  for (int y = 0; y < 10; ++y) halfSeen.setPixel(0, y, qRgba(0, 0, 255, 255));
  Picture png;
  png.setImage(halfSeen, Picture::Kind::Png);
  QImage over(10, 10, QImage::Format_RGB32);
  over.fill(Qt::green);
  QPainter overCanvas(&over);
  DrawPngOverPage(0, 0, 10, true, "", overCanvas, png, 10);
  overCanvas.end();
  EXPECT_EQ(over.pixel(5, 5), qRgb(0, 255, 0));  // what was under shows through
  EXPECT_EQ(over.pixel(0, 5), qRgb(0, 0, 255));
}

TEST_F(images, PlaceImageControlInView) {
  ImageControl control;
  // The fields are separated by tabs and given in millimetres. At four units each, left 5 and top
  // 10 become 20 and 40, and the side of 20 becomes 80.
  control.picture().Hint = "typimg\ttop10\tlft5\twid20\thei20\tposCenter";
  PlaceImageControl(control, false);
  EXPECT_EQ(control.geometry(), QRect(20, 40, 80, 80));  // quarter millimetres at zoom 100
  QImage wide(40, 20, QImage::Format_RGB32);
  control.picture().setImage(wide);
  // The offset is added before the zoom: (20 + 4) * 0.5 = 12, and the box shrinks to 40 x 40 with
  // its top at 20. The 2:1 picture is then centred in it, 10 lower when wide and 10 further right
  // when turned.
  Engine().ViewZoomPercent = 50;
  Engine().ViewOffsetLeft = 4;
  PlaceImageControl(control, false);
  EXPECT_EQ(control.geometry(), QRect(12, 30, 40, 20));
  PlaceImageControl(control, true);  // shown turned: tall
  EXPECT_EQ(control.geometry(), QRect(22, 20, 20, 40));

  control.setGeometry(0, 0, 100, 100);
  FitControlToPicture(control, 1.0);  // picture 2:1 wider than the box
  EXPECT_EQ(control.size(), QSize(100, 50));

  CreatePrintImages();
  ASSERT_TRUE(Engine().PrintPhotoImage && Engine().PrintSignatureImage);
  Engine().PrintPhotoImage->setImage(wide);
  // A second call must keep the images that exist, or the photo set above would be lost.
  CreatePrintImages();
  EXPECT_FALSE(Engine().PrintPhotoImage->isEmpty());  // kept
  FreePrintImages();
  EXPECT_FALSE(Engine().PrintPhotoImage);
}

// With 0 as the last argument a file's own size is returned. With 1 the mal field is followed to
// the .vxm of that name in the same folder, and the last file reached gives the size. The walk
// ends at a name already met, at a missing file or at a file naming itself; only a missing first
// file makes the call fail. Both comma and point are read as the decimal sign.
TEST_F(images, LayoutSizeFollowsTemplatesUntilOneComesRound) {
  ScopedProgramFolder folder;
  const QString dir = folder.path();
  WriteBytes(dir + "/card.vxa", "typcsz\twid85,6\thei54\tmalA\r\n");
  WriteBytes(dir + "/A.vxm", "typcsz\twid210\thei297\tmalB\r\n");
  WriteBytes(dir + "/B.vxm", "typcsz\twid100.5\thei150\tmalA\r\n");
  WriteBytes(dir + "/lone.vxa", "typcsz\twid85,6\thei54\tmalMissing\r\n");
  WriteBytes(dir + "/self.vxm", "typcsz\twid10\thei20\tmalself\r\n");
  double w = 0, h = 0;
  ASSERT_TRUE(GetLayoutSize(dir + "/card.vxa", w, h, 0));
  EXPECT_DOUBLE_EQ(w, 85.6);
  EXPECT_DOUBLE_EQ(h, 54);
  // card -> A -> B -> A: stops at B.
  ASSERT_TRUE(GetLayoutSize(dir + "/card.vxa", w, h, 1));
  EXPECT_DOUBLE_EQ(w, 100.5);
  EXPECT_DOUBLE_EQ(h, 150);
  // The starting file counts as met too: A leads to B, and B names A again, so B's size stands.
  ASSERT_TRUE(GetLayoutSize(dir + "/A.vxm", w, h, 1));
  EXPECT_DOUBLE_EQ(w, 100.5);
  ASSERT_TRUE(GetLayoutSize(dir + "/lone.vxa", w, h, 1));
  EXPECT_DOUBLE_EQ(w, 85.6);
  ASSERT_TRUE(GetLayoutSize(dir + "/self.vxm", w, h, 1));
  EXPECT_DOUBLE_EQ(w, 10);
  EXPECT_FALSE(GetLayoutSize(dir + "/none.vxa", w, h, 1));
  // Millimetres are multiplied by four, and an exact half goes to the even neighbour. Two values
  // are needed, as 10.5 goes down and 11.5 goes up.
  EXPECT_EQ(MmToQuarterMm("2,625"), 10);  // 10.5 to the even 10
  EXPECT_EQ(MmToQuarterMm("2.875"), 12);  // 11.5 to 12
}

}  // namespace
