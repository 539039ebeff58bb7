// Pictures written by the capture dialog's tests, and the answer that drives
// the dialog inside the UI recorder.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "capture/adjust_settings.h"
#include "capture/ui/capture_dialog.h"
#include "tests/support/ui_recorder.h"

// A picture of coloured 100-pixel blocks (each block its own colour), so a
// cut can be told from its neighbours even after JPEG.
inline QImage BlockPicture(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  QPainter painter(&picture);
  for (int y = 0; y < size.height(); y += 100)
    for (int x = 0; x < size.width(); x += 100)
      painter.fillRect(x, y, 100, 100, QColor((x / 100 * 37) % 256, (y / 100 * 53) % 256, ((x + y) / 100 * 29) % 256));
  return picture;
}

inline QString WritePicture(const QTemporaryDir &dir, const char *name, const QImage &picture) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QImageWriter writer(path);
  writer.setQuality(95);
  EXPECT_TRUE(writer.write(picture)) << name;
  return path;
}

// The dialog shown offscreen, handed to body, closed with OK when body
// returns true (else "Avbryt"); the dialog's result is the answer.
inline void AnswerCapture(UiRecorder &recorder, std::function<bool(TdlgCapture *)> body) {
  recorder.answerDialog([body](QDialog *dialog) {
    auto *capture = dynamic_cast<TdlgCapture *>(dialog);
    if (!capture) {
      ADD_FAILURE() << "not the capture dialog";
      return int(QDialog::Rejected);
    }
    capture->setResult(0);
    capture->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(capture));
    const bool ok = body(capture);
    QTest::mouseClick(ok ? capture->btOK : capture->btCancel, Qt::LeftButton);
    capture->hide();
    return capture->result();
  });
}

// A picture of known colours: four vertical bands.
inline QImage Bands(QSize size) {
  QImage picture(size, QImage::Format_RGB32);
  QPainter painter(&picture);
  const QColor colours[] = {QColor(200, 100, 0), QColor(40, 90, 160), QColor(120, 200, 60), QColor(230, 230, 230)};
  for (int i = 0; i < 4; ++i)
    painter.fillRect(i * size.width() / 4, 0, size.width() / 4 + 1, size.height(), colours[i]);
  return picture;
}

// The adjustment tools' tests: the process-wide adjustment settings start
// and end empty.
class CaptureColumn : public ::testing::Test {
 protected:
  void SetUp() override { CurrentCaptureAdjustSettings() = CaptureAdjustSettings(); }
  void TearDown() override { CurrentCaptureAdjustSettings() = CaptureAdjustSettings(); }

  // Runs body in the dialog on a 600 x 800 band picture (kind 1, or 2).
  void Run(const std::function<bool(TdlgCapture *)> &body, int kind = 1) {
    const QString file = WritePicture(dir_, "bands.bmp", Bands({600, 800}));
    UiRecorder recorder;
    recorder_ = &recorder;
    recorder.answerFiles({file});
    AnswerCapture(recorder, body);
    TdlgCapture capture;
    CaptureRequest request;
    request.kind = kind;
    QImage got;
    capture.GetImageTw(request, got);
    recorder_ = nullptr;
  }

  QTemporaryDir dir_;
  UiRecorder *recorder_ = nullptr;
};

class adjusttools : public CaptureColumn {};
