// Code 128 in a 55 x 14 mm box (600 dpi): a text that needs a code switch
// for nearly every character still ends inside the box and scans; a text
// that fitted before is drawn exactly as before.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include "tests/layout_engine/barcode_test_support.h"
#include "tests/support/test_support.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

const QSize kBox(1299, 331);  // 55 x 14 mm at 600 dpi
const QPoint kCorner(kBox.width() / 5, kBox.height() / 5);  // where layoutctl puts the box

QImage DrawCode128(const QString &text) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("code128.png"));
  QString out, err;
  QTextStream outStream(&out), errStream(&err);
  const int code = RunLayoutctl({QStringLiteral("barcode"), QStringLiteral("--kind"), QStringLiteral("3"),
                                 QStringLiteral("--text"), text, QStringLiteral("--box"),
                                 QStringLiteral("%1x%2").arg(kBox.width()).arg(kBox.height()), file},
                                outStream, errStream);
  EXPECT_EQ(code, 0) << err.toStdString();
  return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The columns holding a black pixel: first and last.
std::pair<int, int> InkColumns(const QImage &image) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (qGray(image.pixel(x, y)) < 128) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST(code128fit, SwitchingTextEndsInsideItsBox) {
  const QImage image = DrawCode128(QStringLiteral("1234-00042-56M-F"));
  SaveTestShot(image);
  const auto [first, last] = InkColumns(image);
  EXPECT_GE(first, kCorner.x());
  EXPECT_LT(last, kCorner.x() + kBox.width());
  EXPECT_EQ(ZbarRead(image), QStringLiteral("CODE-128:1234-00042-56M-F"));
}

TEST(code128fit, FittingTextDrawnAsBefore) {
  const QImage image = DrawCode128(QStringLiteral("123400042"));
  const QImage golden = QImage(FixturePath(QStringLiteral("golden/code128_123400042_55x14mm.png")))
                            .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(golden.isNull());
  EXPECT_EQ(image, golden);
  EXPECT_EQ(ZbarRead(image), QStringLiteral("CODE-128:123400042"));
}

}  // namespace
