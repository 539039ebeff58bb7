// The capture dialog's file mode: the framed picture written to a file, the
// replace question for an existing photo or signature, and failed writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "capture/ui/capture_dialog.h"
#include "capture/ui/new_foto_dialog.h"
#include "common/messages/message_boxes.h"
#include "tests/capture/capture_dialog_fixture.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Drives the capture dialog's import from a chosen picture to the bytes on disk. A test first
// queues its answers on a UiRecorder, then runs ImportImage, and last compares the target file
// with what was expected or stood there before. The answers must be queued first, because the
// dialogs are opened and closed inside the ImportImage call. SetUp writes a fresh 600 x 800 source
// for each test into a temporary folder that goes away with the fixture.
class filemode : public ::testing::Test {
 protected:
  void SetUp() override { source_ = WritePicture(dir_, "source.bmp", BlockPicture({600, 800})); }

  // The chooser's and the capture dialog's answers (OK).
  void QueueImport(UiRecorder &recorder) {
    recorder.answerFiles({source_});
    AnswerCapture(recorder, [](TdlgCapture *) { return true; });
  }
  // ImportImage of the source picture to target, closed with OK.
  bool Import(UiRecorder &recorder, const QString &target, int kind = 1) {
    QueueImport(recorder);
    return RunImport(target, kind);
  }
  // Kept apart from Import so that a test can queue the replace question between QueueImport and
  // the run. Each call makes its own TdlgCapture, so no picture or setting carries over from one
  // import to the next.
  static bool RunImport(const QString &target, int kind = 1) {
    TdlgCapture capture;
    ImportImageRequest request;
    request.kind = kind;
    request.quality = 80;
    request.fileName = target;
    return capture.ImportImage(request);
  }

  // Answers the replace question after checking its texts.
  static void AnswerQuestion(UiRecorder &recorder, bool yes, const QString &caption, const QString &line1,
                             const QString &line2, const char *shot = nullptr) {
    // Captures by copy, since the handler runs during the later import, when the parameters of
    // AnswerQuestion are gone.
    recorder.answerDialog([=](QDialog *dialog) {
      auto *question = dynamic_cast<TdlgNewFoto *>(dialog);
      EXPECT_NE(question, nullptr);
      // EXPECT_NE records the failure but does not stop, and an ASSERT cannot be used in a lambda
      // that returns a value; this return keeps the checks below from using a null pointer.
      if (!question) return int(QDialog::Rejected);
      EXPECT_EQ(question->windowTitle(), caption);
      EXPECT_EQ(question->laLine1->text(), line1);
      EXPECT_EQ(question->laLine2->text(), line2);
      EXPECT_EQ(question->btYes->text(), QStringLiteral("Ja"));
      EXPECT_EQ(question->btNo->text(), QStringLiteral("Nej"));
      question->show();
      EXPECT_TRUE(QTest::qWaitForWindowExposed(question));
      if (shot) SaveTestShot(question, QString::fromLatin1(shot));
      QTest::mouseClick(yes ? question->btYes : question->btNo, Qt::LeftButton);
      return question->result();
    });
  }

  QTemporaryDir dir_;
  QString source_;
};

}  // namespace

TEST_F(filemode, WritesByExtension) {
  struct Case {
    const char *name;
    QByteArray magic;
  };
  // Case does not matter in the extension: .JPG and .jpeg both give a file that starts with the
  // JPEG bytes FF D8. The .bmp and the .png name are both expected to hold BMP data ("BM"). The
  // second target lies in folders that do not exist yet, so the import has to make them.
  const Case cases[] = {{"Foto.JPG", QByteArray("\xFF\xD8", 2)},
                        {"new/folder/s000001.jpeg", QByteArray("\xFF\xD8", 2)},
                        {"Foto.bmp", QByteArray("BM")},
                        {"Foto.png", QByteArray("BM")}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    UiRecorder recorder;
    const QString target = dir_.filePath(QString::fromLatin1(c.name));
    ASSERT_TRUE(Import(recorder, target));
    const QByteArray bytes = ReadFileBytes(target);
    EXPECT_TRUE(bytes.startsWith(c.magic));
    // The source is already 3:4, the photo's default shape, so nothing is cut away and all 600 x
    // 800 pixels come back.
    EXPECT_EQ(QImage::fromData(bytes).size(), QSize(600, 800));
  }
}

TEST_F(filemode, ReplaceQuestion) {
  // The old photo is 300 x 400 and the new one 600 x 800, so the size alone tells which of them
  // the file holds after an answer.
  const QString photo = WritePicture(dir_, "Foto.jpg", BlockPicture({300, 400}));
  const QByteArray old = ReadFileBytes(photo);
  {
    // "Nej" keeps the old bytes and the call still ends with OK.
    UiRecorder recorder;
    QueueImport(recorder);
    AnswerQuestion(recorder, false, QStringLiteral("Foto finns redan (Foto.jpg)"),
                   QStringLiteral("Vill du byta ut detta nya foto"), QStringLiteral("mot detta som redan finns ?"),
                   "-photo");
    EXPECT_TRUE(RunImport(photo));
    EXPECT_EQ(ReadFileBytes(photo), old);
  }
  {
    UiRecorder recorder;
    QueueImport(recorder);
    AnswerQuestion(recorder, true, QStringLiteral("Foto finns redan (Foto.jpg)"),
                   QStringLiteral("Vill du byta ut detta nya foto"), QStringLiteral("mot detta som redan finns ?"));
    EXPECT_TRUE(RunImport(photo));
    EXPECT_EQ(QImage(photo).size(), QSize(600, 800));
  }
  {
    // A signature whose old file does not load: the notice, then the question.
    const QString signature = dir_.filePath(QStringLiteral("s000001.jpg"));
    ASSERT_TRUE(WriteFileBytes(signature, "damaged"));
    UiRecorder recorder;
    recorder.answerBox(IDOK);
    QueueImport(recorder);
    AnswerQuestion(recorder, true, QStringLiteral("Signatur finns redan (s000001.jpg)"),
                   QStringLiteral("Vill du byta ut denna nya signatur"), QStringLiteral("mot denna som redan finns ?"),
                   "-signature");
    EXPECT_TRUE(RunImport(signature, 2));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Det gick inte att ladda den gamla signaturen."));
    // A signature is 4:1 by default: the full width of 600 gives a height of 600 / 4 = 150, cut
    // from the 800 rows of the source.
    EXPECT_EQ(QImage(signature).size(), QSize(600, 150));
  }
  {
    const QString damaged = dir_.filePath(QStringLiteral("Foto2.jpg"));
    ASSERT_TRUE(WriteFileBytes(damaged, "damaged"));
    UiRecorder recorder;
    recorder.answerBox(IDOK);
    QueueImport(recorder);
    AnswerQuestion(recorder, false, QStringLiteral("Foto finns redan (Foto2.jpg)"),
                   QStringLiteral("Vill du byta ut detta nya foto"), QStringLiteral("mot detta som redan finns ?"));
    EXPECT_TRUE(RunImport(damaged));
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Det gick inte att ladda den gamla bilden."));
    // "Nej" also spares an old file that cannot be shown: its bytes must be the same afterwards.
    EXPECT_EQ(ReadFileBytes(damaged), QByteArray("damaged"));
  }
}

TEST_F(filemode, FailedWriteGivesFalse) {
  // A file stands where the folder should be made.
  ASSERT_TRUE(WriteFileBytes(dir_.filePath(QStringLiteral("blocker")), "x"));
  UiRecorder recorder;
  // The dialog is answered with OK here, so the false result comes from the write and not from a
  // cancelled dialog.
  EXPECT_FALSE(Import(recorder, dir_.filePath(QStringLiteral("blocker/Foto.jpg"))));
  EXPECT_EQ(ReadFileBytes(dir_.filePath(QStringLiteral("blocker"))), QByteArray("x"));

  // Cancelling the dialog writes nothing.
  const QString target = dir_.filePath(QStringLiteral("never.jpg"));
  // Import cannot be used for this part, because it queues an OK; the file is chosen as before but
  // the dialog is left with false.
  recorder.answerFiles({source_});
  AnswerCapture(recorder, [](TdlgCapture *) { return false; });
  TdlgCapture capture;
  ImportImageRequest request;
  request.fileName = target;
  EXPECT_FALSE(capture.ImportImage(request));
  EXPECT_FALSE(QFileInfo::exists(target));
}
