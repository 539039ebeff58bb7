// Scanned pages written as PDF by libharu, read back with poppler and with
// pdfimages; each case leaves its file as build/test-shots/capture.scanpdf.<case>.pdf.
#include "capture/scan_pdf.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/pdf_renderer.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// The name also ends up in the document: without a Title option the PDF takes its title from the
// file name.
QString ShotPdf(const QString &name) {
  QDir().mkpath(QStringLiteral(MORVIK_TEST_SHOTS_DIR));
  return QStringLiteral(MORVIK_TEST_SHOTS_DIR "/capture.scanpdf.%1.pdf").arg(name);
}

// Black all over, so the dark box found on the rendered page is the rectangle the picture was
// drawn in.
QImage Black(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// The one image line of "pdfimages -list", its fields split at blanks.
QStringList ImageLine(const QString &file) {
  QProcess process;
  process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  // A program that cannot be started ends here too. Callers check the length of the list before
  // they read fields, so an empty one fails their test.
  if (!process.waitForFinished(ScaledMs(30000))) return {};
  const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  if (lines.size() != 3) return {};  // header, rule, one image
  // The fields are page, number, type, width, height, colour, components, bits per component and
  // encoding, counted from 0: width is 3, colour 5 and encoding 8.
  return lines.at(2).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The box of the dark pixels of page 1 rendered at dpi.
QRect DarkBox(const QString &file, int dpi) {
  PdfRenderer renderer;
  if (!renderer.open(file)) return {};
  const QImage page = renderer.renderPage(0, dpi);
  // Starts null; uniting it with the first dark pixel gives that pixel, and a page without dark
  // pixels returns it unchanged.
  QRect box;
  for (int y = 0; y < page.height(); ++y) {
    // Reads the row as 32-bit pixels, so renderPage has to deliver such a format. Red alone is
    // enough to tell black from white paper.
    const auto *row = reinterpret_cast<const QRgb *>(page.constScanLine(y));
    for (int x = 0; x < page.width(); ++x)
      if (qRed(row[x]) < 128) box |= QRect(x, y, 1, 1);
  }
  return box;
}

// Allows one pixel of rounding on each edge. right() and bottom() are inclusive, so a box from 0
// with width 2479 ends at 2478.
void ExpectBox(const QRect &box, const QRect &expected) {
  EXPECT_NEAR(box.left(), expected.left(), 1);
  EXPECT_NEAR(box.top(), expected.top(), 1);
  EXPECT_NEAR(box.right(), expected.right(), 1);
  EXPECT_NEAR(box.bottom(), expected.bottom(), 1);
}

// Removes the file of an earlier run first, so it cannot stand in for a failed write. On success
// SaveImagesToPdf hands back the path in result.
QString Write(const QImage &image, const QString &name, const QString &options) {
  const QString file = ShotPdf(name);
  QFile::remove(file);
  QString result;
  SaveImagesToPdf(image, file, options, result);
  EXPECT_EQ(result, file);
  return file;
}

}  // namespace

TEST(scanpdf, A4At300) {
  const QString file = Write(Black(2480, 3508), QStringLiteral("A4At300"), QString());
  PdfRenderer renderer;
  ASSERT_TRUE(renderer.open(file));
  // In points, A4 rounded to whole numbers.
  EXPECT_EQ(renderer.pageSize(0), QSizeF(595, 842));
  EXPECT_EQ(renderer.info(QStringLiteral("Title")), QStringLiteral("capture.scanpdf.A4At300"));
  // The page width of 595 points is 2479 pixels at 300 dpi (595 / 72 x 300), and the height
  // follows in proportion: 2479 x 3508 / 2480 gives 3507. Both corners are inclusive, hence 2478
  // and 3506.
  ExpectBox(DarkBox(file, 300), QRect(QPoint(0, 0), QPoint(2478, 3506)));
  const QStringList image = ImageLine(file);
  ASSERT_GE(image.size(), 9);
  EXPECT_EQ(image.mid(3, 3), (QStringList{QStringLiteral("2480"), QStringLiteral("3508"), QStringLiteral("rgb")}));
}

TEST(scanpdf, ShrinkLandscapeAndMargin) {
  // Landscape fits the width, 2479 x 2480 / 3508 = 1753 high, and is centred: (3508 - 1753) / 2
  // gives a top of 878. A margin of 10 mm is 118 pixels, which leaves 2479 - 236 = 2243 across and
  // 3173 down, again centred at 168.
  struct Case {
    const char *name;
    QSize picture;
    const char *options;
    // Pixels kept in the PDF, apart from the drawn size: the double-size picture is reduced to
    // 2479 x 3507, while the one with margins keeps its 2480 x 3508 although it is drawn smaller.
    QSize stored;
    QRect drawn;  // at 300 dpi
  } cases[] = {
      {"Shrink", {4960, 7016}, "", {2479, 3507}, QRect(0, 0, 2479, 3507)},
      {"Landscape", {3508, 2480}, "", {2479, 1753}, QRect(0, 878, 2479, 1753)},
      {"Margin", {2480, 3508}, "Margin=10\t", {2480, 3508}, QRect(118, 168, 2243, 3173)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString file =
        Write(Black(c.picture.width(), c.picture.height()), QString::fromLatin1(c.name), QString::fromLatin1(c.options));
    const QStringList image = ImageLine(file);
    ASSERT_GE(image.size(), 9);
    EXPECT_EQ(image.mid(3, 2), (QStringList{QString::number(c.stored.width()), QString::number(c.stored.height())}));
    ExpectBox(DarkBox(file, 300), c.drawn);
  }
}

TEST(scanpdf, SampleForms) {
  // A coloured picture, so the grey and one-bit cases have to convert it.
  QImage picture(600, 800, QImage::Format_RGB32);
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 600; ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, 90));
  struct Case {
    const char *name, *options;
    // The comparison starts at this field and runs over as many as expected holds: JpegGrey starts
    // at 5 and checks through the encoding at 8.
    int colourField;  // index of the field checked
    QStringList expected;
  } cases[] = {
      {"Grey", "ColorBit=8\t", 5, {QStringLiteral("gray"), QStringLiteral("1"), QStringLiteral("8")}},
      {"OneBit", "OneBit=-2\t", 5, {QStringLiteral("gray"), QStringLiteral("1"), QStringLiteral("1")}},
      {"Jpeg", "JpegQuality=80\t", 8, {QStringLiteral("jpeg")}},
      {"JpegGrey", "JpegQuality=80\tGrayscale=1\t", 5, {QStringLiteral("gray"), QStringLiteral("1"), QStringLiteral("8"),
                                                       QStringLiteral("jpeg")}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList image = ImageLine(Write(picture, QString::fromLatin1(c.name), QString::fromLatin1(c.options)));
    ASSERT_GE(image.size(), c.colourField + c.expected.size());
    EXPECT_EQ(image.mid(c.colourField, c.expected.size()), c.expected);
  }
}

// The size estimate is the size of the file the same options and name write,
// and writes nothing itself.
TEST(scanpdf, JustGetSize) {
  QImage picture(300, 400, QImage::Format_RGB32);
  picture.fill(qRgb(120, 60, 30));
  // The letter Å lies outside ASCII, so the estimate must also count the encoded author and title
  // correctly.
  const QString options = QStringLiteral("Author=Åsa Berg\tTitle=Intyg för Åsa\tBrightness=-10\tContrast=15\t");
  const QString file = ShotPdf(QStringLiteral("JustGetSize"));
  // Must go before the estimate, or a file left by an earlier run would fail the check that
  // nothing was written.
  QFile::remove(file);
  QString size;
  SaveImagesToPdf(picture, file, options + QStringLiteral("JustGetSize=1\t"), size);
  EXPECT_FALSE(QFile::exists(file));
  bool number = false;
  const qint64 bytes = size.toLongLong(&number);
  ASSERT_TRUE(number) << size.toStdString();
  // Write builds its path from the same name, so this is the file the estimate was made for.
  Write(picture, QStringLiteral("JustGetSize"), options);
  EXPECT_EQ(QFileInfo(file).size(), bytes);
  PdfRenderer renderer;
  ASSERT_TRUE(renderer.open(file));
  EXPECT_EQ(renderer.info(QStringLiteral("Author")), QStringLiteral("Åsa Berg"));
  EXPECT_EQ(renderer.info(QStringLiteral("Title")), QStringLiteral("Intyg för Åsa"));
}

TEST(scanpdf, FailuresLeaveNoFile) {
  QTemporaryDir dir;
  QImage picture(30, 40, QImage::Format_RGB32);
  picture.fill(Qt::white);
  struct Case {
    const char *name;
    QImage image;
    QString file;
    const char *options;
  } cases[] = {
      {"empty picture", QImage(), dir.filePath(QStringLiteral("a.pdf")), ""},
      {"margins wider than the page", picture, dir.filePath(QStringLiteral("b.pdf")), "Margin=120\t"},
      // A file where the folder should be.
      {"folder is a file", picture, dir.filePath(QStringLiteral("blocker/c.pdf")), ""},
  };
  // Has to exist before the loop: with a plain file of this name in the way, the folder for c.pdf
  // cannot be made.
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("blocker")), "x"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand, so an empty result proves that the failure cleared it.
    QString result = QStringLiteral("old");
    SaveImagesToPdf(c.image, c.file, QString::fromLatin1(c.options), result);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_FALSE(QFile::exists(c.file));
  }
  // An old file stays whole when the new one cannot be written.
  const QString old = dir.filePath(QStringLiteral("old.pdf"));
  ASSERT_TRUE(WriteFileBytes(old, "old bytes"));
  QString result;
  // Two margins of 120 mm exceed the 210 mm page width, so this write fails as in the table, now
  // with a file already at the target.
  SaveImagesToPdf(picture, old, QStringLiteral("Margin=120\t"), result);
  EXPECT_EQ(ReadFileBytes(old), QByteArray("old bytes"));
  // Values that are no numbers take their defaults.
  SaveImagesToPdf(picture, dir.filePath(QStringLiteral("d.pdf")), QStringLiteral("Resolution=abc\tWidth=-3\tJpegQuality=400\t"),
                  result);
  // The -3 and the 400 are numbers but unusable as width and quality; the file is written all the
  // same, on an A4 page.
  EXPECT_EQ(result, dir.filePath(QStringLiteral("d.pdf")));
  PdfRenderer renderer;
  ASSERT_TRUE(renderer.open(result));
  EXPECT_EQ(renderer.pageSize(0), QSizeF(595, 842));
}
