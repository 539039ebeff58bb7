// The signature pad in the capture dialog, in the acquisition without the
// dialog and in the capture settings, on the tests' own pad plug-in.
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>

#include "capture/capture_sources.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/import_image_settings.h"
#include "capture_dialog_fixture.h"
#include "pad_fixture.h"

namespace {

class plugindialog : public PadFixture {
 protected:
  void SetUp() override {
    PadFixture::SetUp();
    before_ = CurrentCaptureSourceProviders();
    SetCaptureSourceProviders(CaptureSourceProviders());
    InstallEpadProvider();
  }
  void TearDown() override {
    SetCaptureSourceProviders(before_);
    PadFixture::TearDown();
  }
  CaptureSourceProviders before_;
};

}  // namespace

TEST_F(plugindialog, PadSignatureInTheDialog) {
  place("stream");
  signatureBytes(Encoded(Signature(), "bmp"));
  EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));
  UiRecorder recorder;
  AnswerCapture(recorder, [](TdlgCapture *d) {
    EXPECT_EQ(d->arrivedStill(), Signature());
    EXPECT_EQ(d->spCap->text(), QStringLiteral("ePad"));
    EXPECT_TRUE(d->btOK->isEnabled());
    QTest::mouseClick(d->spCap, Qt::LeftButton);  // does nothing
    EXPECT_EQ(d->arrivedStill(), Signature());
    SaveTestShot(d, QStringLiteral("-pad"));
    return true;
  });
  TdlgCapture capture;
  CaptureRequest request;
  request.method = CaptureMethodCode::SignaturePad;
  request.kind = 2;
  request.caption = QStringLiteral("Importera Signatur");
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(request, got));
  EXPECT_FALSE(got.isNull());

  // No signature on the pad: false without the dialog, the picture kept.
  QFile::remove(data_);
  TdlgCapture again;
  QImage kept = got;
  EXPECT_FALSE(again.GetImageTw(request, got));
  EXPECT_EQ(got, kept);

  // Without the dialog: the signature, its middle cut to 4:1.
  signatureBytes(Encoded(Signature(), "bmp"));
  QImage bitmap;
  ASSERT_TRUE(AcquireImage(CaptureMethodCode::SignaturePad, QString(), bitmap, 2));
  EXPECT_EQ(bitmap.size(), QSize(240, 60));
  QFile::remove(data_);
  EXPECT_FALSE(AcquireImage(CaptureMethodCode::SignaturePad, QString(), bitmap, 2));
}

TEST_F(plugindialog, SettingsOfferThePadOnlyWithItsLibrary) {
  struct Case {
    bool library;
  } cases[] = {{true}, {false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.library);
    ResetEpadPlugin();
    QDir(ProgramFolder() + QStringLiteral("Plugin")).removeRecursively();
    QFile::remove(log_);
    if (c.library) place("stream");
    EpadPluginAvailable(ProgramFolder() + QStringLiteral("Plugin"));
    UiRecorder recorder;
    recorder.answerDialog([&](QDialog *dialog) {
      auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
      if (!d) return int(QDialog::Rejected);
      QStringList photo, signature;
      for (int i = 0; i < d->foto.method->count(); ++i) photo.append(d->foto.method->itemText(i));
      for (int i = 0; i < d->sign.method->count(); ++i) signature.append(d->sign.method->itemText(i));
      EXPECT_FALSE(photo.contains(QStringLiteral("Plugin - ePad")));
      EXPECT_EQ(signature.contains(QStringLiteral("Plugin - ePad")), c.library);
      if (c.library) {
        d->show();
        d->sign.method->setCurrentText(QStringLiteral("Plugin - ePad"));
        EXPECT_EQ(d->sign.sources->currentIndex(), int(TdlgImportImageSettingsEx::PagePlugin));
        QTest::mouseClick(d->sign.pluginSettings, Qt::LeftButton);
      }
      return int(QDialog::Rejected);
    });
    ExecuteImportImageSettings(false);
    if (c.library) {
      EXPECT_EQ(calls(), QStringList{QStringLiteral("settings 0 ")});
    }
  }
}
