/*
 * Checks how a barcode object's layout line and the print variables become pixels. Linear symbols
 * are painted twice, by the object painter and directly by the renderer with the expected text
 * written out, and the two images must be identical; the bars themselves are thus taken from the
 * renderer, and only the preparation of text, angle and opacity is tested. QR and DataMatrix
 * symbols are instead decoded from the picture. Print variables sit in engine-wide state, so a
 * paint resets the engine first, then sets them, and resets again afterwards.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "common/text/errors.h"
#include "layout_engine/barcodes/linear_barcode.h"
#include "layout_engine/barcodes/plessey.h"
#include "layout_engine/painters/barcode_painter.h"
#include "tests/layout_engine/barcode_test_support.h"
#include "tests/support/test_support.h"

namespace {

// Covers rows 20 to 119, so row 50, which the opacity test samples, runs through the bars.
const QRect kBox(20, 20, 400, 100);

// Runs the painter as the object dispatch does, with the print variables
// and the mode of one job.
QImage PaintObject(const QString &line, const QStringList &variables = {},
                   PrintAtMode mode = PrintAtMode::Printer, QRect box = kBox, int pageRotation = 0) {
  Engine().resetForTests();
  Engine().PrintVariableList = variables;
  // QRect's right() is x + width - 1, so adding 21 leaves 20 white pixels beyond the box: 419 + 21
  // = 440 for kBox.
  QImage image = WhiteImage(box.right() + 21, box.bottom() + 21);
  QPainter canvas(&image);
  ObjectContext ctx;
  ctx.Mode = mode;
  ctx.Rotation = PageRotation(pageRotation);
  ctx.Canvas = &canvas;
  ctx.Line = line;
  ctx.X = box.x(), ctx.Y = box.y(), ctx.W = box.width(), ctx.H = box.height();
  const bool result = PrintBarcodeObject(ctx);
  canvas.end();
  // Skipped when the painter throws; the reset at the start of the next call then clears the
  // variables.
  Engine().resetForTests();
  EXPECT_TRUE(result);
  return image;
}

// The canvas is sized as in PaintObject, since images of different sizes never compare equal. The
// renderer takes top before left.
QImage PaintLinear(const QString &text, LinearBarcodeKind kind, QRect box = kBox, int angle = 0) {
  QImage image = WhiteImage(box.right() + 21, box.bottom() + 21);
  QPainter canvas(&image);
  DrawLinearBarcode(text, kind, box.top(), box.left(), box.width(), box.height(), angle, canvas);
  return image;
}

// The drawn text is the value after filtering, check digit and padding, as the renderer should
// receive it.
struct LinearCase {
  const char *name;
  QString line;
  QStringList variables;
  PrintAtMode mode;
  LinearBarcodeKind kind;
  QString drawn;
};

// Each object draws what the renderer draws for the prepared text.
TEST(barcode, PainterPreparesLinearValues) {
  QString plesseyCheck;
  GetPlesseyCrc("12", plesseyCheck);
  const PrintAtMode print = PrintAtMode::Printer;
  // For 123, Luhn sums 6 + 2 + 2 = 10 and adds 0; weights 3, 1, 3 sum 9 + 2 + 3 = 14 and add 6.
  // The length in [DB] counts the check digit: 1230 becomes 001230. The layout picture ignores 999
  // and takes 42: 6 + 4 = 10 adds 0, and 420 is padded to 00420.
  const LinearCase cases[] = {
      {"btp in any case, digits only for 2 of 5", "typbam\tbtpInterLeaved2OF5\tdatNr\t", {"Nr\tAB12C34"}, print,
       kBarcodeInterleaved2of5, "1234"},
      {"code39 by name", "typbam\tbtpcode39\tdatNr\t", {"Nr\tab-1"}, print, kBarcodeCode39, "AB-1"},
      {"no btp is Code 39", "typbam\tdatNr\t", {"Nr\tab-1"}, print, kBarcodeCode39, "AB-1"},
      {"unknown btp is Code 39", "typbam\tbtpean13\tdatNr\t", {"Nr\tab-1"}, print, kBarcodeCode39, "AB-1"},
      {"every Å, Ä, Ö; small ones kept", "typbam\tbtpcode128\tdatNr\t", {QString::fromUtf8("Nr\tÅsa ÄÄ ÖÖ åäö")},
       print, kBarcodeCode128, QString::fromUtf8("ASA AA OO åäö")},
      {"chk 1 is Luhn", "typbam\tbtpcode128\tdatNr\tchk1\t", {"Nr\t123"}, print, kBarcodeCode128, "1230"},
      {"chk 2 weighs 3 and 1", "typbam\tbtpcode128\tdatNr\tchk2\t", {"Nr\t123"}, print, kBarcodeCode128, "1236"},
      {"chk 0 adds nothing", "typbam\tbtpcode128\tdatNr\tchk0\t", {"Nr\t123"}, print, kBarcodeCode128, "123"},
      {"chk not a number adds nothing", "typbam\tbtpcode128\tdatNr\tchkx\t", {"Nr\t123"}, print, kBarcodeCode128,
       "123"},
      {"non-digit value gets no digit", "typbam\tbtpcode128\tdatNr\tchk2\t", {"Nr\t12A"}, print, kBarcodeCode128,
       "12A"},
      {"minimum length after the check digit", "typbam\tbtpcode128\tdatNr[DB]6\tchk1\t", {"Nr\t123"}, print,
       kBarcodeCode128, "001230"},
      {"Plessey check characters", "typbam\tbtpplessey\tdatNr\tchk1\t", {"Nr\t12"}, print, kBarcodePlessey,
       "12" + plesseyCheck},
      {"layout picture draws tdt like a value", "typbam\tbtpcode128\tdatNr[DB]5\tchk2\ttdt42\t", {"Nr\t999"},
       PrintAtMode::LayoutPicture, kBarcodeCode128, "00420"},
  };
  for (const LinearCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PaintObject(c.line, c.variables, c.mode), PaintLinear(c.drawn, c.kind));
  }
}

TEST(barcode, PainterAngleAndOpacity) {
  const QRect tall(20, 20, 100, 400);
  EXPECT_EQ(PaintObject("typbam\tbtpcode39\tdatNr\tang90\t", {"Nr\tAB"}, PrintAtMode::Printer, tall),
            PaintLinear("AB", kBarcodeCode39, tall, 90));
  // The page rotation adds to the object's angle.
  EXPECT_EQ(PaintObject("typbam\tbtpcode39\tdatNr\tang90\t", {"Nr\tAB"}, PrintAtMode::Printer, kBox, 90),
            PaintLinear("AB", kBarcodeCode39, kBox, 180));
  // An angle must be a whole number; unlike a bad opacity, it is an error and gets no default.
  EXPECT_THROW(PaintObject("typbam\tbtpcode39\tdatNr\tang12,5\t", {"Nr\tAB"}), ConversionError);

  // At 50 % the bars are grey; a non-integer opacity counts as 100.
  const QImage half = PaintObject("typbam\tbtpcode39\tdatNr\topa50\t", {"Nr\tAB"});
  const QImage full = PaintObject("typbam\tbtpcode39\tdatNr\topax\t", {"Nr\tAB"});
  const QImage plain = PaintLinear("AB", kBarcodeCode39);
  EXPECT_EQ(full, plain);
  bool grey = true;
  for (int x = 0; x < plain.width(); ++x) {
    // Half-opaque black on white lands near 128; only pixels dark in the plain drawing are bars.
    if (IsDark(plain, x, 50)) grey &= std::abs(qGray(half.pixel(x, 50)) - 128) < 4;
  }
  EXPECT_TRUE(grey);
  // A box without width draws nothing, yet the painter still reports success. Its right() is 19,
  // hence a canvas 40 wide.
  EXPECT_EQ(PaintObject("typbam\tbtpcode39\tdatNr\t", {"Nr\tAB"}, PrintAtMode::Printer, QRect(20, 20, 0, 50)),
            WhiteImage(40, 90));
}

TEST(barcode, PainterTwoDimensionalSymbols) {
  const QRect square(30, 30, 240, 240);
  struct Case {
    const char *name;
    QString line;
    QString read;
  };
  // U+00FF is the line break inside a field value.
  const QString text = QString::fromUtf8("Rad1\u00FFRad2");
  const Case cases[] = {
      {"QR code, line break as CR", "typbam\tbtpQRCode\tdatNr\t", "QR-Code:Rad1\rRad2"},
      {"QR code honours lbk", "typbam\tbtpqrcode\tdatNr\tlbkCrLf\t", "QR-Code:Rad1\r\nRad2"},
      {"QR code turned", "typbam\tbtpqrcode\tdatNr\tang180\t", "QR-Code:Rad1\rRad2"},
      {"DataMatrix, dxt as table selector", "typbam\tbtpdatamatrix\tdatNr\tdxt3\tdxw\tdxh\t", "Rad1\r\nRad2"},
      {"DataMatrix, explicit rectangle", "typbam\tbtpdatamatrix\tdatNr\tdxw36\tdxh16\t", "Rad1\r\nRad2"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = PaintObject(c.line, {"Nr\t" + text}, PrintAtMode::Printer, square);
    // The match is case-sensitive, so DataMatrix lines here must spell the name in lower case to
    // reach their reader.
    EXPECT_EQ(c.line.contains("datamatrix") ? DmtxRead(image) : ZbarRead(image), c.read);
  }
  // A decoded text does not show which way the symbol lies, so the turn is proved by comparing
  // pixels.
  EXPECT_NE(PaintObject("typbam\tbtpqrcode\tdatNr\tang180\t", {"Nr\tAB"}, PrintAtMode::Printer, square),
            PaintObject("typbam\tbtpqrcode\tdatNr\t", {"Nr\tAB"}, PrintAtMode::Printer, square));
  // DataMatrix is never turned.
  EXPECT_EQ(PaintObject("typbam\tbtpdatamatrix\tdatNr\tang90\t", {"Nr\t12345"}, PrintAtMode::Printer, square),
            PaintObject("typbam\tbtpdatamatrix\tdatNr\t", {"Nr\t12345"}, PrintAtMode::Printer, square));
}

}  // namespace
