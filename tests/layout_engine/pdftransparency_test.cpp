// A picture with transparency keeps it in a printed PDF: the signature over
// a coloured band shows the band between its strokes.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/layout_engine/print_test_support.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

class pdftransparency : public EngineTest {};

// A light green band (RGB CC FF CC) at 45 x 38 mm, 38 x 12 mm, with the
// signature object over it: as in card_images.vxb, without a name, and as
// the designer writes a signature object, named "sign.jpg".
TEST_F(pdftransparency, SignatureShowsTheBandBeneath) {
  QTemporaryDir dir;
  const QString named = WriteBytes(
      dir.filePath(QStringLiteral("named.vxa")),
      "typcsz\twid85,60\thei54,00\t\r\n"
      "typshp\tlft45,00\ttop38,00\twid38,00\thei12,00\tknd0\tbcl13434828\tpcl-1\tpsz0\t\r\n"
      "typpho\tlft45,00\ttop38,00\twid38,00\thei12,00\tknd41\tdatsign.jpg\t\r\n");
  for (const QString &layout : {FixturePath(QStringLiteral("layout/card_images.vxb")), named}) {
    SCOPED_TRACE(layout.toStdString());
    Engine().resetForTests();
    const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    ASSERT_EQ(RunLayoutctl({QStringLiteral("print"), QStringLiteral("--target"), QStringLiteral("pdf:") + pdf,
                            QStringLiteral("--photo"), FixturePath(QStringLiteral("img/photo.jpg")),
                            QStringLiteral("--signature"), FixturePath(QStringLiteral("img/signature.png")), layout},
                           out, err),
              0)
        << errText.toStdString();
    // The picture is in the file with its soft mask.
    EXPECT_TRUE(QString::fromLatin1(ReadFileBytes(pdf)).contains(QRegularExpression(QStringLiteral("/SMask \\d+ 0 R"))));

    const QImage page = PdfPagePicture(pdf);  // 10 pixels a millimetre
    SaveTestShot(page, QFileInfo(layout).baseName());
    const QRect band(455, 385, 370, 110);     // inside the band, off its edges
    int green = 0, white = 0, ink = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
      for (int x = band.left(); x <= band.right(); ++x) {
        const QColor c = page.pixelColor(x, y);
        if (qAbs(c.red() - 0xCC) <= 6 && c.green() >= 0xF6 && qAbs(c.blue() - 0xCC) <= 6)
          ++green;
        else if (c.red() >= 0xF6 && c.green() >= 0xF6 && c.blue() >= 0xF6)
          ++white;
        else if (c.blue() > c.red() + 40)
          ++ink;
      }
    }
    const int all = band.width() * band.height();
    EXPECT_GT(green, all * 8 / 10) << green << " of " << all;
    EXPECT_EQ(white, 0);
    EXPECT_GT(ink, 500);  // the strokes are there
  }
}

}  // namespace
