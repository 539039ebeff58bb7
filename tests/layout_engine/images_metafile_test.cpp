/*
 * Checks that EMF and WMF bytes turn into pictures of the right size and colours, both from memory
 * and by file name. CheckMetafile holds the expectations the two formats share, and the tests feed
 * it bytes from the fixture makers. Each run opens a ScopedProgramFolder first, because the log
 * and the files written for the test go into its folder. The font test changes a setting that
 * outlasts the call, so it has to be put back within the test.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/rotation.h"
#include "platform/metafile.h"
#include "tests/layout_engine/metafile_fixtures.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

using images = EngineTest;

// A log that cannot be opened reads as an empty string, so the contains checks fail instead of the
// helper.
QString ReadLog(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

void CheckMetafile(const QByteArray &data, const QString &name, const QString &shotSuffix) {
  ScopedProgramFolder folder;
  const QString log = WriteBytes(folder.path() + "/log.txt", "");

  Picture picture;
  ASSERT_TRUE(LoadMetafileIntoPicture(picture, data, name));
  EXPECT_TRUE(picture.isMetafile());
  EXPECT_EQ(picture.size(), QSize(192, 96));
  const QImage drawn = picture.toImage();
  SaveTestShot(drawn, shotSuffix);
  // Red is expected at the centre of 192 x 96 and up and left of it, white near two opposite
  // corners, so a badly shifted or scaled drawing fails.
  EXPECT_EQ(drawn.pixel(96, 48), qRgb(255, 0, 0));
  EXPECT_EQ(drawn.pixel(60, 30), qRgb(255, 0, 0));
  EXPECT_EQ(drawn.pixel(10, 10), qRgb(255, 255, 255));
  EXPECT_EQ(drawn.pixel(180, 90), qRgb(255, 255, 255));

  // Fitted into a control-sized box: keeps the aspect, white is the fixed
  // transparent colour.
  Picture boxed;
  ASSERT_TRUE(LoadMetafileStreamIntoImage(boxed, QSize(100, 100), data, false));
  // The 2:1 picture is limited by the width of 100, which leaves a height of 50.
  EXPECT_EQ(boxed.size(), QSize(100, 50));
  EXPECT_TRUE(boxed.Transparent);
  EXPECT_FALSE(boxed.Stretch);
  ASSERT_TRUE(LoadMetafileStreamIntoImage(boxed, QSize(100, 100), data, true));
  EXPECT_EQ(boxed.size(), QSize(100, 50));
  // A square box cannot show whether its sides were swapped. This one can: turned to 100 x 40 the
  // height limits and gives 80 x 40, while unturned it would give 40 x 20.
  ASSERT_TRUE(LoadMetafileStreamIntoImage(boxed, QSize(40, 100), data, true));
  EXPECT_EQ(boxed.size(), QSize(80, 40));  // the box turned: 100 x 40

  // A turned metafile becomes a bitmap.
  RotateImagePicture(90, picture);
  // The turn changes the picture in place, so the metafile checks have to come before it.
  EXPECT_EQ(picture.kind(), Picture::Kind::Bitmap);
  EXPECT_EQ(picture.size(), QSize(96, 192));

  // Truncated: logged, not drawn.
  Picture cut;
  // The loader gets a fresh Picture, so isEmpty shows that nothing was stored from the cut data.
  EXPECT_FALSE(LoadMetafileIntoPicture(cut, data.left(data.size() - 10), name));
  EXPECT_TRUE(cut.isEmpty());
  EXPECT_TRUE(ReadLog(log).contains(name)) << ReadLog(log).toStdString();
  EXPECT_TRUE(ReadLog(log).contains("not drawn"));
}

TEST_F(images, metafile_emf) { CheckMetafile(MakeEmf(), "logo.emf", ""); }

TEST_F(images, metafile_wmf) { CheckMetafile(MakeWmf(), "logo.wmf", ""); }

TEST_F(images, metafile_loaded_by_name) {
  ScopedProgramFolder folder;
  const QString emf = WriteBytes(folder.path() + "/logo.EMF", MakeEmf());
  QImage bitmap;
  // The two loaders differ in their result: this one gives a plain QImage, while
  // LoadImageSourceIntoImage keeps the picture a metafile.
  ASSERT_TRUE(LoadPictureEx(emf, bitmap));
  EXPECT_EQ(bitmap.size(), QSize(192, 96));
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
  Picture picture;
  ASSERT_TRUE(LoadImageSourceIntoImage(picture, WriteBytes(folder.path() + "/logo.wmf", MakeWmf())));
  EXPECT_TRUE(picture.isMetafile());
  EXPECT_FALSE(LoadImageSourceIntoImage(picture, WriteBytes(folder.path() + "/bad.wmf", "not a metafile")));
}

// Without libwmf's fonts every WMF fails; the log says what to install. An
// EMF does not need them.
TEST_F(images, metafile_without_fonts) {
  ScopedProgramFolder folder;
  const QString log = WriteBytes(folder.path() + "/log.txt", "");
  QTemporaryDir noFonts;
  ASSERT_TRUE(noFonts.isValid());
  platform::SetWmfFontFolder(noFonts.path());
  Picture picture;
  // Both results are kept and judged only after the font folder is reset, so the setting is
  // restored whatever they are.
  const bool wmf = LoadMetafileIntoPicture(picture, MakeWmf(), "logo.wmf");
  const bool emf = LoadMetafileIntoPicture(picture, MakeEmf(), "logo.emf");
  platform::SetWmfFontFolder(QString());
  EXPECT_FALSE(wmf);
  EXPECT_TRUE(emf);
  EXPECT_TRUE(ReadLog(log).contains("Metafile logo.wmf not drawn: libwmf finds no fonts: install the package "
                                    "fonts-urw-base35"))
      << ReadLog(log).toStdString();
  // With the fonts where libwmf reads them, the same file converts.
  EXPECT_TRUE(LoadMetafileIntoPicture(picture, MakeWmf(), "logo.wmf"));
}

}  // namespace
