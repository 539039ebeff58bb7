// Photos and signatures read from a folder into the holders' pictures.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "card_data_fixture.h"
#include "common/messages/message_boxes.h"
#include "database/card_data/image_import.h"
#include "database/card_data/person_images.h"
#include "tests/support/ui_recorder.h"

namespace {

void WritePicture(const QString &path, Qt::GlobalColor colour) {
  QImage image(40, 50, QImage::Format_RGB32);
  image.fill(colour);
  ASSERT_TRUE(image.save(path)) << path.toStdString();
}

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
    if (!ready()) return;
    cardRegister();
    db_->execute(QStringLiteral("insert into QzData (ID_KORT, ID_PERSON, STATUS, TILLSTNR) values "
                                "(50, 1234, 1, '00050'), (51, 51, 1, '00042')"));
    SetImageFolder(dir_.filePath(QStringLiteral("Image")));
  }
  void TearDown() override {
    SetImageFolder(QString());
    CardDataTest::TearDown();
  }
  // Runs the import with a Yes to its question and OK to the Boxes - 1
  // messages after it; the texts of the boxes.
  QStringList run(const QString &settings, int boxes) {
    UiRecorder ui;
    for (int i = 0; i < boxes; ++i) ui.answerBox(IDYES);
    ImportImagesFromFolder(*db_, settings);
    QStringList texts;
    for (const auto &box : ui.boxes()) texts.append(box.text);
    return texts;
  }
  QTemporaryDir source_;
};
INSTANTIATE_TEST_SUITE_P(, imageimport, ::testing::Values(DbBackend::SQLite, DbBackend::PostgreSQL), BackendName);

TEST_P(imageimport, PhotoAndSignatureOfAHolder) {
  WritePicture(source_.filePath(QStringLiteral("p1234.jpg")), Qt::red);
  WritePicture(source_.filePath(QStringLiteral("S1234.JPG")), Qt::blue);
  const QStringList boxes = run(Settings(source_.path(), 0, QStringLiteral("id_person")), 2);
  EXPECT_EQ(boxes, (QStringList{QStringLiteral("Hittade 2 filer med format som stöds i mappen %1.\r\nVill du "
                                               "importera dessa nu?")
                                    .arg(source_.path()),
                                QStringLiteral("1 foton och 1 signaturer har importerats.")}));
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("Image/4/3/001234.jpg"))));
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("Image/4/3/s001234.jpg"))));
  QImage photo, signature;
  ASSERT_TRUE(LoadPersonImages(*db_, 1234, photo, signature));
  EXPECT_EQ(photo.size(), QSize(40, 50));
  EXPECT_EQ(signature.size(), QSize(40, 50));
  EXPECT_GT(qBlue(signature.pixel(20, 20)), 200);
}

TEST_P(imageimport, PermitNumberPaddedToFive) {
  WritePicture(source_.filePath(QStringLiteral("42.png")), Qt::green);
  EXPECT_EQ(run(Settings(source_.path(), 0, QStringLiteral("Tillstnr")), 2).last(),
            QStringLiteral("1 foton och 0 signaturer har importerats."));
  EXPECT_EQ(value(QStringLiteral("select count(*) from Images where im_ID_Person = 51 and Photo is not null")).toInt(), 1);
}

TEST_P(imageimport, OnlySignatures) {
  WritePicture(source_.filePath(QStringLiteral("p1234.jpg")), Qt::red);
  WritePicture(source_.filePath(QStringLiteral("s1234.jpg")), Qt::blue);
  const QStringList boxes = run(Settings(source_.path(), 2, QStringLiteral("id_person")), 2);
  EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Hittade 1 filer"))) << boxes.first().toStdString();
  EXPECT_EQ(boxes.last(), QStringLiteral("0 foton och 1 signaturer har importerats."));
  EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("Image/4/3/001234.jpg"))));
}

TEST_P(imageimport, FilesThatCannotBePlaced) {
  WritePicture(source_.filePath(QStringLiteral("p9999.jpg")), Qt::red);
  ASSERT_TRUE(WriteFileBytes(source_.filePath(QStringLiteral("s1234.png")), "no picture"));
  const QStringList boxes = run(Settings(source_.path(), 0, QStringLiteral("id_person")), 4);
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
  EXPECT_EQ(run(Settings(source_.path(), 0, QStringLiteral("NoSuch")), 1).size(), 1);
}

TEST_P(imageimport, DefaultSettingsAreKeptEmpty) {
  EXPECT_TRUE(KeptImageImportSettings(DefaultImageImportSettings()).isEmpty());
  const QString changed = Settings(QStringLiteral("/tmp/bilder"), 0, QStringLiteral("id_person"));
  EXPECT_EQ(KeptImageImportSettings(changed), changed);
}
