// Picture files past the program's limits, chosen as a photo: refused before
// they are read, with a Swedish message that names the file and the limit
// (before, a gigabyte was read whole and the window did not answer for a
// minute, and a picture declaring 60000 x 60000 pixels gave no photo and no
// word).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include "capture/ui/capture_dialog.h"
#include "common/files/input_limits.h"
#include "common/messages/message_boxes.h"
#include "tests/support/fifo_feeder.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

QString Refusal(const QString &file) {
  UiRecorder recorder;
  recorder.answerFiles({file});
  recorder.answerBox(IDOK);
  QImage bitmap;
  EXPECT_FALSE(AcquireImage(CaptureMethodCode::File, QString(), bitmap, 1));
  EXPECT_TRUE(bitmap.isNull());
  return recorder.boxes().size() == 1 ? recorder.boxes().front().text : QStringLiteral("(no message)");
}

}  // namespace

TEST(inputlimits, PictureFilesPastTheLimitsAreRefusedUnread) {
  QTemporaryDir dir;
  const QString big = dir.filePath(QStringLiteral("stor.jpg"));
  {
    QFile out(big);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("\xFF\xD8\xFF\xE0");
    ASSERT_TRUE(out.resize((50LL << 20) + 1));  // sparse: nothing of it is written
  }
  EXPECT_EQ(Refusal(big), QStringLiteral("Filen stor.jpg är för stor (50,01 MB): högst 50 MB kan läsas in."));

  const QString huge = dir.filePath(QStringLiteral("jätte.png"));
  ASSERT_TRUE(WriteFileBytes(huge, DeclaredPng(60000, 60000)));
  EXPECT_EQ(Refusal(huge), QStringLiteral("Bilden jätte.png är för stor (60000 x 60000 bildpunkter): högst 100 "
                                          "miljoner bildpunkter kan läsas in."));
}

// The size a refusal tells is the file's, in MB of 1 MiB to the nearest
// hundredth (an ini file of 1.05 MiB was told "2 MB"), and never the limit
// itself for a file past it.
TEST(inputlimits, RefusalsTellTheSizeAsItIs) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("morvik.ini"));
  const struct {
    qint64 size;
    qint64 limit;
    const char *refusal;  // empty: within the limit
  } cases[] = {
      {1LL << 20, kIniFileLimitBytes, ""},
      {(1LL << 20) + 1, kIniFileLimitBytes, "(1,01 MB): högst 1 MB"},
      {1101005, kIniFileLimitBytes, "(1,05 MB): högst 1 MB"},
      {3LL << 19, kIniFileLimitBytes, "(1,5 MB): högst 1 MB"},
      {2LL << 20, kIniFileLimitBytes, "(2 MB): högst 1 MB"},
      {(50LL << 20) + 1, kPictureFileLimitBytes, "(50,01 MB): högst 50 MB"},
      {(50LL << 20) + (1 << 19), kPictureFileLimitBytes, "(50,5 MB): högst 50 MB"},
      {1LL << 30, kPictureFileLimitBytes, "(1024 MB): högst 50 MB"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_TRUE(out.resize(c.size));  // sparse
    }
    const QString expected = *c.refusal ? QStringLiteral("Filen morvik.ini är för stor %1 kan läsas in.")
                                              .arg(QString::fromUtf8(c.refusal))
                                        : QString();
    EXPECT_EQ(FileSizeRefusal(file, c.limit), expected);
  }
}

namespace {

QByteArray Bytes(std::initializer_list<quint32> values) {
  QByteArray bytes;
  for (const quint32 v : values) bytes.append(char(v & 0xFF));
  return bytes;
}
QByteArray Be16(quint32 v) { return Bytes({v >> 8, v}); }
QByteArray Be32(quint32 v) { return Be16(v >> 16) + Be16(v & 0xFFFF); }
QByteArray Le16(quint32 v) { return Bytes({v, v >> 8}); }
QByteArray Le32(quint32 v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// The first bytes of a picture of each kind the program reads, declaring
// Width x Height pixels (the rest of the picture is not there).
QByteArray DeclaredPicture(const QString &kind, quint32 width, quint32 height) {
  if (kind == QLatin1String("png")) return DeclaredPng(width, height);
  if (kind == QLatin1String("bmp"))
    return "BM" + Le32(118) + Le32(0) + Le32(54) + Le32(40) + Le32(width) + Le32(height) + Le16(1) + Le16(24) +
           QByteArray(24, '\0') + QByteArray(64, '\0');
  if (kind == QLatin1String("gif"))
    return "GIF89a" + Le16(width) + Le16(height) + QByteArray("\x00\x00\x00", 3) + "\x2C" + Le32(0) +
           Le16(width) + Le16(height) + QByteArray("\x00\x02\x02\x44\x01\x00\x3B", 7);
  if (kind == QLatin1String("jpg"))
    return QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20) +
           QByteArray("\xFF\xC0\x00\x11\x08", 5) + Be16(height) + Be16(width) +
           QByteArray("\x03\x01\x11\x00\x02\x11\x00\x03\x11\x00", 10) +
           QByteArray("\xFF\xDA\x00\x0C\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 14) + QByteArray(64, '\0') +
           QByteArray("\xFF\xD9", 2);
  if (kind == QLatin1String("ppm"))
    return "P6\n# skannad\n" + QByteArray::number(width) + ' ' + QByteArray::number(height) + "\n255\n" +
           QByteArray(64, '\0');
  if (kind == QLatin1String("tga"))
    return QByteArray("\x00\x00\x02", 3) + QByteArray(9, '\0') + Le16(width) + Le16(height) +
           QByteArray("\x18\x00", 2) + QByteArray(64, '\0');
  if (kind == QLatin1String("xpm"))
    return "/* XPM */\nstatic char *bild[] = {\n\"" + QByteArray::number(width) + ' ' + QByteArray::number(height) +
           " 1 1\",\n\"  c #FFFFFF\",\n\" \"};\n";
  if (kind == QLatin1String("wbmp")) {
    const auto multiByte = [](quint32 v) {
      QByteArray groups(1, char(v & 0x7F));
      for (v >>= 7; v; v >>= 7) groups.prepend(char(0x80 | (v & 0x7F)));
      return groups;
    };
    return QByteArray(2, '\0') + multiByte(width) + multiByte(height) + QByteArray(64, '\0');
  }
  ADD_FAILURE() << "no such kind " << kind.toStdString();
  return QByteArray();
}

// A PNG of one colour, deflated row by row (no picture of its size is ever
// held here).
QByteArray SolidPng(quint32 width, quint32 height, const QColor &colour) {
  const auto chunk = [](QByteArray &png, const QByteArray &typeAndData) {
    png += Be32(quint32(typeAndData.size() - 4)) + typeAndData;
    png += Be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(typeAndData.constData()), uInt(typeAndData.size()))));
  };
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  chunk(png, "IHDR" + Be32(width) + Be32(height) + QByteArray("\x08\x02\x00\x00\x00", 5));
  QByteArray row(1 + 3 * qsizetype(width), '\0');
  for (quint32 x = 0; x < width; ++x) {
    row[1 + 3 * x] = char(colour.red());
    row[2 + 3 * x] = char(colour.green());
    row[3 + 3 * x] = char(colour.blue());
  }
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_BEST_SPEED), Z_OK);
  QByteArray idat = "IDAT";
  char out[1 << 16];
  for (quint32 y = 0; y <= height; ++y) {
    const bool last = y == height;
    zs.next_in = reinterpret_cast<Bytef *>(row.data());
    zs.avail_in = last ? 0 : uInt(row.size());
    do {
      zs.next_out = reinterpret_cast<Bytef *>(out);
      zs.avail_out = sizeof out;
      deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
      idat.append(out, qsizetype(sizeof out - zs.avail_out));
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  chunk(png, idat);
  chunk(png, "IEND");
  return png;
}

QString PixelRefusal(const QString &name, quint32 width, quint32 height) {
  return QStringLiteral("Bilden %1 är för stor (%2 x %3 bildpunkter): högst 100 miljoner bildpunkter kan läsas in.")
      .arg(name)
      .arg(width)
      .arg(height);
}

}  // namespace

// Every kind of picture the program reads is refused by the size its header
// declares, with the same message (before, a BMP, a PNM, a Truevision, an
// XPM or a wireless bitmap declaring a size the decoder would not take was
// refused without a word).
TEST(inputlimits, EveryKindOfPictureGetsTheSameLimitMessage) {
  QTemporaryDir dir;
  for (const char *kind : {"png", "bmp", "gif", "jpg", "ppm", "tga", "xpm", "wbmp"}) {
    SCOPED_TRACE(kind);
    const QString name = QStringLiteral("jätte.") + QLatin1String(kind);
    const QString file = dir.filePath(name);
    ASSERT_TRUE(WriteFileBytes(file, DeclaredPicture(QLatin1String(kind), 60000, 60000)));
    EXPECT_EQ(PictureSizeRefusal(file), PixelRefusal(name, 60000, 60000));
    EXPECT_EQ(Refusal(file), PixelRefusal(name, 60000, 60000));
  }
}

// A chosen name that is no regular file is refused with its name before it
// is opened for reading: a device behind a picture's name (its size is 0,
// its content endless), a pipe (that would give a picture to the old reader
// here, and hold a reader without a writer for ever), a folder.
TEST(inputlimits, OnlyRegularFilesAreRead) {
  QTemporaryDir dir;
  const QString zero = dir.filePath(QStringLiteral("foto.jpg"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
  const QString folder = dir.filePath(QStringLiteral("mapp.png"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkBlue);
  QByteArray png;
  {
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
  }
  const QString pipe = dir.filePath(QStringLiteral("rör.png"));
  FifoFeeder feeder(pipe, png);
  ASSERT_TRUE(feeder.made());
  for (const QString &file : {zero, pipe, folder}) {
    SCOPED_TRACE(file.toStdString());
    const QString name = QFileInfo(file).fileName();
    const QString said = QStringLiteral("Filen %1 kan inte läsas in: den är ingen vanlig fil.").arg(name);
    EXPECT_EQ(Refusal(file), said);
    EXPECT_EQ(FileSizeRefusal(file, kPictureFileLimitBytes), said);
    EXPECT_EQ(PictureSizeRefusal(file), said);
    QByteArray data("kvar");
    QString refusal;
    EXPECT_FALSE(ReadFileWithinLimit(file, kPictureFileLimitBytes, &data, &refusal));
    EXPECT_TRUE(data.isEmpty());
    EXPECT_EQ(refusal, said);
  }
  EXPECT_FALSE(feeder.read());
}

// The limits at their edge: a picture file of exactly 50 MB is read, one
// byte more is refused; a picture of exactly 100 million pixels is read,
// one row more is refused.
TEST(inputlimits, PicturesAtTheLimitsAreRead) {
  QTemporaryDir dir;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(20, 120, 200));
  const QString edge = dir.filePath(QStringLiteral("kant.png"));
  ASSERT_TRUE(picture.save(edge, "PNG"));
  {
    QFile out(edge);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.resize(kPictureFileLimitBytes));  // sparse: after the picture's end
  }
  {
    UiRecorder recorder;
    recorder.answerFiles({edge});
    QImage bitmap;
    ASSERT_TRUE(AcquireImage(CaptureMethodCode::File, QString(), bitmap, 1));
    EXPECT_EQ(bitmap.height(), 30);  // cut to the photo's proportion
    EXPECT_TRUE(recorder.boxes().empty());
  }
  {
    QFile out(edge);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    ASSERT_TRUE(out.resize(kPictureFileLimitBytes + 1));
  }
  EXPECT_EQ(Refusal(edge), QStringLiteral("Filen kant.png är för stor (50,01 MB): högst 50 MB kan läsas in."));

  // 10000 x 10000 pixels of a real picture, decoded whole.
  const QString largest = dir.filePath(QStringLiteral("störst.png"));
  ASSERT_TRUE(WriteFileBytes(largest, SolidPng(10000, 10000, QColor(200, 30, 30))));
  EXPECT_EQ(PictureSizeRefusal(largest), QString());
  {
    UiRecorder recorder;
    recorder.answerFiles({largest});
    QImage bitmap;
    ASSERT_TRUE(AcquireImage(CaptureMethodCode::File, QString(), bitmap, 1));
    EXPECT_EQ(bitmap.height(), 10000);
    EXPECT_EQ(bitmap.pixelColor(bitmap.width() / 2, 5000), QColor(200, 30, 30));
    EXPECT_TRUE(recorder.boxes().empty());
  }
  const QString higher = dir.filePath(QStringLiteral("högre.png"));
  ASSERT_TRUE(WriteFileBytes(higher, DeclaredPng(10000, 10001)));
  EXPECT_EQ(Refusal(higher), PixelRefusal(QStringLiteral("högre.png"), 10000, 10001));
}

// A file whose size the system does not tell (0 here) is read only to one
// byte past the limit, and refused.
TEST(inputlimits, NoMoreThanTheLimitIsRead) {
  QByteArray data;
  QString refusal;
  EXPECT_FALSE(ReadFileWithinLimit(QStringLiteral("/proc/self/maps"), 16, &data, &refusal));
  EXPECT_TRUE(data.isEmpty());
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("Filen maps är för stor"))) << refusal.toStdString();
  ASSERT_TRUE(ReadFileWithinLimit(QStringLiteral("/proc/self/maps"), 1 << 20, &data, &refusal));
  EXPECT_TRUE(data.contains("[stack]"));
  EXPECT_TRUE(refusal.isEmpty());
}
