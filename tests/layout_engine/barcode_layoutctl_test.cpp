#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/layout_engine/barcode_test_support.h"
#include "tests/support/test_support.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

struct CommandCase {
  QStringList arguments;
  QString read;  // zbar's answer, or dmtxread's for DataMatrix
  QSize canvas;
};

int RunTool(const QStringList &arguments, QString *errors = nullptr) {
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const int code = RunLayoutctl(arguments, outStream, errStream);
  errStream.flush();
  if (errors) *errors = err;
  return code;
}

TEST(barcode, LayoutctlDrawsReadableSymbols) {
  const CommandCase cases[] = {
      {{"--kind", "3", "--text", "ABC", "--box", "600x120", "--canvas", "1100x160"}, "CODE-128:ABC", {1100, 160}},
      {{"--kind", "0", "--text", "ABC", "--box", "600x120"}, "CODE-39:ABC", {840, 168}},
      {{"--kind", "1", "--text", "123456", "--box", "120x600", "--angle", "90"}, "I2/5:123456", {168, 840}},
      {{"--type", "QrCode", "--params", "lbk=Lf", "--text", "Rad1\r\nRad2", "--box", "300x300"},
       "QR-Code:Rad1\nRad2", {420, 420}},
      {{"--type", "DataMatrix", "--size", "12x12", "--text", "12345", "--box", "240x240"}, "12345", {336, 336}},
  };
  QTemporaryDir dir;
  for (const CommandCase &c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const QString file = dir.filePath("out.png");
    QFile::remove(file);
    ASSERT_EQ(RunTool(QStringList{"barcode"} + c.arguments + QStringList{file}), 0);
    const QImage image(file);
    EXPECT_EQ(image.size(), c.canvas);
    const bool dataMatrix = c.arguments.contains("DataMatrix");
    EXPECT_EQ(dataMatrix ? DmtxRead(image) : ZbarRead(image), c.read);
  }
}

TEST(barcode, LayoutctlRefusesBadArguments) {
  QTemporaryDir dir;
  const QString file = dir.filePath("out.png");
  const std::pair<QStringList, int> cases[] = {
      {{"--kind", "0", "--type", "QrCode", "--text", "A", "--box", "10x10", file}, 2},
      {{"--text", "A", "--box", "10x10", file}, 2},
      {{"--kind", "0", "--text", "A", file}, 2},
      {{"--kind", "0", "--text", "A", "--box", "ten", file}, 2},
      {{"--type", "QrCode", "--size", "10x10", "--text", "A", "--box", "10x10", file}, 2},
      {{"--type", "DataMatrix", "--size", "11x11", "--text", "A", "--box", "10x10", file}, 1},
      {{"--type", "Nonsense", "--text", "A", "--box", "10x10", file}, 1},
  };
  for (const auto &[arguments, code] : cases) {
    QString errors;
    EXPECT_EQ(RunTool(QStringList{"barcode"} + arguments, &errors), code) << arguments.join(' ').toStdString();
    EXPECT_FALSE(errors.isEmpty());
    EXPECT_FALSE(QFile::exists(file));
  }
}

}  // namespace

namespace {

// Share of pixels whose channels differ by more than 32 between a and b.
double DifferingShare(const QImage &a, const QImage &b) {
  if (a.size() != b.size()) return 1;
  qint64 differing = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      if (std::abs(qRed(p) - qRed(q)) > 32 || std::abs(qGreen(p) - qGreen(q)) > 32 ||
          std::abs(qBlue(p) - qBlue(q)) > 32)
        ++differing;
    }
  }
  return double(differing) / (qint64(a.width()) * a.height());
}

// A card with Code 128, 2 of 5 with its check digit, QR code and a
// DataMatrix at half opacity over a coloured band, painted by the page
// painter as a printer would get it.
TEST(barcode, golden_card) {
  QTemporaryDir dir;
  const QString file = dir.filePath("card.png");
  ASSERT_EQ(RunTool({"render", "--dpi", "254", "--mode", "2", "--vars", FixturePath("layout/card.vars"),
                     FixturePath("layout/card_barcodes.vxa"), file}),
            0);
  const QImage card = QImage(file).convertToFormat(QImage::Format_RGB32);
  SaveTestShot(card);
  EXPECT_LT(DifferingShare(card, QImage(FixturePath("layout/card_barcodes_golden.png")).convertToFormat(
                                     QImage::Format_RGB32)),
            0.002);

  const QStringList read = ZbarRead(card).split('\n');
  EXPECT_TRUE(read.contains("CODE-128:4711-22")) << read.join('|').toStdString();
  EXPECT_TRUE(read.contains("I2/5:04711222")) << read.join('|').toStdString();  // Luhn digit 2, then a lead 0
  // The QR code holds the surname as Latin-1 bytes.
  EXPECT_EQ(ReadSymbolWith("zbarimg", {"-q", "--raw", "-Sbinary", "-Sdisable", "-Sqrcode.enable"}, card, true)
                .left(6),
            QString::fromUtf8("Åström"));
  // At half opacity the DataMatrix's dark modules show the band through.
  const QRect matrix(60, 320, 200, 200);
  EXPECT_EQ(DmtxRead(card.copy(matrix.adjusted(-20, -20, 20, 20))), "4711-22");
  int darkest = 255;
  for (int y = matrix.top(); y <= matrix.bottom(); ++y) {
    for (int x = matrix.left(); x <= matrix.right(); ++x) darkest = std::min(darkest, qGray(card.pixel(x, y)));
  }
  EXPECT_GT(darkest, 60);
  EXPECT_LT(darkest, 160);
}

// The designer writes a DataMatrix size as dxt 3 with empty dxw and dxh: the
// byte table chooses the size, and the layout picture shows tdt.
TEST(barcode, DataMatrixObjectInLayoutPicture) {
  QTemporaryDir dir;
  const QString file = dir.filePath("dmx.png");
  ASSERT_EQ(RunTool({"render", "--dpi", "254", "--mode", "4", FixturePath("layout/datamatrix_dxt3.vxa"), file}), 0);
  EXPECT_EQ(DmtxRead(QImage(file)), "Morvik 4711-22");
}

}  // namespace
