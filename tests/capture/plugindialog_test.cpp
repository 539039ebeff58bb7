// The signature pad and the camera plug-ins in the capture dialog, in the
// acquisition without the dialog and in the capture settings, on the tests'
// own plug-ins.
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>

#include "capture/capture_sources.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/import_image_settings.h"
#include "camera_fixture.h"
#include "capture_dialog_fixture.h"
#include "pad_fixture.h"

namespace {

class plugindialog : public PadFixture {
 protected:
  void SetUp() override {
    PadFixture::SetUp();
    camera_.SetUp();
    before_ = CurrentCaptureSourceProviders();
    SetCaptureSourceProviders(CaptureSourceProviders());
    InstallEpadProvider();
    InstallCanonProviders();
  }
  void TearDown() override {
    SetCaptureSourceProviders(before_);
    camera_.TearDown();
    PadFixture::TearDown();
  }
  // The texts of the settings dialog's photo list.
  QStringList photoMethods() {
    QStringList photo;
    UiRecorder recorder;
    recorder.answerDialog([&](QDialog *dialog) {
      if (auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog))
        for (int i = 0; i < d->foto.method->count(); ++i) photo.append(d->foto.method->itemText(i));
      return int(QDialog::Rejected);
    });
    ExecuteImportImageSettings(false);
    return photo;
  }
  // A white 400 x 300 picture in the program folder.
  static QString landscape(const QString &name) {
    const QString file = ProgramFolder() + name;
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    EXPECT_TRUE(picture.save(file));
    return file;
  }
  // GetImageTw with a camera plug-in's method; the still arrives as a 300 x
  // 400 portrait (turned by 90 or 270); then check runs on the dialog.
  static bool takePortrait(CaptureMethodCode method, int openAngle, QImage &got,
                           const std::function<void(TdlgCapture *)> &check = {}) {
    UiRecorder recorder;
    AnswerCapture(recorder, [&](TdlgCapture *d) {
      EXPECT_EQ(d->arrivedStill().size(), QSize(300, 400));
      if (check) check(d);
      return true;
    });
    TdlgCapture capture;
    CaptureRequest request;
    request.method = method;
    request.angle = openAngle;
    return capture.GetImageTw(request, got);
  }
  CaptureSourceProviders before_;
  CameraPlugins camera_;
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

// A Canon CD picture reported at 90 degrees, the dialog opening at 0: it
// arrives turned by 90; "Canon" takes it again; a missing file ends the
// call with false.
TEST_F(plugindialog, CameraPluginPictureTurnedByItsAngle) {
  camera_.place("test_canon_cd.so", QStringLiteral("vxPlugin_Canon.so"));
  const QString file = landscape(QStringLiteral("bild.png"));
  qputenv("MORVIK_TEST_CANON_CONNECT", "ok:Cam 1");
  qputenv("MORVIK_TEST_CANON_IMAGE", (file + QStringLiteral("\t90")).toUtf8());
  QImage got;
  ASSERT_TRUE(takePortrait(CaptureMethodCode::CanonCd, 0, got, [](TdlgCapture *d) {
    EXPECT_EQ(d->spCap->text(), QStringLiteral("Canon"));
    EXPECT_TRUE(d->spCap->isEnabled());
    SaveTestShot(d, QStringLiteral("-canon"));
    // Taken again; then the plug-in names no file and the picture stays.
    QTest::mouseClick(d->spCap, Qt::LeftButton);
    qputenv("MORVIK_TEST_CANON_IMAGE", "");
    QTest::mouseClick(d->spCap, Qt::LeftButton);
    EXPECT_EQ(d->arrivedStill().size(), QSize(300, 400));
  }));
  EXPECT_FALSE(got.isNull());
  EXPECT_EQ(camera_.calls(), QStringList({"connect", "image", "image", "image"}));

  qputenv("MORVIK_TEST_CANON_IMAGE", (ProgramFolder() + QStringLiteral("saknas.jpg\t0")).toUtf8());
  TdlgCapture missing;
  CaptureRequest request;
  request.method = CaptureMethodCode::CanonCd;
  QImage kept = got;
  EXPECT_FALSE(missing.GetImageTw(request, got));
  EXPECT_EQ(got, kept);
}

// Canon EOS: the record's "fil" and "Angle"; a missing file is false.
TEST_F(plugindialog, EosPluginPictureAndAMissingFile) {
  camera_.place("test_eos.so", QStringLiteral("vxPlugin_CanonEOS.so"));
  const QString file = landscape(QStringLiteral("eos.png"));
  // No angle reported: turned by the opening angle.
  qputenv("MORVIK_TEST_EOS_1_TEXT", (QStringLiteral("fil=") + file + QStringLiteral("\tAngle=0\t")).toUtf8());
  QImage got;
  ASSERT_TRUE(takePortrait(CaptureMethodCode::CanonEos, 90, got));

  qputenv("MORVIK_TEST_EOS_1_TEXT", (QStringLiteral("fil=") + ProgramFolder() + QStringLiteral("saknas.jpg")).toUtf8());
  UiRecorder recorder;
  TdlgCapture missing;
  CaptureRequest request;
  request.method = CaptureMethodCode::CanonEos;
  request.angle = 90;
  EXPECT_FALSE(missing.GetImageTw(request, got));
  EXPECT_TRUE(recorder.boxes().empty());
}

// The settings offer each camera plug-in only while it is there, and
// "Inställn." opens the QZ and EOS plug-ins' own settings.
TEST_F(plugindialog, SettingsOfferTheCameraPluginsThatAreThere) {
  CheckCanonPlugins();
  QStringList photo = photoMethods();
  for (const char *entry : {"Plugin - Canon CD", "Plugin - Canon QZ", "Plugin - Canon EOS"})
    EXPECT_FALSE(photo.contains(QLatin1String(entry))) << entry;

  camera_.place("test_canon_cd.so", QStringLiteral("vxPlugin_Canon.so"));
  camera_.place("test_canon_qz.so", QStringLiteral("vxPlugin_CanonQZ.so"));
  camera_.place("test_eos.so", QStringLiteral("vxPlugin_CanonEOS.so"));
  CheckCanonPlugins();
  photo = photoMethods();
  for (const char *entry : {"Plugin - Canon CD", "Plugin - Canon QZ", "Plugin - Canon EOS"})
    EXPECT_TRUE(photo.contains(QLatin1String(entry))) << entry;

  qputenv("MORVIK_TEST_CANON_CONNECT", "ok:QZ");
  UiRecorder recorder;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
    if (!d) return int(QDialog::Rejected);
    d->show();
    for (const char *entry : {"Plugin - Canon QZ", "Plugin - Canon EOS"}) {
      d->foto.method->setCurrentText(QLatin1String(entry));
      EXPECT_EQ(d->foto.sources->currentIndex(), int(TdlgImportImageSettingsEx::PagePlugin)) << entry;
      QTest::mouseClick(d->foto.pluginSettings, Qt::LeftButton);
    }
    return int(QDialog::Rejected);
  });
  ExecuteImportImageSettings(false);
  EXPECT_EQ(camera_.calls(), QStringList({"connect", "settings", "5 ", "2 "}));
}
