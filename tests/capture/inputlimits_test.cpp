// Picture files past the program's limits, chosen as a photo: refused before
// they are read, with a Swedish message that names the file and the limit
// (before, a gigabyte was read whole and the window did not answer for a
// minute, and a picture declaring 60000 x 60000 pixels gave no photo and no
// word).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "capture/ui/capture_dialog.h"
#include "common/messages/message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

quint32 Crc32(const QByteArray &bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= quint8(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A PNG whose header declares Width x Height pixels (its data is cut short:
// only the header is ever read of it).
QByteArray DeclaredPng(quint32 width, quint32 height) {
  QByteArray header("IHDR");
  char size[8];
  qToBigEndian(width, size);
  qToBigEndian(height, size + 4);
  header.append(size, 8);
  header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  const auto chunk = [&png](const QByteArray &typeAndData) {
    char field[4];
    qToBigEndian(quint32(typeAndData.size() - 4), field);
    png.append(field, 4);
    png.append(typeAndData);
    qToBigEndian(Crc32(typeAndData), field);
    png.append(field, 4);
  };
  chunk(header);
  chunk(QByteArray("IDAT") + qCompress(QByteArray(64, '\0')).mid(4));
  chunk(QByteArray("IEND"));
  return png;
}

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
  EXPECT_EQ(Refusal(big), QStringLiteral("Filen stor.jpg är för stor (51 MB): högst 50 MB kan läsas in."));

  const QString huge = dir.filePath(QStringLiteral("jätte.png"));
  ASSERT_TRUE(WriteFileBytes(huge, DeclaredPng(60000, 60000)));
  EXPECT_EQ(Refusal(huge), QStringLiteral("Bilden jätte.png är för stor (60000 x 60000 bildpunkter): högst 100 "
                                          "miljoner bildpunkter kan läsas in."));
}
