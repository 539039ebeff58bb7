// Image effects on small synthetic bitmaps: anchors, key-colour replacement
// with and without a flood, grey scale, the line screen and the effect keys.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "common/text/errors.h"
#include "layout_engine/images/effect_keys.h"
#include "layout_engine/images/pixel_effects.h"
#include "tests/support/test_support.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kNearWhite = 0xFFF8F8F8;  // within 10 of white
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kRed = 0xFFFF0000;

QImage Filled(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// 9 x 7 of near-white split by a black wall in column 5. The left half's
// upper rows and the lower left corner are pure white, so is one pixel of
// the right half.
QImage SplitGround() {
  QImage image = Filled(9, 7, kNearWhite);
  for (int y = 0; y < 7; ++y) image.setPixel(5, y, kBlack);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) image.setPixel(x, y, kWhite);
  image.setPixel(0, 6, kWhite);
  image.setPixel(7, 2, kWhite);
  return image;
}

// Which pixels hold exactly the colour, as rows of '#' and '.'.
QStringList Mask(const QImage &image, QRgb colour) {
  QStringList rows;
  for (int y = 0; y < image.height(); ++y) {
    QString row;
    for (int x = 0; x < image.width(); ++x) row += image.pixel(x, y) == colour ? QLatin1Char('#') : QLatin1Char('.');
    rows << row;
  }
  return rows;
}

}  // namespace

TEST(effects, AnchorsFollowTheKeypad) {
  const QImage image = Filled(5, 4, kWhite);
  struct Case {
    int anchor, x, y;
  };
  const Case cases[] = {{1, 0, 3}, {2, 2, 3}, {3, 4, 3}, {4, 0, 2}, {5, 2, 2},
                        {6, 4, 2}, {7, 0, 0}, {8, 2, 0}, {9, 4, 0}};
  for (const Case &c : cases) {
    int x = -5, y = -5;
    ASSERT_TRUE(GetAnchorPoint(c.anchor, image, x, y)) << c.anchor;
    EXPECT_EQ(x, c.x) << c.anchor;
    EXPECT_EQ(y, c.y) << c.anchor;
  }
  for (int notAnchor : {0, 10, -1}) {
    int x = 0, y = 0;
    EXPECT_FALSE(GetAnchorPoint(notAnchor, image, x, y)) << notAnchor;
    EXPECT_EQ(GetPixelAtAnchor(notAnchor, image), kNoAnchorColor) << notAnchor;
  }
  QImage marked = image;
  marked.setPixel(4, 0, qRgb(0x12, 0x34, 0x56));
  EXPECT_EQ(GetPixelAtAnchor(9, marked), 0x563412);  // red in the low byte
}

// The transparency entries over one bitmap. Expected masks show the pixels
// written with the key colour (pure white here) afterwards.
TEST(effects, TransparencyEntries) {
  struct Case {
    const char *record;
    bool result;
    QStringList whiteAfter;
  };
  const QStringList untouched = {"#####....", "#####....", "#####..#.", "#####....",
                                 ".........", ".........", "#........"};
  const QStringList leftHalf = {"#####....", "#####....", "#####..#.", "#####....",
                                "#####....", "#####....", "#####...."};
  const QStringList allButWall(7, QStringLiteral("#####.###"));
  const QStringList everything(7, QStringLiteral("#########"));
  const Case cases[] = {
      // plain colour mode from the centre pixel: every white pixel wherever
      // it lies; with a tolerance the near-white ones too
      {"trp=5\t", true, untouched},
      {"trp=5\ttpt=10\t", true, allButWall},
      // an explicit colour works the same way (tpt 0: the exact colour only)
      {"trp=FFFFFF\t", true, untouched},
      // flood from the lower left: only the region joined to it
      {"trp=1\ttpf=0\ttpt=10\t", true, leftHalf},
      // growing by 2 along rows crosses the wall into column 6, not 7
      {"trp=1\ttpf=2\ttpt=10\t", true,
       {"#######..", "#######..", "########.", "#######..", "#######..", "#######..", "#######.."}},
      // a huge grow is capped, and reaches every row holding a reached pixel
      {"trp=1\ttpf=1000000\ttpt=10\t", true, everything},
      // numbers that are no anchor, a lone sign, no transparency
      {"trp=00\ttpt=10\t", false, untouched},
      {"trp=10\ttpt=10\t", false, untouched},
      {"trp=-1\ttpt=10\t", false, untouched},
      {"trp=+\ttpt=10\t", false, untouched},
      {"trp=-\ttpt=10\t", false, untouched},
      {"trp=0\ttpt=10\t", false, untouched},
      {"tpt=10\t", false, untouched},
  };
  for (const Case &c : cases) {
    QImage work = SplitGround();
    qint32 key = -7;
    EXPECT_EQ(ApplyTransparencyKeys(work, QString::fromLatin1(c.record), key), c.result) << c.record;
    EXPECT_EQ(Mask(work, kWhite), c.whiteAfter) << c.record;
    if (c.result) EXPECT_EQ(key, 0xFFFFFF) << c.record;
  }
}

TEST(effects, ToleranceIsPerChannelAndBadColoursThrow) {
  QImage work = Filled(3, 1, qRgb(200, 100, 50));
  work.setPixel(1, 0, qRgb(205, 95, 50));
  work.setPixel(2, 0, qRgb(206, 100, 50));
  qint32 key = 0;
  // key colour text RRGGBB: red 200, green 100, blue 50
  ASSERT_TRUE(ApplyTransparencyKeys(work, QStringLiteral("trp=C86432\ttpt=5\t"), key));
  EXPECT_EQ(key, 200 | (100 << 8) | (50 << 16));
  EXPECT_EQ(work.pixel(1, 0), qRgb(200, 100, 50));
  EXPECT_EQ(work.pixel(2, 0), qRgb(206, 100, 50));

  QImage bad = Filled(2, 2, kWhite);
  EXPECT_THROW(ApplyTransparencyKeys(bad, QStringLiteral("trp=GG0000\t"), key), ConversionError);
}

TEST(effects, FloodDoesNotMarkALoneSeed) {
  QImage image = Filled(3, 3, kBlack);
  image.setPixel(1, 1, kWhite);
  std::vector<quint8> reached = FloodFillSimilar(image, 0xFFFFFF, 0, 1, 1);
  EXPECT_EQ(std::count(reached.begin(), reached.end(), 1), 0);
  // a matching neighbour reaches back to the seed
  image.setPixel(2, 1, kWhite);
  reached = FloodFillSimilar(image, 0xFFFFFF, 0, 1, 1);
  EXPECT_EQ(reached[1 * 3 + 1], 1);
  EXPECT_EQ(reached[1 * 3 + 2], 1);
  EXPECT_EQ(std::count(reached.begin(), reached.end(), 1), 2);

  // grown by one along the row and the column of each reached pixel, never
  // diagonally
  QImage grown = Filled(5, 5, kBlack);
  grown.setPixel(2, 2, kWhite);
  grown.setPixel(3, 2, kWhite);
  ASSERT_TRUE(ReplaceNearColor(grown, 0xFFFFFF, 0, 2, 2, 1));
  EXPECT_EQ(Mask(grown, kWhite), QStringList({".....", "..##.", ".####", "..##.", "....."}));
}

TEST(effects, GrayScale) {
  EXPECT_EQ(GreyOfColor(0x0000FF), 76 | (76 << 8) | (76 << 16));  // pure red
  EXPECT_EQ(GreyOfColor(0x808080), 0x808080);
  EXPECT_EQ(ColorLuminance(255, 255, 255), 255);

  QImage image(3, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, kRed);
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(2, 0, qRgb(40, 40, 40));
  const QImage before = image;
  QImage work = image;
  ConvertBitmapToGrayscale(work);
  EXPECT_EQ(work.format(), QImage::Format_RGB32);
  EXPECT_EQ(work.pixel(0, 0), qRgb(76, 76, 76));
  EXPECT_EQ(work.pixel(1, 0), qRgb(149, 149, 149));
  EXPECT_EQ(work.pixel(2, 0), qRgb(40, 40, 40));
  EXPECT_EQ(image, before);  // the caller's copy is left alone

  QImage keyed = image;
  EXPECT_EQ(ApplyPixelEffectKeys(keyed, QStringLiteral("ImFx=grayscale\t")), PixelEffect::GrayScale);
  EXPECT_EQ(keyed, work);
}

TEST(effects, LineScreenRows) {
  // hei 40 mm with 1 mm lines on 400 rows: a line every 10 rows, 9, 19, ...
  EXPECT_EQ(LineEffectStep(400, 40, 1), 10);
  QImage dark = Filled(4, 400, qRgb(20, 20, 20));
  dark.setPixel(3, 9, kWhite);  // one light pixel on the first line row
  ASSERT_EQ(ApplyPixelEffectKeys(dark, QStringLiteral("ImFx=Line\thei=40\tImFxLineColor=0000FF\t")),
            PixelEffect::Line);
  const QRgb blue = qRgb(0, 0, 255);
  for (int y = 0; y < 400; ++y) {
    const bool line = y % 10 == 9;
    const bool thick = line || y % 10 == 8 || (y % 10 == 0 && y > 0);
    EXPECT_EQ(dark.pixel(0, y) == blue, thick) << "row " << y;
    // the light pixel draws a one-row line
    if (y == 8 || y == 10) EXPECT_EQ(dark.pixel(3, y), kWhite) << "row " << y;
  }
  EXPECT_EQ(dark.pixel(3, 9), blue);

  // light pixels under the threshold: thin lines only
  QImage light = Filled(2, 400, qRgb(200, 200, 200));
  ApplyPixelEffectKeys(light, QStringLiteral("ImFx=Line\thei=40\tImFxLineSpace=2\tImFxLineThreshold=127\t"));
  EXPECT_EQ(light.pixel(0, 19), kBlack);
  EXPECT_EQ(light.pixel(0, 18), kWhite);
  EXPECT_EQ(light.pixel(0, 9), kWhite);

  // the last row of the bitmap is a line row; nothing is painted below it
  QImage lastRow = Filled(1, 20, kBlack);
  ApplyLineEffect(lastRow, 127, 10, 0);
  EXPECT_EQ(Mask(lastRow, kBlack).join(QString()), QStringLiteral("........###.......##"));
}

TEST(effects, LineScreenStepLimits) {
  EXPECT_EQ(LineEffectStep(10, 40, 0.1), 1);    // more lines than half the rows
  EXPECT_EQ(LineEffectStep(400, 1, 10), 400);  // fewer than one line
  EXPECT_EQ(LineEffectStep(400, 0, 1), 0);
  EXPECT_EQ(LineEffectStep(400, 40, 0), 0);
  EXPECT_EQ(LineEffectStep(400, 40, -1), 0);

  QImage image = Filled(2, 20, kRed);
  const QImage before = image;
  EXPECT_EQ(ApplyPixelEffectKeys(image, QStringLiteral("ImFx=Line\thei=0\t")), PixelEffect::None);
  EXPECT_EQ(ApplyPixelEffectKeys(image, QStringLiteral("ImFx=Line\tImFxLineSpace=0\t")), PixelEffect::None);
  EXPECT_EQ(image, before);
  EXPECT_THROW(ApplyPixelEffectKeys(image, QStringLiteral("ImFx=Line\thei=x\t")), ConversionError);
  EXPECT_THROW(ApplyPixelEffectKeys(image, QStringLiteral("ImFx=Line\tImFxLineSpace=1mm\t")), ConversionError);
  EXPECT_EQ(ApplyPixelEffectKeys(image, QStringLiteral("ImFx=Sepia\t")), PixelEffect::None);
}

TEST(effects, EffectKeysAndRecords) {
  struct Case {
    const char *record;
    bool hasEffects;
  };
  const Case cases[] = {
      {"", false},
      {"trp=0\t", false},
      {"opa=0\t", false},
      {"opa=100\t", true},
      {"TRP=5\t", true},
      {"ImFx=\t", false},
      {"ImFx=Line\t", true},
      {"trp=0;opa=50;", true},
      {"dat=x;trp=0;opa=0;", false},
  };
  for (const Case &c : cases) EXPECT_EQ(HasImageEffectKeys(QString::fromLatin1(c.record)), c.hasEffects) << c.record;

  EXPECT_EQ(LayoutLineToTaggedRecord(QStringLiteral("typfim\tdatlogo.png\thei40,00\ttrp=5\tImFx=Line\t")),
            QStringLiteral("typ=fim\tdat=logo.png\thei=40,00\ttrp=5\tImFx=Line"));
  EXPECT_EQ(LayoutLineToTaggedRecord(QString()), QString());

  EXPECT_EQ(OpacityOf(QString()), 100);
  EXPECT_EQ(OpacityOf(QStringLiteral("opa=50\t")), 50);
  EXPECT_EQ(OpacityOf(QStringLiteral("opa=150\t")), 100);
  EXPECT_EQ(OpacityOf(QStringLiteral("opa=-5\t")), 0);
  EXPECT_THROW(OpacityOf(QStringLiteral("opa=5,5\t")), ConversionError);
}
