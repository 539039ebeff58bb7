// The colour routines against the figures of their rules, on small generated
// pictures.
#include "capture/colour_adjust.h"

#include <gtest/gtest.h>

#include <QImage>

#include "tests/support/test_support.h"

namespace {

// One row of grey values.
QImage GreyRow(std::initializer_list<int> values) {
  // The picture is one pixel high, as wide as the list is long, and each value goes into red,
  // green and blue alike.
  QImage image(int(values.size()), 1, QImage::Format_RGB32);
  int x = 0;
  for (int v : values) image.setPixel(x++, 0, qRgb(v, v, v));
  return image;
}

QImage Filled(QRgb colour, int size = 3) {
  QImage image(size, size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Reads the red byte of row 0, which is enough for grey results with equal channels; tests that
// care about another channel read it themselves.
std::vector<int> Reds(const QImage &image) {
  std::vector<int> reds;
  for (int x = 0; x < image.width(); ++x) reds.push_back(qRed(image.pixel(x, 0)));
  return reds;
}

// The alpha byte is masked off here and in the expected values, so a comparison rests on the three
// colour bytes.
QRgb At(const QImage &image) { return image.pixel(0, 0) & 0xFFFFFF; }

}  // namespace

TEST(colour, AllZeroGivesAnExactCopy) {
  QImage source(17, 5, QImage::Format_RGB32);
  // The three channels follow different patterns, so swapped channels or rows would show up as a
  // difference.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 17; ++x) source.setPixel(x, y, qRgb(x * 15, y * 50, (x * y * 7) % 256));
  QImage target;
  AdjustBitmapColours(source, target, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(target, source);
}

TEST(colour, ContrastBrightnessOffsetsAndSaturation) {
  QImage out;
  // The figures fit a pivot of 127 and a factor of 2 at contrast 50: 128 becomes 127 + 1 * 2 =
  // 129, while 0 and 255 run past the ends and are clamped.
  AdjustBrightnessContrast(GreyRow({0, 127, 128, 255}), out, 50, 0);
  EXPECT_EQ(Reds(out), (std::vector<int>{0, 127, 129, 255}));
  // At -50 the distance to 127 is halved: 0 gives 63.5, kept as 63, and 255 gives 191.
  AdjustBrightnessContrast(GreyRow({0, 127, 255}), out, -50, 0);
  EXPECT_EQ(Reds(out), (std::vector<int>{63, 127, 191}));
  // Brightness steps fit 255 / 200 = 1.275 per unit, rounded: 100 + 12.75 gives 113, and 25 units
  // give 131.875, so 132.
  AdjustBrightnessContrast(GreyRow({100}), out, 0, 10);
  EXPECT_EQ(Reds(out), std::vector<int>{113});
  AdjustBrightnessContrast(GreyRow({100}), out, 0, 25);
  EXPECT_EQ(Reds(out), std::vector<int>{132});

  struct Case {
    const char *name;
    QRgb in;
    int red, saturation;
    QRgb expected;
  } cases[] = {
      {"saturation -50 turns grey", qRgb(200, 100, 0), 0, -50, qRgb(100, 100, 100)},
      {"saturation 50 doubles the distance", qRgb(200, 100, 0), 0, 50, qRgb(255, 100, 0)},
      {"red offset 50 on black", qRgb(0, 0, 0), 50, 0, qRgb(64, 0, 0)},
      // The step buttons do not clamp: far beyond 50 the values stay in 0..255.
      {"red offset 400 clamps", qRgb(10, 10, 10), 400, 0, qRgb(255, 10, 10)},
      {"red offset -400 clamps", qRgb(10, 10, 10), -400, 0, qRgb(0, 10, 10)},
  };
  // Saturation works around the mean of the channels: (200, 100, 0) has mean 100, so doubling the
  // distances gives 300, 100 and -100, clamped to 255, 100 and 0.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    AdjustBitmapColours(Filled(c.in), out, 0, 0, c.red, 0, 0, c.saturation);
    EXPECT_EQ(At(out), c.expected & 0xFFFFFF);
  }
  // Far out-of-range arguments in several places at once; the check is that a picture of the
  // source's size still comes back.
  AdjustBitmapColours(Filled(qRgb(20, 240, 128)), out, 300, 300, 300, -300, 0, 300);
  EXPECT_EQ(out.size(), QSize(3, 3));
}

// Source and target may be one image; other formats are converted first;
// an empty image stays empty.
TEST(colour, SameImageOtherFormatsAndEmpty) {
  QImage image = GreyRow({100});
  AdjustBitmapColours(image, image, 0, 10, 0, 0, 0, 0);
  EXPECT_EQ(Reds(image), std::vector<int>{113});

  QImage indexed(2, 1, QImage::Format_Indexed8);
  indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
  // On an indexed image setPixel takes a colour table index, so these are entries 0 (red) and 1
  // (blue).
  indexed.setPixel(0, 0, 0);
  indexed.setPixel(1, 0, 1);
  GrayScaleBitmap(indexed);
  EXPECT_EQ(indexed.format(), QImage::Format_RGB32);
  EXPECT_EQ(indexed.pixel(0, 0) & 0xFFFFFF, qRgb(76, 76, 76) & 0xFFFFFF);
  EXPECT_EQ(indexed.pixel(1, 0) & 0xFFFFFF, qRgb(28, 28, 28) & 0xFFFFFF);

  // Nine one-bit pixels need a second byte in the row, so a conversion that stops after one byte
  // would lose the last pixel.
  QImage mono(9, 1, QImage::Format_Mono);
  mono.fill(1);
  QImage out;
  AdjustBitmapColours(mono, out, 0, 10, 0, 0, 0, 0);
  ASSERT_EQ(out.size(), QSize(9, 1));
  EXPECT_EQ(out.format(), QImage::Format_RGB32);

  QImage empty;
  GrayScaleBitmap(empty);
  HistoContrastBitmap(empty);
  AdjustBitmapColours(empty, empty, 10, 10, 0, 0, 0, 10);
  EXPECT_TRUE(empty.isNull());
}

TEST(colour, GreyScale) {
  QImage grey = GreyRow({0, 17, 200, 255});
  const QImage before = grey;
  // Grey input must come back unchanged, so the channel weights have to add up to exactly one,
  // without rounding loss.
  GrayScaleBitmap(grey);
  EXPECT_EQ(grey, before);
  QImage rgb(3, 1, QImage::Format_RGB32);
  rgb.setPixel(0, 0, qRgb(255, 0, 0));
  rgb.setPixel(1, 0, qRgb(0, 255, 0));
  rgb.setPixel(2, 0, qRgb(0, 0, 255));
  GrayScaleBitmap(rgb);
  // The figures fit weights of 77, 150 and 29 over 256, rounded down: 77 * 255 / 256 = 76.7 gives
  // 76.
  EXPECT_EQ(Reds(rgb), (std::vector<int>{76, 149, 28}));
  EXPECT_EQ(qBlue(rgb.pixel(0, 0)), 76);
}

TEST(colour, HistogramStretch) {
  QImage grey = GreyRow({10, 20, 61});
  HistoContrastBitmap(grey);
  // The range 10 to 61 is 51 wide, so the factor is 255 / 51 = 5 and 20 becomes (20 - 10) * 5 =
  // 50.
  EXPECT_EQ(Reds(grey), (std::vector<int>{0, 50, 255}));
  // A coloured picture is turned grey before its range is taken.
  QImage coloured(2, 1, QImage::Format_RGB32);
  coloured.setPixel(0, 0, qRgb(255, 0, 0));  // grey 76
  coloured.setPixel(1, 0, qRgb(0, 255, 0));  // grey 149
  HistoContrastBitmap(coloured);
  EXPECT_EQ(Reds(coloured), (std::vector<int>{0, 255}));
  EXPECT_EQ(qGreen(coloured.pixel(1, 0)), 255);
  // One colour: grey, no stretch.
  QImage one = Filled(qRgb(200, 100, 0), 1);
  // Lowest and highest grey are equal here, so a stretch would divide by zero; the pixel keeps its
  // plain grey value.
  HistoContrastBitmap(one);
  EXPECT_EQ(At(one), qRgb(118, 118, 118) & 0xFFFFFF);
}

TEST(colour, CountColours) {
  EXPECT_EQ(CountBitmapColours(Filled(qRgb(1, 2, 3), 5)), 1);
  QImage ramp(256, 256, QImage::Format_RGB32);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) ramp.setPixel(x, y, qRgb(x, y, 0));
  // Each red and green pair occurs once, so all 256 * 256 pixels differ.
  EXPECT_EQ(CountBitmapColours(ramp), 65536);
  EXPECT_EQ(CountBitmapColours(ramp.convertToFormat(QImage::Format_RGB888)), 65536);
  // -1 means the picture could not be counted, which keeps it apart from a real count; an 8-bit
  // grey picture and a null one both answer so.
  EXPECT_EQ(CountBitmapColours(ramp.convertToFormat(QImage::Format_Grayscale8)), -1);
  EXPECT_EQ(CountBitmapColours(QImage()), -1);
}
