#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "layout_engine/barcodes/linear_barcode.h"
#include "tests/layout_engine/barcode_test_support.h"
#include "tests/support/test_support.h"

namespace {

struct ValuesCase {
  const char *name;
  QString text;
  bool ean128;
  QVector<int> values;  // check value last
};

TEST(barcode, Code128ValueLists) {
  const QString grave(QChar(96));
  const ValuesCase cases[] = {
      {"letters in set B", "ABC", false, {104, 33, 34, 35, 1}},
      {"even digits in set C", "246801", false, {105, 24, 68, 1, 62}},
      {"odd digit left to set B", "24680", false, {105, 24, 68, 100, 16, 11}},
      {"digit run inside text", "A2468", false, {104, 33, 99, 24, 68, 61}},
      {"control character starts set A", "A\tB", false, {103, 33, 73, 34, 75}},
      {"grave accent stays in set B", "A" + grave + "B", false, {104, 33, 64, 34, 58}},
      {"one shifted character in set A", "\t" + grave + "\t", false, {103, 73, 98, 64, 73, 32}},
      {"EAN-128 puts FNC1 after the start", "24681357", true, {105, 102, 24, 68, 13, 57, 75}},
      {"shifted control character in set B", "ab\tcd", false, {104, 65, 66, 98, 73, 67, 68, 85}},
      {"characters above 127 are left out", QString::fromUtf8("AéB"), false, {104, 33, 34, 102}},
  };
  for (const ValuesCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Code128Values(c.text, c.ean128), c.values);
  }
}

struct DecodeCase {
  LinearBarcodeKind kind;
  QString text;
  QString read;
  int width;
};

// Drawn on white with room around the box, then read back by zbar.
TEST(barcode, LinearSymbolsReadBack) {
  QString printable;
  for (char c = 32; c < 127; ++c) printable += QLatin1Char(c);
  const DecodeCase cases[] = {
      {kBarcodeCode39, "ab", "CODE-39:AB", 400},
      {kBarcodeCode39, "HELLO-1.2 $/+%", "CODE-39:HELLO-1.2 $/+%", 1200},
      {kBarcodeInterleaved2of5, "13579", "I2/5:013579", 400},
      {kBarcodeInterleaved2of5, "123456", "I2/5:123456", 400},
      {kBarcodeCode128, "ABC", "CODE-128:ABC", 300},
      {kBarcodeCode128, "246801", "CODE-128:246801", 400},
      {kBarcodeCode128, "Ab12345678cD", "CODE-128:Ab12345678cD", 600},
      {kBarcodeCode128, printable, "CODE-128:" + printable, 1600},
      {kBarcodeCode128, "ab\tcd", "CODE-128:ab\tcd", 400},
      {kBarcodeCode128, "\t`\tA", "CODE-128:\t`\tA", 400},
      {kBarcodeEan128, "24681357", "CODE-128:24681357", 400},
  };
  for (const DecodeCase &c : cases) {
    for (int angle : {0, 90, 180, 270}) {
      SCOPED_TRACE((c.text + " at " + QString::number(angle)).toStdString());
      const bool across = angle == 90 || angle == 270;
      // Code 128 may run past its box, so the box sits at the start of a
      // canvas twice its run.
      const int run = c.width, length = 80;
      QImage image = across ? WhiteImage(length + 40, 2 * run + 40) : WhiteImage(2 * run + 40, length + 40);
      {
        QPainter canvas(&image);
        const int boxWidth = across ? length : run, boxHeight = across ? run : length;
        const int top = (angle == 270) ? 20 + run : 20, left = (angle == 180) ? 20 + run : 20;
        DrawLinearBarcode(c.text, c.kind, top, left, boxWidth, boxHeight, angle, canvas);
      }
      EXPECT_EQ(ZbarRead(image), c.read);
    }
  }
}

QImage Draw(LinearBarcodeKind kind, const QString &text, int width, int height, int angle) {
  QImage image = WhiteImage(width, height);
  DrawLinearBarcodeOnBitmap(text, kind, angle, image);
  return image;
}

QString RowPattern(const QImage &image, int y, int from, int to) {
  QString pattern;
  for (int x = from; x < to; ++x) pattern += IsDark(image, x, y) ? '1' : '0';
  return pattern;
}

// With a unit of one pixel every element width is whole and the pattern can
// be read pixel by pixel.
TEST(barcode, Code39UnknownCharacterIsNineNarrowElements) {
  const int width = 29 * (1 + 4);
  const QImage image = Draw(kBarcodeCode39, "!", width, 10, 0);
  // Quiet zone 29, start character 29, then the unknown character.
  EXPECT_EQ(RowPattern(image, 5, 0, 29), QString(29, '0'));
  EXPECT_EQ(RowPattern(image, 5, 58, 78), QString("1100").repeated(5));
  const QImage letters = Draw(kBarcodeCode39, "ab", 29 * 6, 10, 0);
  EXPECT_EQ(letters, Draw(kBarcodeCode39, "AB", 29 * 6, 10, 0));
}

TEST(barcode, PlesseyBitsAndEndRun) {
  // u = 1: narrow 2, wide 7; a 1 bit is a wide bar, a 0 bit a narrow one.
  const int width = 36 * (1 + 7);
  const QList<int> start = {7, 7, 2, 7};  // B, least significant bit first
  const QList<int> end = {14, 2, 2, 7, 7};
  const QList<int> one = start + QList<int>({7, 2, 2, 2}) + end;
  const QList<int> twelve = start + QList<int>({2, 2, 7, 7}) + end;
  EXPECT_EQ(BarWidths(Draw(kBarcodePlessey, "1", width, 10, 0), 5), one);
  EXPECT_EQ(BarWidths(Draw(kBarcodePlessey, "c", width, 10, 0), 5), twelve);
  EXPECT_EQ(Draw(kBarcodePlessey, "G", width, 10, 0), Draw(kBarcodePlessey, "0", width, 10, 0));
}

// The four angles place the same elements: 180 mirrors the run, 90 and 270
// put it along the height, and the quiet zone stays at the reading start.
TEST(barcode, AnglesTurnTheSymbol) {
  for (LinearBarcodeKind kind : {kBarcodeCode39, kBarcodeCode128}) {
    SCOPED_TRACE(kind);
    const int run = kind == kBarcodeCode39 ? 29 * 6 : 11 * 4 * 3, length = 12;
    const QImage flat = Draw(kind, "AB", run, length, 0);
    const QImage turned180 = Draw(kind, "AB", run, length, 180);
    const QImage turned90 = Draw(kind, "AB", length, run, 90);
    const QImage turned270 = Draw(kind, "AB", length, run, 270);
    EXPECT_EQ(turned180, flat.mirrored(true, false));
    bool same90 = true, same270 = true;
    for (int p = 0; p < run; ++p) {
      for (int q = 0; q < length; ++q) {
        same90 &= IsDark(turned90, q, p) == IsDark(flat, p, q);
        same270 &= IsDark(turned270, q, run - 1 - p) == IsDark(flat, p, q);
      }
    }
    EXPECT_TRUE(same90);
    EXPECT_TRUE(same270);
    // The first bar: quiet zone of one character (Code 39) or eleven modules.
    const int quiet = kind == kBarcodeCode39 ? 29 : 11 * 3;
    EXPECT_FALSE(IsDark(turned180, run - quiet, 0));
    EXPECT_TRUE(IsDark(turned180, run - 1 - quiet, 0));
    EXPECT_FALSE(IsDark(turned270, 0, run - quiet));
    EXPECT_TRUE(IsDark(turned270, 0, run - 1 - quiet));
  }
}

TEST(barcode, NothingDrawnForEmptyTextOrUnknownKind_PenAndBrushRestored) {
  const QImage blank = WhiteImage(200, 40);
  const std::pair<LinearBarcodeKind, QString> nothing[] = {
      {kBarcodeCode128, QString()}, {5, "ABC"}, {9, "ABC"}, {-1, "ABC"}};
  for (const auto &[kind, text] : nothing) {
    EXPECT_EQ(Draw(kind, text, 200, 40, 0), blank) << kind;
  }
  QImage image = WhiteImage(200, 40);
  QPainter canvas(&image);
  for (const QSize box : {QSize(0, 40), QSize(200, 0), QSize(-200, 40), QSize(200, -40)}) {
    DrawLinearBarcode("123", kBarcodeCode128, 20, 100, box.width(), box.height(), 0, canvas);
  }
  EXPECT_EQ(image, blank);
  canvas.setPen(QPen(Qt::red, 3, Qt::DashLine));
  canvas.setBrush(QBrush(Qt::blue, Qt::Dense4Pattern));
  DrawLinearBarcode("123", kBarcodeInterleaved2of5, 0, 0, 200, 40, 0, canvas);
  EXPECT_EQ(canvas.pen().color(), QColor(Qt::red));
  EXPECT_EQ(canvas.pen().style(), Qt::DashLine);
  EXPECT_EQ(canvas.pen().width(), 1);
  EXPECT_EQ(canvas.brush().color(), QColor(Qt::blue));
  EXPECT_EQ(canvas.brush().style(), Qt::Dense4Pattern);
  canvas.end();
  EXPECT_NE(image, blank);
}

// Bars narrower than half a pixel vanish without moving the bars after them.
TEST(barcode, ZeroWidthBarsKeepTheRestInPlace) {
  // u = 0.2: narrow bars are 0.4 px (nothing), wide ones 1.4 px (one line).
  const int width = int(20 * (2 + 2) * 0.2);
  const QImage image = Draw(kBarcodeInterleaved2of5, "00", width, 10, 0);
  // The narrow bars draw nothing; the pair 00 has wide bars at p = 4.8 and
  // 7.6 (x 5 and 8), and the stop's wide bar is at p = 11.2 (x 11).
  EXPECT_EQ(RowPattern(image, 5, 0, width), "0000010010010000");
}

}  // namespace
