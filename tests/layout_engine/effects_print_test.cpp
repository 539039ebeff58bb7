// The print and display paths of the image effects: a picture with an
// object's layout line processed for its box over a readable canvas, and an
// image control processed on screen with its cache of the untouched picture.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "common/text/errors.h"
#include "layout_engine/images/image_control.h"
#include "layout_engine/images/image_effects.h"
#include "layout_engine/images/picture.h"
#include "layout_engine/view/layout_control.h"
#include "layout_engine/view/overlap_capture.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/layout_engine/view_test_support.h"
#include "tests/support/test_support.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// 20 x 10: white, with a blue block in the middle (x 5..14, y 2..7).
QImage BlueOnWhite() {
  QImage image(20, 10, QImage::Format_RGB32);
  image.fill(kWhite);
  for (int y = 2; y < 8; ++y)
    for (int x = 5; x < 15; ++x) image.setPixel(x, y, kBlue);
  return image;
}

Picture PictureWith(const QString &line, const QImage &image = BlueOnWhite()) {
  Picture picture;
  picture.setImage(image);
  picture.Hint = line;
  return picture;
}

// A canvas of 40 x 30, red, with the object's box at (10, 10).
QImage RedCanvas() {
  QImage canvas(40, 30, QImage::Format_RGB32);
  canvas.fill(kRed);
  return canvas;
}

// A stretching image control of the form at (10, 10), 20 x 10, showing
// BlueOnWhite with the layout line.
ImageControl *ImageOn(QWidget &form, const QString &line) {
  auto *control = new ImageControl(&form);
  control->setGeometry(10, 10, 20, 10);
  control->setStretch(true);
  control->picture().setImage(BlueOnWhite());
  control->picture().Hint = line;
  return control;
}

}  // namespace

TEST(effects, PrintWithoutEffectsLeavesThePicture) {
  ScopedLogFile log(QStringLiteral("printlog.txt"));
  const QImage canvas = RedCanvas();
  for (const char *line : {"typfim\tdatlogo.png\t", "typfim\topa0\t", "typfim\ttrp0\tImFx=\t"}) {
    Picture picture = PictureWith(QString::fromLatin1(line));
    EXPECT_TRUE(MakeImageAdvancedPrintBitmap(10, 10, 40, 20, &picture, &canvas)) << line;
    EXPECT_EQ(picture.image(), BlueOnWhite()) << line;  // not even resized
  }
  EXPECT_TRUE(log.text().contains(QStringLiteral("MakeImageAdvancedPrintBitmap dat: typ=fim\tdat=logo.png, hasadv: not")))
      << log.text().toStdString();
  EXPECT_FALSE(MakeImageAdvancedPrintBitmap(0, 0, 1, 1, nullptr, &canvas));
  EXPECT_TRUE(log.text().contains(QStringLiteral("MakeImageAdvancedPrintBitmap0 nil")));
}

// Each case: the layout line, the expected result, and the pixels expected at
// a white ground point (2, 1) and a blue point (10, 5) of the 20 x 10 box,
// printed over the red canvas (with) and without a canvas.
TEST(effects, PrintOverTheCanvas) {
  struct Case {
    const char *line;
    bool result;
    QRgb ground, block;
  };
  const QRgb halfRedHalfBlue = qRgb(128, 0, 127);  // A = 128: 255 x 128 / 255, 255 x 127 / 255
  const QRgb halfRedHalfWhite = qRgb(255, 127, 127);
  const Case cases[] = {
      // opa 100 is an effect key but no blend: the picture as it was
      {"typfim\topa100\t", false, kWhite, kBlue},
      // the white ground from the lower left anchor lets the red through
      {"typfim\ttrp1\t", true, kRed, kBlue},
      {"typfim\ttrp1\ttpf0\t", true, kRed, kBlue},
      // opa 0 together with trp shows only the background
      {"typfim\ttrp1\topa0\t", true, kRed, kRed},
      {"typfim\topa50\tImFx=GrayScale\t", true, halfRedHalfWhite, qRgb(142, 14, 14)},
      {"typfim\ttrp5\topa50\t", true, halfRedHalfWhite, kRed},
      // no anchor 10: nothing transparent, but the blend still runs
      {"typfim\ttrp10\topa50\t", true, halfRedHalfWhite, halfRedHalfBlue},
      {"typfim\ttrp10\t", false, kWhite, kBlue},
  };
  const QImage canvas = RedCanvas();
  for (const Case &c : cases) {
    Picture picture = PictureWith(QString::fromLatin1(c.line));
    EXPECT_EQ(MakeImageAdvancedPrintBitmap(10, 10, 20, 10, &picture, &canvas), c.result) << c.line;
    ASSERT_EQ(picture.size(), QSize(20, 10)) << c.line;
    EXPECT_FALSE(picture.Transparent) << c.line;  // composed: opaque on any printer
    EXPECT_EQ(picture.image().pixel(2, 1), c.ground) << c.line;
    EXPECT_EQ(picture.image().pixel(10, 5), c.block) << c.line;
  }
}

TEST(effects, PrintWithoutCanvasKeepsTransparency) {
  // box twice the picture's size: the work is done at the box's size
  Picture picture = PictureWith(QStringLiteral("typfim\ttrp1\topa50\t"));
  EXPECT_TRUE(MakeImageAdvancedPrintBitmap(0, 0, 40, 20, &picture, nullptr));
  EXPECT_EQ(picture.size(), QSize(40, 20));
  EXPECT_TRUE(picture.Transparent);
  EXPECT_EQ(picture.Mode, Picture::TransparentMode::Fixed);
  EXPECT_EQ(picture.TransparentColor | 0xFF000000u, kWhite);
  EXPECT_EQ(picture.image().pixel(20, 10), kBlue);  // no blend

  // a red ground keyed out, then grey: the transparent colour turns grey too
  QImage redGround = BlueOnWhite();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x)
      if (redGround.pixel(x, y) == kWhite) redGround.setPixel(x, y, kRed);
  Picture grey = PictureWith(QStringLiteral("typpho\ttrp=FF0000\tImFx=GrayScale\t"), redGround);
  EXPECT_TRUE(MakeImageAdvancedPrintBitmap(0, 0, 20, 10, &grey, nullptr));
  EXPECT_EQ(grey.TransparentColor | 0xFF000000u, qRgb(76, 76, 76));
  EXPECT_EQ(grey.image().pixel(0, 0), qRgb(76, 76, 76));

  // the line screen: transparent in white, lines every 10 rows on 400
  Picture lines = PictureWith(QStringLiteral("typfim\thei40,00\tImFx=Line\tImFxLineSpace=1\t"));
  EXPECT_FALSE(MakeImageAdvancedPrintBitmap(0, 0, 20, 400, &lines, nullptr));
  EXPECT_TRUE(lines.Transparent);
  EXPECT_EQ(lines.TransparentColor | 0xFF000000u, kWhite);
  EXPECT_EQ(lines.image().pixel(0, 9), qRgb(0, 0, 0));
  EXPECT_EQ(lines.image().pixel(0, 14), kWhite);
  EXPECT_EQ(lines.image().pixel(0, 19), qRgb(0, 0, 0));

  // bad numbers reach the caller
  Picture bad = PictureWith(QStringLiteral("typfim\topaabc\t"));
  const QImage canvas = RedCanvas();
  EXPECT_THROW(MakeImageAdvancedPrintBitmap(0, 0, 20, 10, &bad, &canvas), ConversionError);
}

TEST(effects, DisplayWorksFromTheCachedPicture) {
  QWidget form;
  form.resize(100, 60);
  auto *control = ImageOn(form, QStringLiteral("typpho\tImFx=GrayScale\t"));

  EXPECT_FALSE(MakeImageAdvancedDisplay(*control, QString(), true));
  ASSERT_TRUE(HasCacheImage(control->picture()));
  const QRgb greyBlue = qRgb(28, 28, 28);
  EXPECT_EQ(control->picture().image().pixel(10, 5), greyBlue);

  // a second record starts again from the untouched picture: the block is
  // still blue where it is not keyed out
  EXPECT_TRUE(MakeImageAdvancedDisplay(*control, QStringLiteral("trp=1;"), true));
  EXPECT_EQ(control->picture().image().pixel(10, 5), kBlue);
  EXPECT_TRUE(control->picture().Transparent);

  // no effect keys: the untouched picture comes back and the cache goes
  EXPECT_FALSE(MakeImageAdvancedDisplay(*control, QStringLiteral("dat=x;"), true));
  EXPECT_FALSE(HasCacheImage(control->picture()));
  EXPECT_EQ(control->picture().image(), BlueOnWhite());
  SaveTestShot(&form);
}

TEST(effects, DisplayBlendsOverTheControlsBeneath) {
  QWidget form;
  form.resize(100, 60);
  ColouredPanel(&form, QRect(0, 0, 60, 40), Qt::red);
  auto *control = ImageOn(form, QStringLiteral("typpho\topa50\t"));

  EXPECT_FALSE(MakeImageAdvancedDisplay(*control, QString(), false));
  EXPECT_EQ(control->picture().image().pixel(10, 5), qRgb(128, 0, 127));
  EXPECT_EQ(control->picture().image().pixel(2, 1), qRgb(255, 127, 127));

  // a held capture is used instead of a fresh one
  ColouredPanel(&form, QRect(10, 10, 20, 10), Qt::green);
  auto *other = ImageOn(form, QStringLiteral("typpho\topa0\ttrp5\t"));
  ASSERT_TRUE(CaptureOverlappedControls(*control));  // red beneath the first control only
  EXPECT_TRUE(MakeImageAdvancedDisplay(*other, QString(), false));
  EXPECT_EQ(other->picture().image().pixel(10, 5), kRed);
  FreeOverlapCapture();
  other->picture().setImage(BlueOnWhite());
  EXPECT_TRUE(MakeImageAdvancedDisplay(*other, QString(), false));
  EXPECT_EQ(other->picture().image().pixel(10, 5), QColor(Qt::green).rgb());
  SaveTestShot(&form);
}
