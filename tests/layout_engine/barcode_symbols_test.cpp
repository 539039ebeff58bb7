/*
 * Checks barcode drawing by rendering symbols into in-memory images and handing these to external
 * readers, so encoding and painting are tested together. Paint feeds the front-end cases; ZbarRead
 * decodes most symbologies and DmtxRead the Data Matrix ones. Type names, check digits, symbol
 * sizes and Plessey check characters are tested by direct calls, without decoding. The tests share
 * no state, but those that read back need the zbarimg and dmtxread programs to be installed.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "layout_engine/barcodes/barcode_front_end.h"
#include "layout_engine/barcodes/datamatrix.h"
#include "layout_engine/barcodes/plessey.h"
#include "tests/layout_engine/barcode_test_support.h"
#include "tests/support/test_support.h"

namespace {

TEST(barcode, TypeNames) {
  // Case is ignored and "code 39" matches with its inner space, yet a trailing space makes "Code39
  // " unknown. Unknown and empty names give bcNone.
  const std::pair<const char *, TpsBarcodeSymbology> cases[] = {
      {"QrCode", TpsBarcodeSymbology::bcQRCode},
      {"QRCODE", TpsBarcodeSymbology::bcQRCode},
      {"code 39", TpsBarcodeSymbology::bcCode39Standard},
      {"Interleaved2of5", TpsBarcodeSymbology::bc25Interleaved},
      {"ean128", TpsBarcodeSymbology::bcUccEan128},
      {"plessey", TpsBarcodeSymbology::bcMSIPlessey},
      {"datamatrix", TpsBarcodeSymbology::bcDataMatrix},
      {"UPC", TpsBarcodeSymbology::bcUPCA},
      {"PostNet", TpsBarcodeSymbology::bcPostNet},
      {"Code39 ", TpsBarcodeSymbology::bcNone},
      {"", TpsBarcodeSymbology::bcNone},
  };
  for (const auto &[name, symbology] : cases) EXPECT_EQ(BarcodeTypeName(name), symbology) << name;
}

TEST(barcode, CheckDigitByType) {
  // The digit tops the weighted sum up to the next multiple of ten: 14 gives 6, 16 gives 4. Under
  // "Mod 10 2:1" a doubled 9 counts as 18 - 9 = 9, while an unrecognised type adds the full 18.
  // Text with a non-digit, or no text, gives an empty string instead of a digit.
  const std::tuple<const char *, const char *, const char *> cases[] = {
      {"123", "Mod 10 3:1", "6"},  // 3x3 + 2x1 + 1x3 = 14
      {"79", "Mod 10 2:1", "4"},   // 7x1 + (9x2 - 9) = 16
      {"79", "mod 10 2:1", "4"},
      {"79", "other", "5"},        // 7x1 + 9x2 = 25, kept whole
      {"12a", "Mod 10 3:1", ""},
      {"", "Mod 10 3:1", ""},
  };
  for (const auto &[text, type, digit] : cases) EXPECT_EQ(CheckDigitByType(text, type), digit) << text << " " << type;
}

// Paints through the front end into a box with a white margin around it and
// reads the result back.
struct Painted {
  bool drawn;
  QImage image;
};

// The image is 80 pixels wider and higher than the box, which keeps white space around a symbol
// that fills it; readers need that to find its edges.
Painted Paint(const QString &text, const QString &params, QSize box = QSize(300, 200)) {
  const int margin = 40;
  QImage image = WhiteImage(box.width() + 2 * margin, box.height() + 2 * margin);
  QPainter canvas(&image);
  const bool drawn = PaintPsBarcode(text, params, canvas, QRect(QPoint(margin, margin), box));
  return {drawn, image};
}

struct ReadCase {
  QString params;
  QString text;
  QString read;
};

TEST(barcode, FrontEndSymbolsReadBack) {
  // Parameters are either a bare type name or key=value pairs split by semicolons or tabs. A line
  // break is encoded as CR unless lbk is CrLf or Lf; an unknown value such as x falls back to CR.
  // EAN-13 pads on the left to twelve digits and then adds its check digit: 000001234567 has the
  // weighted sum 60, hence the final 0. For Code 39, A, B and C count 10 + 11 + 12 = 33, which is
  // X.
  const ReadCase cases[] = {
      {"QrCode", "Rad1\r\nRad2", "QR-Code:Rad1\rRad2"},
      {"Type=QRCode;lbk=CrLf", "Rad1\r\nRad2", "QR-Code:Rad1\r\nRad2"},
      {"Type=qrcode\tlbk=Lf", "Rad1\r\nRad2", "QR-Code:Rad1\nRad2"},
      {"Type=QRCode;lbk=x", "Rad1\r\nRad2", "QR-Code:Rad1\rRad2"},
      {"QrCode", QString::fromUtf8("Kostnad 5 € för Ärla"), QString::fromUtf8("QR-Code:Kostnad 5 € för Ärla")},
      {"Type=EAN-13", "1234567", "EAN-13:0000012345670"},
      // 5x3 + 4 + 3x3 + 2 + 1x3 = 33: check digit 7, and the length is even.
      {"Type=Interleaved 2 of 5;Check=1;CheckType=Mod 10 3:1", "12345", "I2/5:123457"},
      {"Type=Interleaved 2 of 5", "12345", "I2/5:012345"},
      {"Type=Code 39;Check=1", "ABC", "CODE-39:ABCX"},  // the symbology's own mod-43 character
      {"Type=Code 128;ShowText=1", "Hello", "CODE-128:Hello"},
      {"Type=Code 128;Angle=90", "Turned", "CODE-128:Turned"},
      {"Type=QRCode;Angle=270", "Turned", "QR-Code:Turned"},
  };
  for (const ReadCase &c : cases) {
    SCOPED_TRACE(c.params.toStdString());
    const Painted painted = Paint(c.text, c.params);
    EXPECT_TRUE(painted.drawn);
    EXPECT_EQ(ZbarRead(painted.image), c.read);
  }
  const Painted matrix = Paint("12345", "DataMatrix", QSize(200, 200));
  EXPECT_TRUE(matrix.drawn);
  EXPECT_EQ(DmtxRead(matrix.image), "12345");
}

TEST(barcode, FrontEndDrawsNothingItCannotEncode) {
  // Painted with the same default box as the cases below, so the images have equal size and can be
  // compared whole.
  const QImage blank = Paint("", "QrCode").image;
  const std::pair<const char *, const char *> cases[] = {
      {"", "QrCode"},                    // empty text
      {"123", "Type=Nonsense"},          // unknown type
      {"123", "Nonsense"},
      {"12AB", "Type=EAN-13"},           // refused by the symbology
      {"ABC", "Type=EAN-128"},           // no GS1 application identifiers
  };
  for (const auto &[text, params] : cases) {
    const Painted painted = Paint(text, params);
    EXPECT_FALSE(painted.drawn) << params;
    EXPECT_EQ(painted.image, blank) << params;
  }
  // A box of no width is refused. Placed at 40, 40 it does not end at 0, so it is not taken for
  // the whole canvas.
  const Painted tiny = Paint("123", "QrCode", QSize(0, 10));
  EXPECT_FALSE(tiny.drawn);
}

// The symbol stands centred across the box, at its top, and its light
// modules let the canvas show through.
TEST(barcode, FrontEndCentresAndLeavesWhiteTransparent) {
  QImage image(500, 200, QImage::Format_RGB32);
  image.fill(Qt::red);
  QPainter canvas(&image);
  ASSERT_TRUE(PaintPsBarcode("Centred", "QrCode", canvas, QRect(100, 20, 300, 150)));
  canvas.end();
  // The starting values lie outside the image, so the first black pixel replaces them; with
  // nothing drawn, top stays 200 and the check against 20 fails.
  int left = image.width(), right = -1, top = image.height();
  bool white = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor colour = image.pixelColor(x, y);
      white |= colour == Qt::white;
      if (colour != Qt::black) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
    }
  }
  EXPECT_FALSE(white);
  EXPECT_EQ(top, 20);
  // The box covers x 100 to 399, so the two terms are the gaps to its left and right. They may
  // differ by one pixel when the space left over is odd.
  EXPECT_LE(std::abs((left - 100) - (399 - right)), 1) << left << " " << right;

  // A rectangle ending at 0 means the whole canvas.
  QImage whole = WhiteImage(240, 240);
  QPainter wholeCanvas(&whole);
  ASSERT_TRUE(PaintPsBarcode("Whole", "QrCode", wholeCanvas, QRect()));
  wholeCanvas.end();
  int bottom = 0;
  for (int y = 0; y < whole.height(); ++y) {
    for (int x = 0; x < whole.width(); ++x) {
      if (IsDark(whole, x, y)) bottom = y;
    }
  }
  // Dark pixels below row 200 of 240 show that the symbol was scaled up to the canvas rather than
  // drawn at a small fixed size.
  EXPECT_GT(bottom, 200);
}

TEST(barcode, DataMatrixSizeChoice) {
  struct Case {
    QString text;
    DmSymbolSize entry;
    int side;  // 0: left as it was
  };
  // Columns on entry picks the capacity table, and 0 lets the text decide. "12345" fits 10 x 10 as
  // digits but needs 14 x 14 as bytes. The largest square, 144, takes 3116 digits; one more fits
  // nowhere and the entry values must come back unchanged.
  const Case cases[] = {
      {"12345", {0, 0}, 10},            // numeric, holds 6
      {"1234567", {0, 0}, 12},
      {"AB", {0, 0}, 10},               // alphanumeric, holds 3
      {"Ab", {0, 0}, 12},               // mixed case is byte data, 10 x 10 holds 1
      {QString::fromUtf8("ÅB"), {0, 0}, 12},  // not ASCII: byte
      {"12345", {20, 0}, 14},           // 20 selects the byte table
      {"AB", {1, 0}, 10},               // numeric table by request
      {"abcd", {2, 0}, 12},
      {QString(3116, '7'), {0, 0}, 144},
      {QString(3117, '7'), {0, 0}, 0},
      {QString(1557, 'x'), {3, 0}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.left(8).toStdString());
    DmSymbolSize size = c.entry;
    DataMatrixSymbolSize(c.text, size);
    EXPECT_EQ(size.Columns, c.side ? c.side : c.entry.Columns);
    EXPECT_EQ(size.Rows, c.side ? c.side : c.entry.Rows);
  }
  EXPECT_TRUE(IsAsciiText(""));
  EXPECT_FALSE(IsAsciiText(QString::fromUtf8("Å")));
  EXPECT_FALSE(FindDataMatrixDll().isEmpty());
}

TEST(barcode, DrawDataMatrix) {
  struct Case {
    const char *name;
    QString text;
    DmSymbolSize size;
    QSize box;
    int result;
  };
  // A size of 0 x 0 asks for automatic choice; otherwise the pair must be a real symbol size,
  // columns first, so 18 x 8 is accepted and 8 x 18 refused.
  const Case cases[] = {
      {"chosen size", "12345", {0, 0}, {200, 200}, 0},
      {"rectangle 18 x 8", "12345", {18, 8}, {360, 160}, 0},
      {"square 16 x 16", QString::fromUtf8("Åsa"), {16, 16}, {160, 160}, 0},
      {"no ECC200 size", "12345", {11, 11}, {200, 200}, -1},
      {"rectangle the wrong way", "12345", {8, 18}, {160, 360}, -1},
      {"text too long for the size", QString(20, '9'), {10, 10}, {200, 200}, -1},
      {"text too long for any size", QString(3117, '9'), {0, 0}, {200, 200}, -1},
      {"blank text", "  ", {0, 0}, {200, 200}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = WhiteImage(c.box.width() + 40, c.box.height() + 40);
    QPainter canvas(&image);
    EXPECT_EQ(DrawDataMatrix(c.text, canvas, c.size, QRect(QPoint(20, 20), c.box)), c.result);
    canvas.end();
    if (c.result == 0) {
      // DmtxRead takes each byte as one Latin-1 character, so "Åsa" matches only if Å was encoded
      // as the single byte C5; its UTF-8 form would read back as two characters.
      EXPECT_EQ(DmtxRead(image), c.text);
    } else {
      // A refused symbol must leave the canvas untouched, with no partly drawn modules.
      EXPECT_EQ(image, WhiteImage(image.width(), image.height()));
    }
  }
}

TEST(barcode, DrawDataMatrixOnePixelPerModule) {
  QImage image = WhiteImage(40, 40);
  QPainter canvas(&image);
  // An empty box still gives the position of the top left corner, and the default size picks 10 x
  // 10 for five digits.
  ASSERT_EQ(DrawDataMatrix("12345", canvas, {}, QRect(5, 5, 0, 0)), 0);
  canvas.end();
  QRect dark;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (IsDark(image, x, y)) dark |= QRect(x, y, 1, 1);
    }
  }
  // The finder pattern runs along the left and bottom edges of the 10 x 10.
  EXPECT_EQ(dark, QRect(5, 5, 10, 10));
}

// Dividing the data bits followed by the check bits by the generator leaves
// no remainder.
TEST(barcode, PlesseyCheckCharacters) {
  // Each hex digit goes in with its lowest bit first, so "1" becomes 1, 0, 0, 0. The order
  // matters: the remainder below comes out differently if the bits are reversed.
  auto bitsOf = [](const QString &hex) {
    QList<int> bits;
    for (QChar c : hex) {
      const int digit = QString(c).toInt(nullptr, 16);
      for (int bit = 0; bit < 4; ++bit) bits << ((digit >> bit) & 1);
    }
    return bits;
  };
  for (const QString text : {"0", "1", "12345", "A1B2C3D4E5F6", "FFFFFFFF", "8000000000000001"}) {
    // Old content shows that the result is replaced, not appended to: exactly two characters must
    // remain.
    QString check = "stale";
    EXPECT_EQ(GetPlesseyCrc(text, check), 0);
    ASSERT_EQ(check.size(), 2) << text.toStdString();
    int remainder = 0;  // the register after shifting every bit through
    for (int bit : bitsOf(text) + bitsOf(check)) {
      remainder = (remainder << 1) | bit;
      // The register holds eight bits; when a ninth appears, the XOR with the nine-bit generator
      // clears it. For "1" the data bits followed by eight zeros leave EC, so the check bits must
      // be 1110 1100, which read lowest bit first are the characters "73".
      if (remainder & 0x100) remainder ^= 0x1E9;
    }
    EXPECT_EQ(remainder, 0) << text.toStdString() << " " << check.toStdString();
  }
  QString lower, upper, other, zero;
  GetPlesseyCrc("abc", lower);
  GetPlesseyCrc("ABC", upper);
  GetPlesseyCrc("1X", other);
  GetPlesseyCrc("10", zero);
  EXPECT_EQ(lower, upper);
  // A character that is no hex digit counts as 0, so "1X" gets the check characters of "10".
  EXPECT_EQ(other, zero);
  EXPECT_TRUE(PlesseyPluginAvailable(QString()));
  EXPECT_EQ(LoadPlesseyPlugin(QString()), 0);
}

}  // namespace
