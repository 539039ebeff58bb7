// Picture files past the program's limits, chosen as a photo: refused before
// they are read, with a Swedish message that names the file and the limit
// (before, a gigabyte was read whole and the window did not answer for a
// minute, and a picture declaring 60000 x 60000 pixels gave no photo and no
// word).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "capture/ui/capture_dialog.h"
#include "common/messages/message_boxes.h"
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
  EXPECT_EQ(Refusal(big), QStringLiteral("Filen stor.jpg är för stor (51 MB): högst 50 MB kan läsas in."));

  const QString huge = dir.filePath(QStringLiteral("jätte.png"));
  ASSERT_TRUE(WriteFileBytes(huge, DeclaredPng(60000, 60000)));
  EXPECT_EQ(Refusal(huge), QStringLiteral("Bilden jätte.png är för stor (60000 x 60000 bildpunkter): högst 100 "
                                          "miljoner bildpunkter kan läsas in."));
}
