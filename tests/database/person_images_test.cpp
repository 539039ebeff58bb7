// Holders' photos and signatures in the table "Images", and the file names
// of the picture-file tree.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>

#include "card_data_fixture.h"
#include "database/card_data/person_images.h"
#include "database/record_set.h"
#include "layout_engine/images/bitmap_helpers.h"

namespace {

// A picture with some detail: a gradient, a circle and a line.
QImage TestPicture(int width, int height, QColor ink) {
  // A new QImage holds undefined pixels, so the gradient fill over the whole rectangle has to come
  // before the shapes.
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  QLinearGradient ground(0, 0, width, height);
  ground.setColorAt(0, Qt::white);
  ground.setColorAt(1, QColor(200, 220, 240));
  painter.fillRect(image.rect(), ground);
  painter.setBrush(ink);
  painter.drawEllipse(QRect(width / 4, height / 4, width / 2, height / 2));
  painter.setPen(QPen(Qt::black, 3));
  painter.drawLine(0, height - 5, width, height - 5);
  return image;
}

// The mean difference of the colour channels between two pictures of one
// size; 256 for pictures of different sizes.
double MeanDifference(const QImage &a, const QImage &b) {
  // No mean of channel differences can exceed 255, so 256 fails any limit a test may set.
  if (a.size() != b.size()) return 256;
  double sum = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  // Each pixel adds three channel differences, hence the 3. Two null pictures have the same size
  // and give 0/0, a NaN, which fails an EXPECT_LE as well.
  return sum / (3.0 * a.width() * a.height());
}

// The tests compare these bytes with the stored column exactly, which works because the same
// picture at the same quality encodes to the same bytes.
QByteArray Jpeg(const QImage &image, int quality) {
  QByteArray data;
  SaveGraphicAsJpegToStream(image, quality, data);
  return data;
}

}  // namespace

MORVIK_CARD_DATA_SUITE(images);

TEST_P(images, PhotoAndSignatureRoundTrip) {
  cardRegister();
  const QImage photo = TestPicture(120, 150, Qt::darkRed);
  const QImage signature = TestPicture(200, 60, Qt::blue);
  ASSERT_TRUE(SavePersonImages(*db_, 6, photo, signature));
  // Stored as JPEG: the photo at quality 80, the signature at 100.
  EXPECT_EQ(value(QStringLiteral("select Photo from Images where im_ID_Person = 6")).toByteArray(),
            Jpeg(photo, 80));
  EXPECT_EQ(value(QStringLiteral("select Signature from Images where im_ID_Person = 6")).toByteArray(),
            Jpeg(signature, 100));

  QImage photoRead, signatureRead;
  // Read through other() instead of the connection that saved, so the pictures must come from the
  // table.
  ASSERT_TRUE(LoadPersonImages(other(), 6, photoRead, signatureRead));
  EXPECT_EQ(photoRead.format(), QImage::Format_RGB32);
  // JPEG loses detail, so the pictures can only be close: a mean of at most 3 steps out of 255 per
  // channel.
  EXPECT_LE(MeanDifference(photoRead, photo), 3.0);
  EXPECT_LE(MeanDifference(signatureRead, signature), 3.0);

  // Through a card set's current holder; a set without the holder column
  // gives false and leaves the pictures alone.
  RecordSet cards(db_);
  // Card 10 must belong to holder 6 in the fixture's register, or the pictures could not match
  // those read by holder id above.
  cards.SetSql(QStringLiteral("select ID_KORT, id_person from QzData where ID_KORT = 10"));
  cards.Open();
  QImage fromRecord, signatureFromRecord;
  EXPECT_TRUE(LoadRecordPersonImages(cards, fromRecord, signatureFromRecord));
  // Exact equality is right here, unlike above: both pictures are decoded from the same stored
  // bytes.
  EXPECT_EQ(fromRecord, photoRead);
  RecordSet noHolder(db_);
  noHolder.SetSql(QStringLiteral("select ID_KORT from QzData where ID_KORT = 10"));
  noHolder.Open();
  // Starts out as a real picture, so that a load which cleared or replaced it would show.
  QImage untouched = photo;
  EXPECT_FALSE(LoadRecordPersonImages(noHolder, untouched, signatureFromRecord));
  EXPECT_EQ(untouched, photo);
}

TEST_P(images, EmptyPicturesKeepTheStoredOnes) {
  emptyRegister();
  // The two photos differ only in ink, enough to tell which of them is stored.
  const QImage photo1 = TestPicture(60, 80, Qt::red), photo2 = TestPicture(60, 80, Qt::green);
  const QImage signature = TestPicture(100, 30, Qt::blue);
  ASSERT_TRUE(SavePersonImages(*db_, 7, photo1, signature));
  const QByteArray storedSignature =
      value(QStringLiteral("select Signature from Images where im_ID_Person = 7")).toByteArray();
  // A null picture means "leave this field alone": the photo is replaced while the signature's
  // bytes stay exactly as they were.
  EXPECT_TRUE(SavePersonImages(*db_, 7, photo2, QImage()));
  EXPECT_EQ(value(QStringLiteral("select Photo from Images where im_ID_Person = 7")).toByteArray(),
            Jpeg(photo2, 80));
  EXPECT_EQ(value(QStringLiteral("select Signature from Images where im_ID_Person = 7")).toByteArray(),
            storedSignature);
  // Nothing to store.
  EXPECT_FALSE(SavePersonImages(*db_, 7, QImage(), QImage()));
  // Holder 8 has no row yet, and the count of 1 below shows that this call did not add an empty
  // one for him.
  EXPECT_FALSE(SavePersonImages(*db_, 8, QImage(), QImage()));
  EXPECT_EQ(count(QStringLiteral("Images")), 1);

  // A new holder with only a signature: the photo field stays empty and
  // reads as an empty picture.
  EXPECT_TRUE(WritePersonImageStreams(*db_, 8, QByteArray(), Jpeg(signature, 100)));
  // photoRead starts filled, so the null picture below proves that an empty field in an existing
  // row clears it. A missing row, tested next, leaves it alone.
  QImage photoRead = photo1, signatureRead;
  EXPECT_TRUE(LoadPersonImages(*db_, 8, photoRead, signatureRead));
  EXPECT_TRUE(photoRead.isNull());
  EXPECT_FALSE(signatureRead.isNull());

  // No row: both pictures stay as they were.
  QImage photoKept = photo1, signatureKept = signature;
  EXPECT_FALSE(LoadPersonImages(*db_, 99, photoKept, signatureKept));
  EXPECT_EQ(photoKept, photo1);
  EXPECT_EQ(signatureKept, signature);

  EXPECT_TRUE(DeletePersonImages(*db_, 7));
  // The second delete finds no row and says so with false. Holder 8's row is the one still counted
  // below.
  EXPECT_FALSE(DeletePersonImages(*db_, 7));
  EXPECT_EQ(count(QStringLiteral("Images")), 1);
}

TEST_P(images, DataThatIsNoJpeg) {
  emptyRegister();
  const QImage signature = TestPicture(100, 30, Qt::blue);
  const QByteArray good = Jpeg(signature, 100);
  // Each case goes into the photo field beside a good signature. The PNG is a whole picture in
  // another format, so it tests the format check and not damage; the last case keeps only the
  // first third of a valid JPEG.
  const struct {
    const char *name;
    QByteArray photo;
  } cases[] = {
      {"not a picture", QByteArray("GIF89a and then nothing")},
      {"a PNG", [] {
         QByteArray png;
         QBuffer buffer(&png);
         buffer.open(QIODevice::WriteOnly);
         TestPicture(10, 10, Qt::red).save(&buffer, "PNG");
         return png;
       }()},
      {"cut short", good.left(good.size() / 3)},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // This call stores the bytes as given, without encoding them, which is how data that is no
    // JPEG gets into the table. Each round writes to the same holder 9.
    ASSERT_TRUE(WritePersonImageStreams(*db_, 9, c.photo, good));
    const QImage before = TestPicture(5, 5, Qt::yellow);
    QImage photo = before, signatureRead = before;
    EXPECT_FALSE(LoadPersonImages(*db_, 9, photo, signatureRead));
    // The load stopped at the photo.
    EXPECT_EQ(photo, before);
    // The stored signature is valid, so finding it unread shows that a bad photo ends the load
    // before the signature.
    EXPECT_EQ(signatureRead, before);
  }
  // Bytes after the end of a whole picture do no harm.
  ASSERT_TRUE(WritePersonImageStreams(*db_, 9, good + QByteArray(16, '\0'), good));
  QImage photo, signatureRead;
  EXPECT_TRUE(LoadPersonImages(*db_, 9, photo, signatureRead));
  // The photo field was filled with the encoded signature, hence the comparison with its size.
  EXPECT_EQ(photo.size(), signature.size());
}

TEST_P(images, ImageFileName) {
  const QString folder = QDir(TestProgramFolder()).filePath(QStringLiteral("Image"));
  // The folders are the id's last digit and then its tens digit: 1234 gives 4/3, and 7 gives 7/0.
  // The name is the prefix and the id padded with zeros to six digits; a longer id such as 1234567
  // is not cut.
  const struct {
    qint64 id;
    const char *prefix, *relative;
  } cases[] = {
      {1234, "", "4/3/001234.jpg"},
      {1234, "s", "4/3/s001234.jpg"},
      {7, "", "7/0/000007.jpg"},
      {999999, "s", "9/9/s999999.jpg"},
      {1234567, "", "7/6/1234567.jpg"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.relative);
    // cleanPath turns both sides to forward slashes, so the comparison does not depend on the
    // platform's separator.
    EXPECT_EQ(QDir::cleanPath(ImageFileName(c.id, QString::fromLatin1(c.prefix))),
              QDir::cleanPath(QDir(folder).filePath(QString::fromLatin1(c.relative))));
  }
  SetImageFolder(QStringLiteral("/srv/bilder"));
  EXPECT_EQ(ImageFileName(1234, QString()), QDir::toNativeSeparators(QStringLiteral("/srv/bilder/4/3/001234.jpg")));
  // The folder set above outlives this test, so it is cleared for the tests that run later in the
  // same process.
  SetImageFolder(QString());
}
