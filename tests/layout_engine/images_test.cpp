/*
 * Checks the image helpers from first bytes to finished pixels: recognising formats, loading,
 * resampling, fitting, rotating, blending, colour changes, palettes and saving. Pictures are built
 * in memory by Filled and setPixel, turned into file bytes by Encode and put in a temporary folder
 * by WriteBytes where a path is needed. Expected pixels and sizes are mostly worked out by hand,
 * so a changed rounding or edge rule fails an exact comparison. The saved background and the
 * progress counters live on between calls, so the steps of the tests that use them must keep their
 * order.
 */
#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "layout_engine/images/bitmap_helpers.h"
#include "layout_engine/images/image_kind.h"
#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/resample.h"
#include "layout_engine/images/rotation.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

using images = EngineTest;

// A failed write is reported here but does not stop the test, so the caller goes on with whatever
// bytes were written.
QByteArray Encode(const QImage &image, const char *format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
  return bytes;
}

// A new QImage has undefined pixels, so the fill is what makes comparisons repeatable. The default
// format has no alpha; tests about transparency must pass Format_ARGB32.
QImage Filled(int w, int h, QColor color, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  image.fill(color);
  return image;
}

// Compares red, green and blue one by one and ignores alpha. The tolerance is inclusive: with 8, a
// red of 247 matches 255 but 246 does not. It is meant for results that went through JPEG or
// palette reduction, where exact equality cannot hold.
bool SameColor(QRgb a, QRgb b, int tolerance = 0) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

TEST_F(images, SignatureTable) {
  // There are two expectations per head because the stream test and the file test do not recognise
  // the same formats: WMF, EMF and Exif JPEG get a kind only from a stream.
  struct Case {
    QByteArray head;
    const char *stream;
    const char *file;
  };
  // Two little-endian words: record type 1 and header size 0x58 = 88. With the 80 zero bytes added
  // below, the head is exactly as long as it says. The 0x6C case is just as consistent (8 + 100 =
  // 108 bytes) and is still refused, so the size itself is what decides.
  const QByteArray emfHeader = QByteArray::fromHex("0100000058000000");
  // Rows given as plain literals end at their first zero byte, so the BMP row is really the three
  // bytes "BM6"; two letters of signature are enough. Heads that need zero bytes are built with
  // fromHex or an explicit length.
  const std::vector<Case> cases = {
      {"BM\x36\x00", "bmp", "bmp"},
      {QByteArray::fromHex("FFD8FFE000104A46"), "jpg", "jpg"},
      {QByteArray::fromHex("FFD8FFE1001845786966"), "jpg", ""},  // Exif: streams only
      {QByteArray::fromHex("89504E470D0A1A0A0000"), "png", "png"},
      {QByteArray::fromHex("D7CDC69A00000000"), "wmf", ""},
      {QByteArray::fromHex("D7CDC69A01000000"), "", ""},  // a handle word that is not zero
      {emfHeader + QByteArray(80, '\0'), "emf", ""},
      {QByteArray::fromHex("010000006C000000") + QByteArray(100, '\0'), "", ""},  // 108-byte header
      {"%PDF-1.4\n", "pdf", "pdf"},
      {"%PDF-2.0\n", "", ""},
      {QByteArray::fromHex("49492A0008000000"), "tif", "tif"},
      {QByteArray::fromHex("4D4D002A00000008"), "tif", "tif"},
      {QByteArray::fromHex("89504E470D0A1A"), "", ""},  // shorter than the PNG signature
      {"B", "", ""},
      {"", "", ""},
      {"GIF89a", "", ""},
  };
  QTemporaryDir dir;
  for (const Case &c : cases) {
    // Most heads are not printable, so a failing row is named by its hex digits.
    SCOPED_TRACE(c.head.toHex().toStdString());
    EXPECT_EQ(GetStreamImageKind(c.head), QString::fromLatin1(c.stream));
    // The same neutral name is rewritten for each row, so the extension cannot help the file test:
    // the answer has to come from the content.
    const QString path = WriteBytes(dir.filePath("probe.bin"), c.head);
    EXPECT_EQ(GetImageFileKind(path), QString::fromLatin1(c.file));
  }
  EXPECT_EQ(GetImageFileKind(dir.filePath("missing.bin")), "");
}

// RecordProgress is a plain function with no context argument, so what it hears goes through
// globals. The test sets the counter to zero just before the call it measures, as loads may be
// added above it.
int g_progressCalls = 0;
int g_lastPercent = -1;
void RecordProgress(int percent) {
  ++g_progressCalls;
  g_lastPercent = percent;
}

TEST_F(images, LoadPictureByExtensionThenBySignature) {
  QTemporaryDir dir;
  const QImage red = Filled(30, 20, Qt::red);
  const QByteArray jpeg = Encode(red, "jpeg");
  // The Exif case below changes byte 3 alone, which only makes sense if the encoder wrote an E0
  // marker there.
  ASSERT_TRUE(jpeg.startsWith(QByteArray::fromHex("FFD8FFE0")));

  // A JPEG named ".bmp": the bitmap decoder refuses it, the first bytes say jpg.
  QImage bitmap;
  EXPECT_TRUE(LoadPictureEx(WriteBytes(dir.filePath("photo.bmp"), jpeg), bitmap));
  EXPECT_EQ(bitmap.size(), QSize(30, 20));
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
  // JPEG is lossy, so pure red may come back a few steps off.
  EXPECT_TRUE(SameColor(bitmap.pixel(15, 10), qRgb(255, 0, 0), 8));

  // An Exif JPEG under the wrong name is unknown to the file test: not retried.
  QByteArray exif = jpeg;
  // E0 becomes E1, the Exif marker; everything after it stays the same. The name sends the file to
  // the bitmap decoder, and the signature table above shows that the file test gives no kind for
  // such a head, so there is no second attempt.
  exif[3] = char(0xE1);
  QImage untouched;
  EXPECT_FALSE(LoadPictureEx(WriteBytes(dir.filePath("exif.bmp"), exif), untouched));

  // The progress callback hears the start and end of a JPEG decode.
  g_progressCalls = 0;
  EXPECT_TRUE(LoadPictureEx(WriteBytes(dir.filePath("photo.jpg"), jpeg), bitmap, &RecordProgress));
  EXPECT_EQ(g_progressCalls, 2);
  EXPECT_EQ(g_lastPercent, 100);

  // Truncated, unknown and missing files fail quietly.
  EXPECT_FALSE(LoadPictureEx(WriteBytes(dir.filePath("cut.jpg"), jpeg.left(40)), bitmap));
  EXPECT_FALSE(LoadPictureEx(WriteBytes(dir.filePath("noise.png"), QByteArray(64, 'x')), bitmap));
  EXPECT_FALSE(LoadPictureEx(dir.filePath("missing.jpg"), bitmap));
  // TIFF is for the second way only.
  const QString tif = WriteBytes(dir.filePath("scan.tif"), Encode(red, "tiff"));
  // The file test does recognise TIFF, so this refusal shows that a known signature alone does not
  // make LoadPictureEx decode a file.
  EXPECT_FALSE(LoadPictureEx(tif, bitmap));
  EXPECT_TRUE(LoadPictureGdiPlus(tif, bitmap));
  EXPECT_EQ(bitmap.size(), QSize(30, 20));
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
}

TEST_F(images, PngAlphaKeptBySourceFlattenedByControl) {
  QTemporaryDir dir;
  QImage png = Filled(10, 10, Qt::transparent, QImage::Format_ARGB32);
  // One opaque pixel on a clear ground lets the test see both what happens to transparency and
  // that real colour survives.
  png.setPixel(5, 5, qRgba(0, 0, 255, 255));
  const QString path = WriteBytes(dir.filePath("logo.png"), Encode(png, "png"));

  Picture kept;
  ASSERT_TRUE(LoadImageSourceIntoImage(kept, path));
  EXPECT_EQ(kept.kind(), Picture::Kind::Png);
  EXPECT_TRUE(kept.image().hasAlphaChannel());
  EXPECT_EQ(qAlpha(kept.image().pixel(0, 0)), 0);

  Picture flat;
  ASSERT_TRUE(LoadImageIntoControl(flat, path));
  EXPECT_EQ(flat.kind(), Picture::Kind::Bitmap);
  EXPECT_EQ(flat.image().format(), QImage::Format_RGB32);
  // Qt::transparent is black with alpha 0. Dropping the alpha channel without painting onto white
  // first would give black here.
  EXPECT_EQ(flat.image().pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(flat.image().pixel(5, 5), qRgb(0, 0, 255));

  // The same PNG from memory keeps its alpha too; garbage gives false.
  Picture fromStream;
  EXPECT_TRUE(LoadImageFromStream(Encode(png, "png"), fromStream));
  EXPECT_EQ(qAlpha(fromStream.image().pixel(0, 0)), 0);
  // Thirty bytes hold the full 8-byte signature but cut the 25-byte header chunk behind it, so the
  // data looks like a PNG and must fail in decoding.
  EXPECT_FALSE(LoadImageFromStream(Encode(png, "png").left(30), fromStream));
  EXPECT_FALSE(LoadImageFromStream(QByteArray(), fromStream));
  EXPECT_FALSE(LoadImageSourceIntoImage(fromStream, dir.filePath("missing.png")));
}

TEST_F(images, KernelsKeepFlatColourAndInterpolate) {
  // atZero is the kernel's weight at its centre. Bell, BSpline and Mitchell stay below 1 there, so
  // they soften a picture even where a sample falls exactly on a source pixel.
  struct Case {
    ResampleFilter filter;
    double atZero;
  };
  const std::vector<Case> cases = {
      {ResampleFilter::Box, 1},        {ResampleFilter::Triangle, 1}, {ResampleFilter::Hermite, 1},
      {ResampleFilter::Bell, 0.75},    {ResampleFilter::BSpline, 2.0 / 3.0},
      {ResampleFilter::Lanczos3, 1},   {ResampleFilter::Mitchell, 16.0 / 18.0},
  };
  const QImage flat = Filled(37, 23, QColor(200, 100, 50));
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.filter));
    EXPECT_NEAR(ResampleKernel(c.filter, 0), c.atZero, 1e-9);
    // Just past its support a kernel has to be zero, so that source pixels further away add
    // nothing.
    EXPECT_NEAR(ResampleKernel(c.filter, ResampleSupport(c.filter) + 0.01), 0, 1e-9);
    // Weights sum to one whether the picture shrinks or grows.
    for (const QSize size : {QSize(11, 7), QSize(90, 56)}) {
      // Each size starts from a fresh copy, so whatever the call does to its source cannot reach
      // the next round.
      QImage src = flat;
      QImage dst(size, QImage::Format_RGB32);
      ASSERT_TRUE(ResizeBitmapWithFilter(src, dst, int(c.filter)));
      // The corners matter most: there the kernel reaches outside the picture, and weights that no
      // longer summed to one would darken or brighten the flat colour.
      for (const QPoint p : {QPoint(0, 0), QPoint(size.width() / 2, size.height() / 2),
                             QPoint(size.width() - 1, size.height() - 1)})
        EXPECT_EQ(dst.pixel(p), qRgb(200, 100, 50));
    }
  }
  // Doubling a two-pixel black/white row gives a rising edge, clamped to 0..255.
  QImage edge(2, 1, QImage::Format_RGB32);
  // The row becomes eight columns, so each source pixel covers four. Columns 3 and 4 straddle the
  // middle, where the grey must still rise; their exact values are left open, while both ends must
  // stay pure.
  edge.setPixel(0, 0, qRgb(0, 0, 0));
  edge.setPixel(1, 0, qRgb(255, 255, 255));
  QImage wide(8, 4, QImage::Format_RGB32);
  QImage src = edge;
  ASSERT_TRUE(ResizeBitmapWithFilter(src, wide, int(ResampleFilter::Triangle)));
  EXPECT_EQ(wide.size(), QSize(8, 4));
  EXPECT_EQ(qRed(wide.pixel(0, 0)), 0);
  EXPECT_EQ(qRed(wide.pixel(7, 0)), 255);
  EXPECT_LT(qRed(wide.pixel(3, 0)), qRed(wide.pixel(4, 0)));
}

TEST_F(images, ResizeParametersAndFailures) {
  QImage src = Filled(40, 30, Qt::green);
  QImage dst(20, 15, QImage::Format_RGB32);
  EXPECT_TRUE(ResizeBitmapFiltered(src, dst));  // no record: Lanczos3 into the caller's size
  EXPECT_EQ(dst.size(), QSize(20, 15));

  // A null destination takes its size from the record. The source is 40 x 30, so at height 50 the
  // width is 50 x 40 / 30 = 66.67, rounded to 67, which is within 100. The limits are a box to
  // fill, so a small picture grows.
  QImage fitted;
  EXPECT_TRUE(ResizeBitmapFiltered(src, fitted, "maxWidth=100\tmaxHeight=50\t"));
  EXPECT_EQ(fitted.size(), QSize(67, 50));
  // maxWidth alone fits the width; the height follows the source.
  EXPECT_TRUE(ResizeBitmapFiltered(src, fitted, "maxWidth=80\t"));
  EXPECT_EQ(fitted.size(), QSize(80, 60));

  // A QImage of 0 x 0 is null as well, so it offers no size to scale into, and no record is given
  // that could supply one.
  QImage empty, zero(0, 0, QImage::Format_RGB32);
  EXPECT_FALSE(ResizeBitmapFiltered(empty, dst));
  EXPECT_FALSE(ResizeBitmapFiltered(src, zero));
  EXPECT_FALSE(ResizeBitmapFiltered(src, fitted, "maxWidth=0\t"));
  // A number that names no filter is an error, while text that is no number falls back to the
  // default.
  EXPECT_FALSE(ResizeBitmapFiltered(src, dst, "filter=9\t"));
  EXPECT_TRUE(ResizeBitmapFiltered(src, dst, "filter=abc\t"));  // not a number: the default
}

TEST_F(images, AspectPaddingOnWhite) {
  // 400 x 300 into 100 x 100: padded to 300 x 300 with white bands above and below.
  QImage src = Filled(400, 300, Qt::red);
  QImage dst(100, 100, QImage::Format_RGB32);
  ASSERT_TRUE(ResizeBitmapFiltered(src, dst));
  // The padding replaces the caller's source, so src must not be reused as the original
  // afterwards. A 4:3 picture across 300 columns takes 225 rows, which leaves about 37 white rows
  // at each end: rows 10 and 290 are white, row 150 is red.
  EXPECT_EQ(src.size(), QSize(300, 300));
  EXPECT_EQ(src.pixel(150, 10), qRgb(255, 255, 255));
  EXPECT_EQ(src.pixel(150, 150), qRgb(255, 0, 0));
  EXPECT_EQ(src.pixel(150, 290), qRgb(255, 255, 255));
  // The same bands after shrinking to 100 x 100: 75 red rows with about 12 white ones on either
  // side.
  EXPECT_EQ(dst.pixel(50, 2), qRgb(255, 255, 255));
  EXPECT_EQ(dst.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_EQ(dst.pixel(50, 97), qRgb(255, 255, 255));

  // Aspects 1.32 and 1.35 are close enough: stretched directly.
  QImage near = Filled(132, 100, Qt::blue);
  QImage target(135, 100, QImage::Format_RGB32);
  ASSERT_TRUE(ResizeBitmapFiltered(near, target));
  // An unchanged source size shows that no padding took place.
  EXPECT_EQ(near.size(), QSize(132, 100));
  EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 255));
}

TEST_F(images, FitSizeWithinTable) {
  // The aspect is that of the size passed in, width / height, and 0 when either side is 0.
  struct Case {
    int w, h, maxW, maxH, outW, outH;
    double aspect;
  };
  const std::vector<Case> cases = {
      {400, 300, 200, 200, 200, 150, 400.0 / 300},
      {300, 400, 200, 200, 150, 200, 0.75},
      {50, 25, 200, 200, 200, 100, 2},  // grows too
      {3, 2, 5, 5, 5, 3, 1.5},          // 3.333 rounds to 3
      {0, 300, 200, 200, 0, 300, 0},    // left alone
      {400, 0, 200, 200, 400, 0, 0},
  };
  for (const Case &c : cases) {
    // FitSizeWithin overwrites its first two arguments, so the row's values are copied first. For
    // 300 x 400 in 200 x 200 the aspect is 0.75: the height takes the full 200 and the width
    // becomes 150.
    int w = c.w, h = c.h;
    EXPECT_DOUBLE_EQ(FitSizeWithin(w, h, c.maxW, c.maxH), c.aspect);
    EXPECT_EQ(QSize(w, h), QSize(c.outW, c.outH)) << c.w << "x" << c.h;
  }
}

TEST_F(images, FitGraphicIntoBitmapCentresOnGround) {
  QImage bitmap(100, 50, QImage::Format_RGB32);
  FitGraphicIntoBitmap(Filled(20, 20, Qt::black), bitmap, true, Qt::yellow);
  // The 20 x 20 square grows to the bitmap's height, 50 x 50, and centring puts it in columns 25
  // to 74. Column 10 is therefore ground and column 50 picture.
  EXPECT_EQ(bitmap.pixel(10, 25), QColor(Qt::yellow).rgb());
  EXPECT_EQ(bitmap.pixel(50, 25), qRgb(0, 0, 0));
  QSize drawn;
  QImage plain = Filled(100, 50, Qt::white);
  // Without centring the same 50 x 50 square starts at column 0, so column 10 is black and column
  // 75 keeps the white that was there. The size really drawn comes back in the last argument.
  FitGraphicIntoBitmapEx(Filled(20, 20, Qt::black), plain, false, drawn);
  EXPECT_EQ(drawn, QSize(50, 50));
  EXPECT_EQ(plain.pixel(10, 25), qRgb(0, 0, 0));
  EXPECT_EQ(plain.pixel(75, 25), qRgb(255, 255, 255));
}

// 200 x 100, the top row red, the rest grey, a blue pixel at the top left.
QImage MarkedBitmap() {
  QImage image = Filled(200, 100, Qt::gray);
  for (int x = 0; x < 200; ++x) image.setPixel(x, 0, qRgb(255, 0, 0));
  // Set after the red row, which would otherwise cover it. This single pixel tells a rotation from
  // a mirroring.
  image.setPixel(0, 0, qRgb(0, 0, 255));
  return image;
}

TEST_F(images, rotate) {
  QImage right = MarkedBitmap();
  RotateBitmap(90, right);
  ASSERT_EQ(right.size(), QSize(100, 200));
  EXPECT_EQ(right.pixel(99, 0), qRgb(0, 0, 255));  // the top edge becomes the right edge
  EXPECT_EQ(right.pixel(99, 150), qRgb(255, 0, 0));
  QImage left = MarkedBitmap();
  RotateBitmap(270, left);
  EXPECT_EQ(left.pixel(0, 199), qRgb(0, 0, 255));
  QImage half = MarkedBitmap();
  RotateBitmap(180, half);
  EXPECT_EQ(half.pixel(199, 99), qRgb(0, 0, 255));
  // Quarter turns only move pixels, so there and back must give an identical picture, with no
  // interpolation loss.
  QImage round = MarkedBitmap();
  RotateBitmap(90, round);
  RotateBitmap(270, round);
  EXPECT_EQ(round, MarkedBitmap().convertToFormat(QImage::Format_RGB32));

  // Any other angle: a white square of side 200, corners cut.
  QImage turned = MarkedBitmap();
  // The square's side is the longer side of the source, 200. The turned picture would need about
  // 213, which is why its corners are lost.
  RotateBitmap(45, turned);
  ASSERT_EQ(turned.size(), QSize(200, 200));
  EXPECT_EQ(turned.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(turned.pixel(100, 100), QColor(Qt::gray).rgb());
  SaveTestShot(turned, "_bitmap_45");
  QImage coloured = MarkedBitmap();
  RotateBitmapByAngle(45, coloured, -1, -1, 0x00FF00);  // green ground, red in the low byte
  EXPECT_EQ(coloured.pixel(0, 0), qRgb(0, 255, 0));

  // PNG: the bounding box, alpha kept, transparent ground.
  QImage png = Filled(200, 100, QColor(0, 128, 255), QImage::Format_ARGB32);
  RotatePngByAngle(png, 90);
  EXPECT_EQ(png.size(), QSize(100, 200));
  EXPECT_EQ(png.pixel(50, 100), qRgba(0, 128, 255, 255));
  png = Filled(200, 100, QColor(0, 128, 255), QImage::Format_ARGB32);
  RotatePngByAngle(png, 45);
  // The bounding box at 45 degrees is (200 + 100) x 0.7071 = 212.13 on each side, rounded up to
  // 213.
  ASSERT_EQ(png.size(), QSize(213, 213));
  EXPECT_EQ(png.pixel(0, 0), 0u);
  EXPECT_EQ(png.pixel(106, 106), qRgba(0, 128, 255, 255));
  SaveTestShot(png, "_png_45");
  // Without an alpha channel the uncovered corners cannot be clear and come out black.
  QImage opaque = Filled(200, 100, Qt::white);
  RotatePngByAngle(opaque, 45);
  EXPECT_EQ(opaque.pixel(0, 0), qRgb(0, 0, 0));

  // A palette PNG turns like one with alpha instead of failing.
  QImage palette = Filled(200, 100, Qt::red).convertToFormat(QImage::Format_Indexed8);
  Picture picture;
  // The palette is made from an opaque red picture, so the clear corner checked below shows that
  // the result has been given real alpha.
  picture.setImage(palette, Picture::Kind::Png);
  RotateImagePicture(45, picture);
  EXPECT_EQ(picture.size(), QSize(213, 213));
  EXPECT_EQ(qAlpha(picture.image().pixel(0, 0)), 0);
  // Other bitmaps turn by right angles only; an empty picture stays empty.
  Picture bitmap;
  bitmap.setImage(MarkedBitmap(), Picture::Kind::Jpeg);
  RotateImagePicture(45, bitmap);
  EXPECT_EQ(bitmap.size(), QSize(200, 100));
  RotateImagePicture(270, bitmap);
  EXPECT_EQ(bitmap.size(), QSize(100, 200));
  Picture empty;
  RotateImagePicture(90, empty);
  EXPECT_TRUE(empty.isEmpty());
}

TEST_F(images, BlendAlphasAndOpacity) {
  // The alpha is the background's share, 255 x (100 - opacity) / 100, with opacity held to 0..100.
  // Halves go to the even neighbour: 30 gives 178.5 and then 178, 50 gives 127.5 and then 128.
  // Rounding halves up would break the row for 30.
  const std::vector<std::pair<int, int>> alphas = {{0, 255}, {30, 178}, {50, 128}, {100, 0},
                                                   {-20, 255}, {250, 0}};
  for (const auto &[opacity, alpha] : alphas) EXPECT_EQ(OpacityToBlendAlpha(opacity), alpha) << opacity;

  // (background x A + image x (255 - A)) / 255 per channel.
  QImage image = Filled(4, 4, QColor(200, 0, 100));
  ASSERT_TRUE(BlendBitmapOpacity(30, image, Filled(4, 4, QColor(0, 255, 50))));
  // Opacity 30 means A = 178, so the image weighs 77. Red is 200 x 77 / 255 = 60, green 255 x 178
  // / 255 = 178, and blue (50 x 178 + 100 x 77) / 255 = 65.
  EXPECT_EQ(image.pixel(1, 1), qRgb(60, 178, 65));

  // On a canvas: save what is under, draw, restore at 50 %.
  QImage page = Filled(40, 40, Qt::blue);
  QPainter canvas(&page);
  const QRect box(10, 10, 20, 20);
  // Has to come before the drawing: the blend needs the pixels that the red box is about to cover.
  SaveBackgroundForOpacity(canvas, box, true);
  EXPECT_EQ(canvas.brush().style(), Qt::NoBrush);
  canvas.fillRect(box, Qt::red);
  EXPECT_TRUE(RestoreBackgroundWithOpacity(50, box, canvas));
  EXPECT_TRUE(RestoreBackgroundWithOpacity(100, box, canvas));  // alpha 0 changes nothing
  // The saved copy outlives each restore, which is why two in a row succeed; it is gone from here
  // on.
  FreeSavedBackground();
  EXPECT_FALSE(RestoreBackgroundWithOpacity(50, box, canvas));  // nothing saved
  canvas.end();
  // A = 128 for 50 %, so the saved blue keeps 128 and the red drawn over it 127.
  EXPECT_EQ(page.pixel(20, 20), qRgb(127, 0, 128));
  EXPECT_EQ(page.pixel(5, 5), qRgb(0, 0, 255));

  // A PDF canvas cannot be read back.
  QTemporaryDir dir;
  QPdfWriter pdf(dir.filePath("page.pdf"));
  QPainter pdfCanvas(&pdf);
  // The earlier background has been freed, so a failing restore below means that this call stored
  // nothing.
  SaveBackgroundForOpacity(pdfCanvas, box, false);
  EXPECT_FALSE(RestoreBackgroundWithOpacity(50, box, pdfCanvas));
  EXPECT_TRUE(CopyCanvasRectToBitmap(box, pdfCanvas).isNull());
}

TEST_F(images, MonochromeThresholdAndColourAdjustment) {
  // The threshold is inclusive: at 128 the grey 128 turns white and 127 black. Pure red is judged
  // by its lightness 76, so it is black at 128 and white at exactly 76.
  QImage grey(3, 1, QImage::Format_RGB32);
  grey.setPixel(0, 0, qRgb(128, 128, 128));
  grey.setPixel(1, 0, qRgb(127, 127, 127));
  grey.setPixel(2, 0, qRgb(255, 0, 0));  // L = 76
  const QImage mono = MakeMonochromeBitmap(grey, 128);
  ASSERT_EQ(mono.format(), QImage::Format_Mono);
  EXPECT_EQ(mono.pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(mono.pixel(1, 0), qRgb(0, 0, 0));
  EXPECT_EQ(mono.pixel(2, 0), qRgb(0, 0, 0));
  EXPECT_EQ(MakeMonochromeBitmap(grey, 76).pixel(2, 0), qRgb(255, 255, 255));
  const QImage copy = CreateMonochromeCopy(grey);
  EXPECT_EQ(copy.format(), QImage::Format_Mono);
  EXPECT_EQ(copy.pixel(0, 0), qRgb(255, 255, 255));  // nearer to white
  EXPECT_EQ(copy.pixel(1, 0), qRgb(0, 0, 0));

  QImage colours(64, 4, QImage::Format_RGB32);
  for (int x = 0; x < 64; ++x)
    for (int y = 0; y < 4; ++y) colours.setPixel(x, y, qRgb(x * 4, 255 - x * 4, (x * 37 + y * 50) % 256));
  // With every setting at 0 the adjustment must be an exact identity; any rounding on the way
  // would show in this spread of colours.
  QImage same;
  AdjustBitmapColors(colours, same, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(same, colours);

  QImage adjusted;
  AdjustBitmapColors(grey, adjusted, 0, 0, 0, 0, 0, -50);  // saturation -50: grey
  // Removing all saturation gives the plain mean, 255 / 3 = 85, and not the lightness 76 that the
  // monochrome threshold uses.
  EXPECT_EQ(adjusted.pixel(2, 0), qRgb(85, 85, 85));
  AdjustBitmapColors(grey, adjusted, 50, 0, 0, 0, 0, 0);  // C = 127: 0 stays, 255 stays
  EXPECT_EQ(adjusted.pixel(2, 0), qRgb(255, 0, 0));
  EXPECT_EQ(adjusted.pixel(0, 0), qRgb(129, 129, 129));  // 128 + round(127 / 127)
  // The second argument lifts all three channels and the fifth moves blue alone: red and green
  // stop at 255, blue at 0, with no wrap-around.
  AdjustBitmapColors(grey, adjusted, 0, 100, 0, 0, -200, 0);  // clamped per channel
  EXPECT_EQ(adjusted.pixel(0, 0), qRgb(255, 255, 0));
}

TEST_F(images, SavingByExtension) {
  QTemporaryDir dir;
  const QImage red = Filled(16, 8, Qt::red);
  EXPECT_TRUE(SaveBitmapAsFile(red, dir.filePath("a.JPG"), 70));
  // The content is checked as well as the return value, since the kind is read from the bytes. The
  // upper-case extension must work like the lower-case one.
  EXPECT_EQ(GetImageFileKind(dir.filePath("a.JPG")), "jpg");
  EXPECT_TRUE(SaveBitmapAsFile(red, dir.filePath("a.bmp"), 70));
  EXPECT_EQ(GetImageFileKind(dir.filePath("a.bmp")), "bmp");
  EXPECT_FALSE(SaveBitmapAsFile(red, dir.filePath("a.png"), 70));
  // The refusal must come before the file is opened for writing, or an empty a.png would be left
  // behind.
  EXPECT_FALSE(QFile::exists(dir.filePath("a.png")));
  EXPECT_FALSE(SaveBitmapAsFile(QImage(), dir.filePath("b.bmp"), 70));
  EXPECT_FALSE(SaveImageControlToFile(nullptr, dir.filePath("c.bmp"), 70));
  // A write that cannot happen keeps the old file whole.
  EXPECT_FALSE(SaveBitmapAsJpegFile(red, dir.filePath("no/such/folder/x.jpg"), 80));

  QByteArray small, large;
  Picture picture;
  EXPECT_EQ(SaveGraphicAsJpegToStream(&picture, 80, small), 0);
  // Busy content makes the JPEG size depend clearly on the quality; a flat picture would give
  // nearly equal sizes at 10 and 100.
  QImage noisy(64, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) noisy.setPixel(x, y, qRgb((x * 91 + y * 13) % 256, (x * y) % 256, y * 4));
  picture.setImage(noisy);
  const qint64 smallSize = SaveGraphicAsJpegToStream(&picture, 10, small);
  EXPECT_EQ(smallSize, small.size());
  EXPECT_TRUE(small.startsWith(QByteArray::fromHex("FFD8FF")));
  EXPECT_GT(SaveGraphicAsJpegToStream(&picture, 100, large), smallSize);
  QImage back;
  // The return value is the number of bytes read, here the whole stream.
  EXPECT_EQ(LoadJpegStreamToBitmap(back, large), large.size());
  EXPECT_EQ(back.size(), QSize(64, 64));
}

TEST_F(images, PaletteReductionAndVgaTable) {
  QImage rich(256, 64, QImage::Format_RGB32);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) rich.setPixel(x, y, qRgb(x, y * 4, 255 - x));
  Picture picture;
  picture.setImage(rich);
  ReduceImageColors(picture);
  const QImage reduced = picture.image();
  ASSERT_EQ(reduced.format(), QImage::Format_Indexed8);
  // The gradient has 256 x 64 = 16384 different colours, far more than the palette holds, so all
  // 236 entries must be in use.
  EXPECT_EQ(reduced.colorCount(), 236);
  EXPECT_TRUE(SameColor(reduced.pixel(128, 32), rich.pixel(128, 32), 24));
  // Few colours are kept exactly.
  const QImage two = ReduceToOptimisedPalette(Filled(8, 8, QColor(252, 0, 0)));
  EXPECT_EQ(two.colorCount(), 1);
  EXPECT_EQ(two.pixel(0, 0), qRgb(252, 0, 0));

  EXPECT_EQ(IndexOfVgaColor(0), 0);
  // Colour numbers carry red in the low byte, so 255 is pure red, unlike a QRgb, where it would be
  // blue. A colour that is not exactly in the table gives -1.
  EXPECT_EQ(IndexOfVgaColor(255), 9);  // red
  EXPECT_EQ(IndexOfVgaColor(16777215), 15);
  EXPECT_EQ(IndexOfVgaColor(0x123456), -1);
  EXPECT_EQ(GetScreenColorCount(), 1);  // the offscreen screen has 32 bits
}

// The helpers the worker thread calls give the same pixels off the main thread.
TEST_F(images, worker_thread) {
  QImage source(120, 80, QImage::Format_RGB32);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) source.setPixel(x, y, qRgb(x * 2, y * 3, (x + y) % 256));
  auto run = [&source](QImage *resized, QImage *mono, QImage *adjusted) {
    // Going from 120 x 80 to a square pads the source in place. Working on a copy keeps the shared
    // picture unchanged for the steps below and for the second run.
    QImage src = source;
    *resized = QImage(50, 50, QImage::Format_RGB32);
    ResizeBitmapFiltered(src, *resized, "filter=6\t");
    *mono = MakeMonochromeBitmap(source, 100);
    AdjustBitmapColors(source, *adjusted, 20, -10, 5, 0, -5, 30);
  };
  QImage mainResized, mainMono, mainAdjusted;
  run(&mainResized, &mainMono, &mainAdjusted);
  QImage threadResized, threadMono, threadAdjusted;
  QThread *thread = QThread::create([&] { run(&threadResized, &threadMono, &threadAdjusted); });
  thread->start();
  // The thread writes straight into this function's images, so it must have finished before they
  // are compared.
  ASSERT_TRUE(thread->wait(60000));
  delete thread;
  EXPECT_EQ(threadResized, mainResized);
  EXPECT_EQ(threadMono, mainMono);
  EXPECT_EQ(threadAdjusted, mainAdjusted);
  EXPECT_FALSE(mainResized.isNull());
}

}  // namespace
