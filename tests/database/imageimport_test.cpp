// Photos and signatures read from a folder into the holders' pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "card_data_fixture.h"
#include "common/messages/end_request.h"
#include "common/messages/message_boxes.h"
#include "database/card_data/image_import.h"
#include "database/card_data/person_images.h"
#include "tests/support/ui_recorder.h"

namespace {

// QImage::save picks the file format from the suffix of the path, so the same helper makes JPEG
// and PNG files. The ASSERT leaves only this helper, not the test that called it. The size 40 x 50
// is what PhotoAndSignatureOfAHolder expects to read back.
void WritePicture(const QString &path, Qt::GlobalColor colour) {
  QImage image(40, 50, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// The import takes its settings as one string of Key=Value pairs parted by tabs. The prefixes are
// fixed to p and s, which is why the pictures below are named p1234 or s1234. In these tests type
// 0 brings in photos and signatures alike, type 2 signatures only.
QString Settings(const QString &folder, int type, const QString &field) {
  return QStringLiteral("Directory=%1\tImageType=%2\tPhotoPrefix=p\tSignaturePrefix=s\tDataField=%3")
      .arg(folder)
      .arg(type)
      .arg(field);
}

}  // namespace

class imageimport : public CardDataTest {
 protected:
  void SetUp() override {
    CardDataTest::SetUp();
    // A return in the base SetUp does not end this one, so the state is asked for before the
    // database is touched.
    if (!ready()) return;
    cardRegister();
    // Two holders whose numbers cannot be mixed up: 1234 is looked up by ID_PERSON, while 51 is
    // reached through permit number 00042.
    db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, STATUS, TILLSTNR) values "
                                "(50, 1234, 1, '00050'), (51, 51, 1, '00042')"));
    SetImageFolder(dir_.filePath(QStringLiteral("Image")));
  }
  void TearDown() override {
    // The image folder is set by a free function and so is not part of the fixture; it is cleared
    // before the base class takes its own things down.
    SetImageFolder(QString());
    CardDataTest::TearDown();
  }
  // Runs the import with a Yes to its question and OK to the Boxes - 1
  // messages after it; the texts of the boxes.
  QStringList run(const QString &settings, int boxes) {
    UiRecorder ui;
    // One answer is queued for each box expected, so the caller's number must match the course of
    // the import: 2 for the question and the summary, 1 where only a single box comes.
    for (int i = 0; i < boxes; ++i) ui.answerBox(IDYES);
    ImportImagesFromFolder(*db_, settings);
    QStringList texts;
    for (const auto &box : ui.boxes()) texts.append(box.text);
    return texts;
  }
  // Kept apart from dir_, which holds the imported pictures, so a file found under Image was put
  // there by the import.
  QTemporaryDir source_;
};
INSTANTIATE_TEST_SUITE_P(, imageimport, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

TEST_P(imageimport, PhotoAndSignatureOfAHolder) {
  WritePicture(source_.filePath(QStringLiteral("p1234.jpg")), Qt::red);
  // The capital prefix and suffix show that both are matched without regard to case, though the
  // settings say s.
  WritePicture(source_.filePath(QStringLiteral("S1234.JPG")), Qt::blue);
  const QStringList boxes = run(Settings(source_.path(), 0, QStringLiteral("id_person")), 2);
  EXPECT_EQ(boxes, (QStringList{QStringLiteral("Hittade 2 filer med format som stöds i mappen %1.\r\nVill du "
                                               "importera dessa nu?")
                                    .arg(source_.path()),
                                QStringLiteral("1 foton och 1 signaturer har importerats.")}));
  // The folders come from the last digits of the holder's number, last one first: 1234 gives 4,
  // then 3. The file name is the number padded to six digits, with an s in front for a signature.
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("Image/4/3/001234.jpg"))));
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("Image/4/3/s001234.jpg"))));
  QImage photo, signature;
  ASSERT_TRUE(LoadPersonImages(*db_, 1234, photo, signature));
  EXPECT_EQ(photo.size(), QSize(40, 50));
  EXPECT_EQ(signature.size(), QSize(40, 50));
  // JPEG does not keep colours exactly, so the blue is compared with a limit instead of 255. A red
  // photo stored as the signature would fail here.
  EXPECT_GT(qBlue(signature.pixel(20, 20)), 200);
}

TEST_P(imageimport, PermitNumberPaddedToFive) {
  // The name has no prefix and still counts as a photo. The number 42 becomes 00042, the permit
  // number of card 51, so the picture goes to holder 51.
  WritePicture(source_.filePath(QStringLiteral("42.png")), Qt::green);
  EXPECT_EQ(run(Settings(source_.path(), 0, QStringLiteral("Tillstnr")), 2).last(),
            QStringLiteral("1 foton och 0 signaturer har importerats."));
  EXPECT_EQ(value(QStringLiteral("select count(*) from Images where im_ID_Person = 51 and Photo is not null")).toInt(), 1);
}

TEST_P(imageimport, OnlySignatures) {
  WritePicture(source_.filePath(QStringLiteral("p1234.jpg")), Qt::red);
  WritePicture(source_.filePath(QStringLiteral("s1234.jpg")), Qt::blue);
  const QStringList boxes = run(Settings(source_.path(), 2, QStringLiteral("id_person")), 2);
  // The photo is left out before the files are counted: two lie in the folder, but the question
  // speaks of one.
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Hittade 1 filer"))) << boxes.first().toStdString();
  EXPECT_EQ(boxes.last(), QStringLiteral("0 foton och 1 signaturer har importerats."));
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("Image/4/3/001234.jpg"))));
}

TEST_P(imageimport, FilesThatCannotBePlaced) {
  WritePicture(source_.filePath(QStringLiteral("p9999.jpg")), Qt::red);
  // The two files fail for different reasons: p9999.jpg is a real picture without a holder,
  // s1234.png has a holder but its bytes are no picture.
  ASSERT_TRUE(WriteFileBytes(source_.filePath(QStringLiteral("s1234.png")), "no picture"));
  const QStringList boxes = run(Settings(source_.path(), 0, QStringLiteral("id_person")), 4);
  // The question is skipped by mid(1). Each kind of failure has its own list, and the summary
  // still comes last, with zeros.
  EXPECT_EQ(boxes.mid(1), (QStringList{QStringLiteral("Dessa 1 filer gick inte att importera\r\n\r\ns1234.png"),
                                       QStringLiteral("Dessa 1 filer gick inte att hitta personer till\r\n\r\np9999.jpg"),
                                       QStringLiteral("0 foton och 0 signaturer har importerats.")}));
  EXPECT_EQ(count(QStringLiteral("Images")), 0);
  // A folder without pictures, and a key column the card table lacks.
  QTemporaryDir empty;
  EXPECT_EQ(run(Settings(empty.path(), 0, QStringLiteral("id_person")), 1),
            QStringList{QStringLiteral("Hittade inga filer med format som stöds i mappen %1.\r\nFormat som stöds är "
                                       "*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.ping;*.tif;*.tiff.")
                            .arg(empty.path())});
  // The folder still holds both files from above. Only the number of boxes is checked here, not
  // the text.
  EXPECT_EQ(run(Settings(source_.path(), 0, QStringLiteral("NoSuch")), 1).size(), 1);
}

TEST_P(imageimport, DefaultSettingsAreKeptEmpty) {
  // Settings equal to the defaults are kept as an empty string, while changed ones come back
  // character for character.
  EXPECT_TRUE(KeptImageImportSettings(DefaultImageImportSettings()).isEmpty());
  const QString changed = Settings(QStringLiteral("/tmp/bilder"), 0, QStringLiteral("id_person"));
  EXPECT_EQ(KeptImageImportSettings(changed), changed);
}

// A logout during the import of a photo for every holder, each picture's row
// slowed to a second or so (a trigger on Images: pg_sleep on PostgreSQL, a
// large join on SQLite). The end is asked for as the first row goes to the
// engine: the import stops well before it could end, that picture is rolled
// back (no row, no file), none after it is read, and nothing is told after
// the question. One case per process: an end asked for is not taken back.
TEST_P(imageimport, EndStopsTheImportAndRollsBackThePictureUnderWay) {
  const DbRows holders = db_->select(QStringLiteral("select distinct ID_PERSON from QzData"));
  // At a second for each row, ten holders would need about ten seconds, well above the 5000 ms
  // allowed below. With fewer, a full import could pass for a stopped one.
  ASSERT_GE(holders.rows.size(), 10);
  for (const QVariantList &row : holders.rows)
    WritePicture(source_.filePath(QStringLiteral("p%1.jpg").arg(row.value(0).toLongLong())), Qt::red);
  if (GetParam() == DbBackend::PostgreSQL) {
    db_->execute(QStringLiteral("CREATE FUNCTION slow_picture() RETURNS trigger AS $$ BEGIN PERFORM pg_sleep(1); "
                                "RETURN NEW; END $$ LANGUAGE plpgsql"));
    db_->execute(QStringLiteral("CREATE TRIGGER slow_picture BEFORE INSERT OR UPDATE ON Images FOR EACH ROW "
                                "EXECUTE FUNCTION slow_picture()"));
  } else {
    db_->execute(QStringLiteral("CREATE TABLE Slow (X INTEGER)"));
    // 400 rows joined with themselves three times give 400 x 400 x 400 = 64 million combinations
    // to count for each picture.
    db_->execute(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 400) "
                                "INSERT INTO Slow SELECT x FROM c"));
    // An SQLite trigger takes a single event, so there is one for each; both uses of %1 get the
    // same word.
    for (const char *event : {"INSERT", "UPDATE"})
      db_->execute(QStringLiteral("CREATE TRIGGER slow_picture_%1 BEFORE %1 ON Images BEGIN "
                                  "SELECT count(*) FROM Slow a, Slow b, Slow c; END")
                       .arg(QLatin1String(event)));
  }
  bool asked = false;
  db_->setStatementObserver([&](const QString &sql, const QVariantList &) {
    // Only a writing statement on Images counts: a select that merely reads the table must not ask
    // for the end, and asked keeps it to one request.
    if (!asked && sql.contains(QLatin1String("Images"), Qt::CaseInsensitive) &&
        (sql.startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive) ||
         sql.startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive))) {
      asked = true;
      RequestEnd();
    }
  });
  QElapsedTimer timer;
  timer.start();
  const QStringList boxes = run(Settings(source_.path(), 0, QStringLiteral("id_person")), 1);
  const qint64 elapsed = timer.elapsed();
  // The observer holds a reference to the local asked, so it is removed before that variable goes
  // away.
  db_->setStatementObserver({});
  EXPECT_TRUE(asked);
  // The assertion also guards the call to first() below. A second box would mean that a list or
  // summary was shown after the end was asked for.
  ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Hittade %1 filer").arg(holders.rows.size())));
  // One picture's row alone takes a second: the whole import, many times this.
  EXPECT_LT(elapsed, 5000);
  EXPECT_EQ(count(QStringLiteral("Images")), 0);
  QStringList written;
  // Pictures lie two folders down, hence the subdirectories; hidden files are included so that a
  // leftover of that kind is found too.
  for (QDirIterator it(dir_.filePath(QStringLiteral("Image")), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    written << it.next();
  EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
  EXPECT_FALSE(db_->inTransaction());
}
