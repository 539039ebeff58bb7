#include <QFile>
#include <QtEndian>

#include "layout_engine/images/image_loading.h"
#include "layout_engine/images/opacity.h"
#include "layout_engine/images/rotation.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

void Put32(QByteArray &out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}
void Put16(QByteArray &out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}

// An EMF of 192 x 96 pixels at 96 dpi: the header, a red solid brush created
// and selected, one rectangle in the middle, and the end record.
QByteArray MakeEmf() {
  QByteArray records;
  Put32(records, 39);  // EMR_CREATEBRUSHINDIRECT
  Put32(records, 24);
  Put32(records, 1);           // handle
  Put32(records, 0);           // BS_SOLID
  Put32(records, 0x000000FF);  // red, red in the low byte
  Put32(records, 0);
  Put32(records, 37);  // EMR_SELECTOBJECT
  Put32(records, 12);
  Put32(records, 1);
  Put32(records, 43);  // EMR_RECTANGLE
  Put32(records, 24);
  for (quint32 v : {48u, 24u, 144u, 72u}) Put32(records, v);
  Put32(records, 14);  // EMR_EOF
  Put32(records, 20);
  Put32(records, 0);
  Put32(records, 16);
  Put32(records, 20);

  QByteArray header;
  Put32(header, 1);   // EMR_HEADER
  Put32(header, 88);  // its size
  for (quint32 v : {0u, 0u, 191u, 95u}) Put32(header, v);      // bounds, pixels
  for (quint32 v : {0u, 0u, 5080u, 2540u}) Put32(header, v);   // frame, 0.01 mm
  Put32(header, 0x464D4520);                                   // " EMF"
  Put32(header, 0x10000);
  Put32(header, quint32(88 + records.size()));
  Put32(header, 5);  // records
  Put16(header, 2);  // handles
  Put16(header, 0);
  Put32(header, 0);  // description
  Put32(header, 0);
  Put32(header, 0);        // palette entries
  Put32(header, 96 * 10);  // device, pixels
  Put32(header, 96 * 10);
  Put32(header, 254);  // device, millimetres: 96 dpi
  Put32(header, 254);
  return header + records;
}

// A placeable WMF of 192 x 96 units at 96 units per inch with the same drawing.
QByteArray MakeWmf() {
  QByteArray records;
  auto record = [&records](quint16 function, std::initializer_list<quint16> params) {
    Put32(records, quint32(3 + params.size()));
    Put16(records, function);
    for (quint16 p : params) Put16(records, p);
  };
  record(0x020B, {0, 0});                     // SETWINDOWORG y, x
  record(0x020C, {96, 192});                  // SETWINDOWEXT y, x
  record(0x02FC, {0, 0x00FF, 0x0000, 0});     // CREATEBRUSHINDIRECT solid, red
  record(0x012D, {0});                        // SELECTOBJECT
  record(0x041B, {72, 144, 24, 48});          // RECTANGLE bottom, right, top, left
  record(0x0000, {});                         // end

  QByteArray header;
  Put16(header, 1);  // memory metafile
  Put16(header, 9);  // header words
  Put16(header, 0x0300);
  Put32(header, quint32((18 + records.size()) / 2));
  Put16(header, 1);  // objects
  Put32(header, 7);  // largest record, words
  Put16(header, 0);

  QByteArray placeable;
  Put32(placeable, 0x9AC6CDD7);
  Put16(placeable, 0);
  for (quint16 v : {0, 0, 192, 96}) Put16(placeable, v);
  Put16(placeable, 96);  // units per inch
  Put32(placeable, 0);
  quint16 checksum = 0;
  for (int i = 0; i < 10; ++i) checksum ^= qFromLittleEndian<quint16>(placeable.constData() + i * 2);
  Put16(placeable, checksum);
  return placeable + header + records;
}

using images = EngineTest;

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
  EXPECT_EQ(drawn.pixel(96, 48), qRgb(255, 0, 0));
  EXPECT_EQ(drawn.pixel(60, 30), qRgb(255, 0, 0));
  EXPECT_EQ(drawn.pixel(10, 10), qRgb(255, 255, 255));
  EXPECT_EQ(drawn.pixel(180, 90), qRgb(255, 255, 255));

  // Fitted into a control-sized box: keeps the aspect, white is the fixed
  // transparent colour.
  Picture boxed;
  ASSERT_TRUE(LoadMetafileStreamIntoImage(boxed, QSize(100, 100), data, false));
  EXPECT_EQ(boxed.size(), QSize(100, 50));
  EXPECT_TRUE(boxed.Transparent);
  EXPECT_FALSE(boxed.Stretch);
  ASSERT_TRUE(LoadMetafileStreamIntoImage(boxed, QSize(100, 100), data, true));
  EXPECT_EQ(boxed.size(), QSize(100, 50));
  ASSERT_TRUE(LoadMetafileStreamIntoImage(boxed, QSize(40, 100), data, true));
  EXPECT_EQ(boxed.size(), QSize(80, 40));  // the box turned: 100 x 40

  // A turned metafile becomes a bitmap.
  RotateImagePicture(90, picture);
  EXPECT_EQ(picture.kind(), Picture::Kind::Bitmap);
  EXPECT_EQ(picture.size(), QSize(96, 192));

  // Truncated: logged, not drawn.
  Picture cut;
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
  ASSERT_TRUE(LoadPictureEx(emf, bitmap));
  EXPECT_EQ(bitmap.size(), QSize(192, 96));
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
  Picture picture;
  ASSERT_TRUE(LoadImageSourceIntoImage(picture, WriteBytes(folder.path() + "/logo.wmf", MakeWmf())));
  EXPECT_TRUE(picture.isMetafile());
  EXPECT_FALSE(LoadImageSourceIntoImage(picture, WriteBytes(folder.path() + "/bad.wmf", "not a metafile")));
}

}  // namespace
