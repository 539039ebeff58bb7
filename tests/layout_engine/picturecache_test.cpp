// The picture cache: the same bytes decode once into one shared picture,
// the cache stays within its size, and a batch of cards that all show one
// photo and one signature holds each once in its PDF.
#include "tests/layout_engine/print_test_support.h"

#include <QBuffer>
#include <QTextStream>

#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/picture_cache.h"
#include "layout_engine/jobs/card_batch.h"
#include "layout_engine/jobs/pdf_file_printer.h"
#include "tools/layoutctl/layoutctl.h"

namespace {

QByteArray Png(const QColor &colour, int side) {
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

class picturecache : public PrintJobTest {};

TEST_F(picturecache, SameBytesDecodeOnce) {
  const QByteArray photo = ReadFileBytes(FixturePath(QStringLiteral("img/photo.jpg")));
  const QImage first = DecodeImageData(photo, "jpeg");
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(DecodeImageData(photo, "jpeg").cacheKey(), first.cacheKey());
  // Other bytes, or the same bytes for another decoder, are other pictures.
  const QByteArray logo = ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg")));
  EXPECT_NE(DecodeImageData(logo, "jpeg").cacheKey(), first.cacheKey());
  EXPECT_NE(DecodeImageData(photo, nullptr).cacheKey(), first.cacheKey());
  // What does not decode is not kept.
  const qint64 kept = PictureCacheBytes();
  EXPECT_TRUE(DecodeImageData(photo.left(photo.size() / 3) + QByteArray(16, 'x'), "png").isNull());
  EXPECT_EQ(PictureCacheBytes(), kept);
}

// Eight pictures of 4 MB each, twice the cache's size: the cache keeps to
// it, the oldest give way and decode anew, the newest stay.
TEST_F(picturecache, KeepsToItsSize) {
  QList<QByteArray> files;
  QList<qint64> keys;
  for (int i = 0; i < 8; ++i) {
    files << Png(QColor::fromHsv(i * 40, 200, 200), 1024);
    keys << DecodeImageData(files.last(), "png").cacheKey();
    EXPECT_LE(PictureCacheBytes(), kPictureCacheBytes) << i;
  }
  EXPECT_EQ(DecodeImageData(files.last(), "png").cacheKey(), keys.last());
  EXPECT_NE(DecodeImageData(files.first(), "png").cacheKey(), keys.first());
}

// Five cards in one batch, each with the photo and signature read again
// from their files, as the next holder's would be: the PDF holds one photo
// and one signature (with its soft mask), not one a card.
TEST_F(picturecache, BatchHoldsEachPictureOnce) {
  SelectPrinter(PdfFilePrinterName());
  const QString file = folder_.top(QStringLiteral("kort.pdf"));
  ui_.answerFiles({file});
  const QString layout = writeLayout(
      QStringLiteral("kort.vxa"),
      {QStringLiteral("typcsz|wid85,60|hei54,00"), QStringLiteral("typpho|lft4|top7|wid26|hei34|knd34|posCenter"),
       QStringLiteral("typpho|lft34|top24|wid48|hei14|knd41|posCenter")});
  QString errText;
  QTextStream err(&errText);
  CardBatch batch(QStringLiteral("Kort"));
  for (int card = 0; card < 5; ++card) {
    ASSERT_TRUE(LoadPrintPictures(FixturePath(QStringLiteral("img/photo.jpg")),
                                  FixturePath(QStringLiteral("img/signature.png")), err))
        << errText.toStdString();
    Engine().CardPageJob = true;
    ASSERT_TRUE(PrintAtSimple(layout, PrintAtMode::Printer, 0, MmOffset{}, 100));
  }
  ASSERT_TRUE(batch.finish());
  EXPECT_EQ(PdfPageCount(file), 5);
  const QByteArray pdf = ReadFileBytes(file);
  EXPECT_EQ(pdf.count("/Subtype /Image"), 3);  // the photo, the signature and its mask
}

}  // namespace
