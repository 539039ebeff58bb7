// The capture dialog on cameras (the fake backend) and scanners (SANE's
// "test" back-end): live video and freezing, the older video interface's
// menu, the scan into the dialog and the acquisitions without the dialog.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QMenu>
#include <QStatusBar>
#include <memory>

#include "capture/camera_service.h"
#include "capture/capture_sources.h"
#include "capture/device_sources.h"
#include "capture/method_entries.h"
#include "capture/ui/capture_dialog.h"
#include "capture/ui/capture_video_panel.h"
#include "capture/ui/import_image_settings.h"
#include "capture_dialog_fixture.h"
#include "fake_camera_backend.h"
#include "sane_fixture.h"

namespace {

// Runs the capture dialog and AcquireImage against a fake camera backend and SANE's test scanners.
// Inside a queued handler the test plays both the camera and the user: sendFrame and fail call
// straight into the service, and clicks on the dialog then freeze the video or start it again.
// SetUp installs the fake and keeps the backend it replaced, and TearDown puts that one back. The
// device state is shared by the whole process, so each test must leave cameras and scanner
// released for the next.
class live : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<FakeCameraBackend>();
    // The raw pointer is taken before the ownership moves to the service; it is valid until
    // TearDown swaps the backends.
    fake_ = backend.get();
    fake_->list.append({{QStringLiteral("v0"), QStringLiteral("Kamera A")},
                        {Fmt(640, 480, "YUY2"), Fmt(320, 240, "YUY2")},
                        {}});
    fake_->list.append({{QStringLiteral("v1"), QStringLiteral("Kamera B")}, {Fmt(800, 600, "RGB")}, {}});
    previous_ = SetCameraBackend(std::move(backend));
  }
  void TearDown() override {
    // DsFree must come while the fake is still installed: the next line gives the old backend back
    // to the service and drops the fake, which destroys it.
    DsFree();
    SetCameraBackend(std::move(previous_));
    // Only needed when a test stopped halfway with the scanner still loaded; the tests themselves
    // expect state 0 after a call.
    if (TwainState > 0) UnloadTwain();
  }
  FakeCameraBackend *fake_ = nullptr;

 private:
  std::unique_ptr<CameraBackend> previous_;
};

// Searches depth first in menu order and returns the first action whose text matches exactly, dots
// included, or null if there is none. An action's own text is tried before its submenu.
QAction *FindAction(QMenu *menu, const QString &text) {
  for (QAction *a : menu->actions()) {
    if (a->text() == text) return a;
    if (a->menu())
      if (QAction *found = FindAction(a->menu(), text)) return found;
  }
  return nullptr;
}

}  // namespace

TEST_F(live, FreezeAndLiveAgain) {
  UiRecorder recorder;
  QImage frozen;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    // The request names no format, so the camera's first one is expected, 640 x 480, and not its
    // 320 x 240.
    EXPECT_TRUE(d->windowTitle().endsWith(QStringLiteral("Kamera A (640 x 480)"))) << d->windowTitle().toStdString();
    EXPECT_EQ(d->spCap->text(), QStringLiteral("Frys"));
    EXPECT_TRUE(d->liveVideo());
    EXPECT_FALSE(d->btOK->isEnabled());
    EXPECT_TRUE(d->paVideo->isVisible());
    fake_->sendFrame();
    // The fake numbers its frames in the red of the left half, 1 and then 2 here, so the check on
    // the still below can tell the latest frame from the one before.
    const QImage second = fake_->sendFrame();
    // Drawn at the panel's width, dimmed outside the frame's part.
    EXPECT_EQ(d->paVideo->display().width(), d->paVideo->width());
    EXPECT_EQ(d->paVideo->size(), d->paVideo->parentWidget()->size());
    EXPECT_GT(d->paVideo->width(), 600);
    EXPECT_GT(DsClearWidth, 0);
    const QImage &display = d->paVideo->display();
    // The right band (red 40) toward grey outside the clear part, as it is inside.
    EXPECT_NEAR(qRed(display.pixel(display.width() - 1, display.height() / 2)), 62, 1);
    // Five pixels right of the middle lies in the fake's right band, clear of the numbered left
    // half, and inside the undimmed part, so the red must still be exactly 40.
    EXPECT_EQ(qRed(display.pixel(display.width() / 2 + 5, display.height() / 2)), 40);
    SaveTestShot(d, QStringLiteral("-live"));

    QTest::mouseClick(d->spCap, Qt::LeftButton);
    EXPECT_FALSE(d->liveVideo());
    EXPECT_TRUE(d->btOK->isEnabled());
    EXPECT_EQ(d->spCap->text(), QStringLiteral("Video"));
    // The still is the camera's own frame, pixel for pixel, although the panel shows it scaled to
    // its width.
    EXPECT_EQ(d->arrivedStill(), second);
    EXPECT_EQ(d->laOrgSize->text(), QStringLiteral("Orginalstorlek: 640 x 480"));
    QCoreApplication::processEvents();  // the status bar's layout
    SaveTestShot(d, QStringLiteral("-frozen"));

    QTest::mouseClick(d->spCap, Qt::LeftButton);  // live again
    EXPECT_TRUE(d->liveVideo());
    EXPECT_FALSE(d->btOK->isEnabled());
    const QImage third = fake_->sendFrame();
    QTest::mouseClick(d->paVideo, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));  // a click on the video freezes
    EXPECT_FALSE(d->liveVideo());
    EXPECT_EQ(d->arrivedStill(), third);
    // Kept outside the handler, because the check after GetImageTw needs the width of the whole
    // frame.
    frozen = third;
    return true;
  });
  TdlgCapture capture;
  CaptureRequest request;
  request.method = CaptureMethodCode::DirectShow;
  request.kind = 1;
  request.caption = QStringLiteral("Importera Foto");
  request.driver = QStringLiteral("Kamera A");
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(request, got));
  EXPECT_FALSE(got.isNull());
  // The result must be the middle part of the displayed picture, cut from its top edge. With a 3:4
  // photo, a frame of 640 x 480 gives a width of 360 and a left edge at (640 - 360) / 2 = 140.
  EXPECT_EQ(got, capture.displayedPicture().copy(QRect(QPoint(0, 0), got.size()).translated(
                     (frozen.width() - got.width()) / 2, 0)));
  EXPECT_FALSE(DsRunning());
}

TEST_F(live, StoppedCameraAndUnknownCamera) {
  UiRecorder recorder;
  recorder.answerBox(1);
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    fake_->sendFrame();
    // The fake forgets its running camera and reports error 3, which the dialog must answer with
    // the box "ex: 3" and by leaving live video. The click below then has to start the camera
    // anew.
    fake_->fail(3);
    EXPECT_FALSE(d->liveVideo());
    EXPECT_EQ(d->spCap->text(), QStringLiteral("Video"));
    EXPECT_FALSE(d->btOK->isEnabled());  // no still yet
    QTest::mouseClick(d->spCap, Qt::LeftButton);
    EXPECT_TRUE(d->liveVideo());
    return false;
  });
  TdlgCapture capture;
  CaptureRequest request;
  request.method = CaptureMethodCode::DirectShow;
  request.driver = QStringLiteral("Kamera A");
  QImage got;
  EXPECT_FALSE(capture.GetImageTw(request, got));
  ASSERT_FALSE(recorder.boxes().empty());
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("ex: 3"));

  // No dialog answer is queued for the two calls below: an unknown camera and a format that the
  // camera lacks must both end with false.
  TdlgCapture other;
  request.driver = QStringLiteral("Kamera som inte finns");
  EXPECT_FALSE(other.GetImageTw(request, got));
  request.driver = QStringLiteral("Kamera A");
  request.dsFormat = QStringLiteral("1024*768  (YUY2)");  // no longer offered
  EXPECT_FALSE(other.GetImageTw(request, got));
  // The same image went through all three calls, so it also shows that no failed call wrote to it.
  EXPECT_TRUE(got.isNull());
}

TEST_F(live, OlderVideoInterfaceServedByTheCameras) {
  // Marks the clipboard, so that the last check can tell that the older interface left the user's
  // content alone.
  QGuiApplication::clipboard()->setText(QStringLiteral("användarens urklipp"));
  UiRecorder recorder;
  recorder.answerBox(1);
  recorder.answerBox(1);
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    EXPECT_EQ(DsCurrentDevice(), QStringLiteral("Kamera A"));  // the first camera
    EXPECT_EQ(d->geometry().frame().width(), 720);            // the signature frame of this method
    // BuildVideoMenu hands the menu to its caller, so the handler must delete it.
    std::unique_ptr<QMenu> menu(d->BuildVideoMenu());
    QAction *b = menu ? FindAction(menu.get(), QStringLiteral("Kamera B")) : nullptr;
    if (!b) {
      ADD_FAILURE() << "no camera entries in the video menu";
      return false;
    }
    EXPECT_FALSE(b->isChecked());
    EXPECT_TRUE(FindAction(menu.get(), QStringLiteral("Kamera A"))->isChecked());
    EXPECT_TRUE(FindAction(menu.get(), QStringLiteral("Förhandsvisning"))->isChecked());
    // Overlay and source dialog are not available with these cameras; each trigger shows one box,
    // in this order, which uses the two box answers queued above.
    FindAction(menu.get(), QStringLiteral("Överlagring"))->trigger();
    FindAction(menu.get(), QStringLiteral("Källa..."))->trigger();
    b->trigger();
    // The switch takes effect within trigger: the fake's start has already stored v1. From here
    // its frames are 800 x 600, since it looks up the size by the running camera.
    EXPECT_EQ(fake_->runningId, QStringLiteral("v1"));
    fake_->sendFrame();
    QTest::mouseClick(d->spCap, Qt::LeftButton);
    EXPECT_EQ(d->arrivedStill().size(), QSize(800, 600));
    return true;
  });
  TdlgCapture capture;
  CaptureRequest request;
  request.method = CaptureMethodCode::VideoDriver;
  request.kind = 2;
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(request, got));
  ASSERT_EQ(recorder.boxes().size(), 2u);
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Överlagring är inte möjlig"));
  EXPECT_EQ(recorder.boxes()[1].text, QStringLiteral("fel"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("användarens urklipp"));
}

TEST_F(live, AcquireFromACameraWithoutTheColumn) {
  UiRecorder recorder;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgCapture *>(dialog);
    if (!d) return int(QDialog::Rejected);
    d->show();
    // isHidden tells that the part itself was hidden, whereas isVisible would also be false for a
    // window not yet shown.
    EXPECT_TRUE(d->paRight->isHidden());
    EXPECT_TRUE(d->StatusBar1->isHidden());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("ds - Kamera B (800 x 600)"));
    fake_->sendFrame();
    QTest::keyClick(d, Qt::Key_Return);  // freezes and accepts at once
    EXPECT_FALSE(d->liveVideo());
    return d->result();
  });
  QImage bitmap;
  ASSERT_TRUE(AcquireImage(CaptureMethodCode::DirectShow, QStringLiteral("ds-source=Kamera B"), bitmap, 0));
  EXPECT_FALSE(bitmap.isNull());
  // The full 600 rows of Kamera B are kept, which also shows that the name in the settings string
  // chose the camera and not its place in the list.
  EXPECT_EQ(bitmap.height(), 600);
}

TEST_F(live, ScannerInTheDialog) {
  UseSaneConfig("default");
  UiRecorder recorder;
  AnswerCapture(recorder, [&](TdlgCapture *d) {
    EXPECT_EQ(d->spCap->text(), QStringLiteral("Skanna"));
    EXPECT_EQ(d->laOrgSize->text(), QStringLiteral("Orginalstorlek: 314 x 393"));
    EXPECT_TRUE(d->btOK->isEnabled());
    QTest::mouseClick(d->spCap, Qt::LeftButton);  // scans again
    EXPECT_EQ(TwainScanCount(), 2);
    return true;
  });
  // GetImageTw is called three times below and each call opens the dialog once, so three answers
  // are queued, in the order of the calls.
  AnswerCapture(recorder, [](TdlgCapture *) { return true; });  // photo of the split scan
  AnswerCapture(recorder, [](TdlgCapture *) { return true; });  // signature from the kept scan
  const int before = TwainScanCount();
  TdlgCapture capture;
  CaptureRequest request;
  request.method = CaptureMethodCode::Twain;
  request.driver = kTest0;
  request.showScannerUi = false;
  QImage got;
  ASSERT_TRUE(capture.GetImageTw(request, got));
  // One scan was made as the dialog opened, before any click, and the second by the click on
  // "Skanna".
  EXPECT_EQ(TwainScanCount(), before + 2);
  EXPECT_EQ(TwainState, 0);

  CaptureRequest photo = request;
  photo.split = 70;
  photo.vertical = true;
  photo.keep = true;
  // Both calls must go to the same TdlgCapture, because the kept scan lives in that object. The
  // first call scans and keeps, the second takes the signature from what was kept.
  TdlgCapture both;
  ASSERT_TRUE(both.GetImageTw(photo, got));
  CaptureRequest signature = photo;
  signature.kind = 2;
  signature.split = 100;
  ASSERT_TRUE(both.GetImageTw(signature, got));
  EXPECT_EQ(TwainScanCount(), before + 3);  // one scan for both
  // The kept scan is the whole page of 314 x 393, not just the part that was split off for the
  // photo.
  EXPECT_EQ(both.keptScan().size(), QSize(314, 393));
}

TEST_F(live, ScanWithoutTheDialog) {
  UseSaneConfig("default");
  UiRecorder recorder;
  QImage bitmap;
  ASSERT_TRUE(AcquireImage(CaptureMethodCode::Twain,
                           QStringLiteral("Driver=%1\tScanUI=0").arg(kTest0), bitmap, 0));
  EXPECT_EQ(bitmap.size(), QSize(314, 393));
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
  EXPECT_EQ(LastAcquiredTwainSource(), kTest0);
  EXPECT_TRUE(recorder.boxes().empty());
  EXPECT_EQ(TwainState, 0);

  QImage untouched;
  // Two answers for three failing calls: the unknown scanner and the read error each show a box,
  // the cancelled scan must not.
  recorder.answerBox(1);
  recorder.answerBox(1);
  EXPECT_FALSE(AcquireImage(CaptureMethodCode::Twain, QStringLiteral("TwainDriver=Okänd skanner\tTwainUI=0"),
                            untouched, 0));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("Misslyckades att hämta bild. (fel -1)"));

  UseSaneConfig("ioerror");
  EXPECT_FALSE(AcquireImage(CaptureMethodCode::Twain, QStringLiteral("TwainUI=0"), untouched, 0));
  ASSERT_EQ(recorder.boxes().size(), 2u);
  EXPECT_EQ(recorder.boxes()[1].text, QStringLiteral("Misslyckades att hämta bild. (fel -1)"));

  UseSaneConfig("cancelled");
  EXPECT_FALSE(AcquireImage(CaptureMethodCode::Twain, QStringLiteral("TwainUI=0"), untouched, 0));
  EXPECT_EQ(recorder.boxes().size(), 2u);  // a cancelled scan is silent
}

TEST_F(live, SettingsListTheRealSources) {
  UseSaneConfig("default");
  // The providers are shared by the whole process. They are saved, emptied so that each entry
  // found comes from InstallDeviceSourceProviders, and put back at the end.
  const CaptureSourceProviders before = CurrentCaptureSourceProviders();
  SetCaptureSourceProviders(CaptureSourceProviders());
  InstallDeviceSourceProviders();
  UiRecorder recorder;
  QStringList photoEntries;
  recorder.answerDialog([&](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgImportImageSettingsEx *>(dialog);
    if (!d) return int(QDialog::Rejected);
    // The texts are copied out here, since the dialog is only at hand while the handler runs.
    for (int i = 0; i < d->foto.method->count(); ++i) photoEntries.append(d->foto.method->itemText(i));
    return int(QDialog::Rejected);
  });
  ExecuteImportImageSettings(false);
  EXPECT_TRUE(photoEntries.contains(QStringLiteral("Twain - ") + kTest0)) << photoEntries.join('|').toStdString();
  EXPECT_TRUE(photoEntries.contains(QStringLiteral("DS - Kamera A")));
  EXPECT_TRUE(photoEntries.contains(QStringLiteral("DS - Kamera B")));
  // Listing the scanners must not leave the scanner interface loaded.
  EXPECT_EQ(TwainState, 0);
  SetCaptureSourceProviders(before);
}
