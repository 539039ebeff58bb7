// The camera service on the fake backend (devices, formats, starts, the
// dimmed live picture) and on Qt Multimedia's backend as a machine without
// a camera shows it.
#include <gtest/gtest.h>

#include <QCameraDevice>
#include <QMediaDevices>
#include <QSlider>
#include <memory>

#include "capture/camera_service.h"
#include "capture/capture_sources.h"
#include "capture/device_sources.h"
#include "capture/ui/device_windows.h"
#include "fake_camera_backend.h"
#include "tests/support/test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

// Takes the place of the window that shows the video: it reports a size and keeps the latest
// picture, its offset and the number of pictures shown. The offset starts at -1 so that "nothing
// shown yet" differs from a real offset of 0.
struct RecordingTarget : DsVideoTarget {
  QSize size{320, 400};
  QImage display;
  int offset = -1;
  int shown = 0;
  QSize targetSize() const override { return size; }
  void showDisplay(const QImage &d, int o) override {
    display = d;
    offset = o;
    ++shown;
  }
};

class camera : public ::testing::Test {
 protected:
  void SetUp() override {
    auto backend = std::make_unique<FakeCameraBackend>();
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // camera service then owns the fake, and fake_ stays valid as long as that backend exists.
    fake_ = backend.get();
    previous_ = SetCameraBackend(std::move(backend));
    // The clear size is global and outlives a test, so it is set to 0 both before and after.
    DsClearWidth = DsClearHeight = 0;
  }
  void TearDown() override {
    // The service lets go of its camera while the fake backend is still installed. The next line
    // takes the fake out and destroys it, since the returned pointer is not kept, so fake_ must
    // not be used after that.
    DsFree();
    SetCameraBackend(std::move(previous_));
    DsClearWidth = DsClearHeight = 0;
  }
  FakeCameraBackend::Device &add(const char *id, const char *description, QList<CameraFormat> formats) {
    fake_->list.append({{QString::fromLatin1(id), QString::fromUtf8(description)}, formats, {}});
    // The reference points into the list, and a later add may move the elements. Use it at once,
    // as the settings test does to fill in features.
    return fake_->list.last();
  }
  FakeCameraBackend *fake_ = nullptr;

 private:
  std::unique_ptr<CameraBackend> previous_;
};

}  // namespace

TEST_F(camera, DevicesAndFormats) {
  EXPECT_EQ(DsDeviceList(), QString());

  // The repeated 640*480 entry is there for the format lists further down, which can drop or keep
  // duplicates.
  add("/dev/video0", "Kamera A", {Fmt(640, 480, "YUY2"), Fmt(640, 480, "YUY2"), Fmt(1280, 720, "MJPG"),
                                  Fmt(320, 240, "YUY2")});
  add("/dev/video2", "Kamera A", {Fmt(1280, 720, "MJPG")});
  add("/dev/video4", "kamera a", {});
  // Equal names get a number from the second on. They are compared without regard to case, so
  // "kamera a" counts as the third but keeps its own spelling.
  EXPECT_EQ(DsDeviceList(), QStringLiteral("Kamera A\tKamera A #2\tkamera a #3"));
  EXPECT_EQ(DsDeviceListText, DsDeviceList());

  // The lower case name finds the first device, not the third, whose listed name carries "#3". The
  // current device is then reported in the camera's own spelling.
  ASSERT_TRUE(DsStartDevice(QStringLiteral("kamera a")));
  EXPECT_EQ(DsCurrentDevice(), QStringLiteral("Kamera A"));
  EXPECT_EQ(fake_->runningId, QStringLiteral("/dev/video0"));
  // The first argument lists the accepted pixel types, which leaves out MJPG here; an empty one
  // accepts all of them. With false duplicates are dropped, with true they stay. The camera's
  // order is kept in both cases.
  EXPECT_EQ(DsFormatList(QStringLiteral("RGB;YUY2;I420"), false),
            QStringLiteral("640*480  (YUY2)\t320*240  (YUY2)"));
  EXPECT_EQ(DsFormatList(QStringLiteral("RGB;YUY2;I420"), true),
            QStringLiteral("640*480  (YUY2)\t640*480  (YUY2)\t320*240  (YUY2)"));
  EXPECT_EQ(DsFormatList(QString(), false), QStringLiteral("640*480  (YUY2)\t1280*720  (MJPG)\t320*240  (YUY2)"));
  // No format was asked for, so the camera runs with its first one, 640 wide.
  EXPECT_EQ(DsFrameWidth, 640);

  ASSERT_TRUE(DsStartDevice(QStringLiteral("Kamera A #2")));
  EXPECT_EQ(fake_->runningId, QStringLiteral("/dev/video2"));
  EXPECT_EQ(DsFormatList(QStringLiteral("RGB;YUY2;I420"), false), QString());  // MJPG only

  // The capture settings' lists come from the same service.
  const CaptureSourceProviders before = CurrentCaptureSourceProviders();
  // The providers are global, so the earlier ones are saved above and put back at the end of the
  // test.
  InstallDeviceSourceProviders();
  EXPECT_EQ(GetDsDeviceList(), QStringLiteral("Kamera A\tKamera A #2\tkamera a #3"));
  EXPECT_EQ(GetDsFormatList(QStringLiteral("Kamera A")), QStringLiteral("640*480  (YUY2)\t320*240  (YUY2)"));
  EXPECT_EQ(GetDsFormatList(QStringLiteral("Ingen")), QString());
  // Nothing to set on these cameras.
  EXPECT_FALSE(ShowDsDeviceSettings(QStringLiteral("Kamera A")));
  SetCaptureSourceProviders(before);
}

TEST_F(camera, OpenStartsAndChangesFormats) {
  add("v0", "Kamera A", {Fmt(640, 480, "YUY2"), Fmt(320, 240, "YUY2"), Fmt(1280, 720, "MJPG")});
  RecordingTarget target;
  // An empty device name means the current camera. None has been started yet in this test, so the
  // open fails.
  EXPECT_FALSE(DsOpen(QString(), &target, QString(), 0));  // no device yet
  EXPECT_FALSE(DsOpen(QString(), &target, QStringLiteral("Ingen sådan kamera"), 0));

  ASSERT_TRUE(DsOpen(QStringLiteral("320*240  (YUY2)"), &target, QStringLiteral("Kamera A"), 0));
  // The format is found by its text and handed to the backend as an index: 320*240 is the second
  // entry, index 1.
  EXPECT_EQ(fake_->runningFormat, 1);
  EXPECT_EQ(QSize(DsFrameWidth, DsFrameHeight), QSize(320, 240));
  EXPECT_EQ(DsCurrentFormat(), QStringLiteral("320*240  (YUY2)"));

  // The same format again starts the camera again.
  const int starts = fake_->starts;
  // The empty name now keeps Kamera A, and the format text matches although "yuy2" is in lower
  // case.
  ASSERT_TRUE(DsOpen(QStringLiteral("320*240  (yuy2)"), nullptr, QString(), 0));
  EXPECT_EQ(fake_->starts, starts + 1);
  EXPECT_TRUE(DsRunning());

  // A format the camera does not offer: false, still running as before.
  EXPECT_FALSE(DsOpen(QStringLiteral("800*600  (YUY2)"), nullptr, QString(), 0));
  EXPECT_TRUE(DsRunning());
  // The count has not moved since the previous open, so the refused format left the running camera
  // alone and did not stop and restart it.
  EXPECT_EQ(fake_->starts, starts + 1);
  EXPECT_EQ(DsCurrentFormat(), QStringLiteral("320*240  (YUY2)"));

  DsStop();
  EXPECT_FALSE(DsRunning());
  // The fake sends a frame although the video is stopped. No frame was sent earlier in this test,
  // so the count must still be 0.
  fake_->sendFrame();
  EXPECT_EQ(target.shown, 0);  // frames while stopped are not drawn
}

TEST_F(camera, LiveFrameIsScaledAndDimmedOutsideTheFrame) {
  add("v0", "Kamera A", {Fmt(640, 480, "RGB")});
  RecordingTarget target;
  ASSERT_TRUE(DsOpen(QString(), &target, QStringLiteral("Kamera A"), 0));
  // White makes the dimming easy to read: a pixel left alone has red 255, and any lower value
  // means it was dimmed.
  fake_->frameColour = Qt::white;
  const QImage frame = fake_->sendFrame();
  ASSERT_EQ(target.shown, 1);
  // 640 by 480 is halved to fit the target's width of 320, which gives a height of 240. Of the
  // target's 400 rows 160 are left over, and half of them, 80, is the offset from the top.
  EXPECT_EQ(target.display.size(), QSize(320, 240));
  EXPECT_EQ(target.offset, 80);
  // The last frame keeps the camera's full size, separate from the scaled picture that is
  // displayed.
  EXPECT_EQ(DsLastFrame.size(), QSize(640, 480));
  EXPECT_EQ(DsLastFrame.pixel(10, 10), frame.pixel(10, 10));
  EXPECT_EQ(qRed(target.display.pixel(5, 5)), 255);  // no clear width: nothing dimmed

  // The first row dims a corner and leaves the middle clear. In the second the clear area covers
  // the whole display, so not even the corner pixels are dimmed. The third shows that a width of 0
  // turns the dimming off although a height is set.
  struct Case {
    int clearWidth, clearHeight;
    QPoint outside, inside;
    int outsideRed;
  } cases[] = {
      {100, 100, {5, 5}, {160, 120}, 224},
      {320, 240, {0, 0}, {319, 239}, 255},  // as large as the display
      {0, 100, {5, 5}, {160, 120}, 255},
  };
  for (const Case &c : cases) {
    DsClearWidth = c.clearWidth;
    DsClearHeight = c.clearHeight;
    fake_->sendFrame();
    // One step of tolerance allows for rounding when the dimming is mixed in.
    EXPECT_NEAR(qRed(target.display.pixel(c.outside)), c.outsideRed, 1) << c.clearWidth;
    EXPECT_EQ(qRed(target.display.pixel(c.inside)), 255) << c.clearWidth;
  }
  // The clear rectangle's edges: (320 - 100) / 2 = 110 .. 209, (240 - 100) / 2 = 70 .. 169.
  DsClearWidth = DsClearHeight = 100;
  fake_->sendFrame();
  // The pairs differ by one column while the row stays on the clear area's first or last one. An
  // area shifted or resized by a single pixel would fail here.
  EXPECT_EQ(qRed(target.display.pixel(110, 70)), 255);
  EXPECT_NEAR(qRed(target.display.pixel(109, 70)), 224, 1);
  EXPECT_EQ(qRed(target.display.pixel(209, 169)), 255);
  EXPECT_NEAR(qRed(target.display.pixel(210, 169)), 224, 1);
}

TEST_F(camera, CameraThatDoesNotStartOrStops) {
  add("v0", "Kamera A", {Fmt(640, 480, "YUY2")});
  UiRecorder recorder;
  // Two answers are queued, one for the refused start and one for the camera that goes away later.
  recorder.answerBox(1);
  recorder.answerBox(1);
  fake_->refuseWith = 5;
  EXPECT_FALSE(DsStartDevice(QStringLiteral("Kamera A")));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, QStringLiteral("ex: 5"));
  EXPECT_EQ(recorder.boxes()[0].caption, QStringLiteral("String"));
  // The camera does have a format, but after a refused start it does not count as the current
  // device.
  EXPECT_EQ(DsFormatList(QString(), true), QString());  // the lists stay empty
  EXPECT_FALSE(DsRunning());

  // Started, then the camera goes away: the video stops and says so.
  fake_->refuseWith = 0;
  bool stopped = false;
  // The handler holds a reference to a local variable and stays installed in the service, so it
  // has to be removed before the test ends.
  SetDsStoppedHandler([&] { stopped = true; });
  ASSERT_TRUE(DsStartDevice(QStringLiteral("Kamera A")));
  // The failure comes from the backend while the video runs. The service stops, calls the handler
  // and shows the code in a second box.
  fake_->fail(7);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(DsRunning());
  ASSERT_EQ(recorder.boxes().size(), 2u);
  EXPECT_EQ(recorder.boxes()[1].text, QStringLiteral("ex: 7"));
  SetDsStoppedHandler(nullptr);
}

// Qt Multimedia's backend on a machine that may have no camera.
TEST_F(camera, QtMultimediaBackend) {
  // The fake is kept here and put back at the end, so that TearDown finds the backend that SetUp
  // installed.
  std::unique_ptr<CameraBackend> fake = SetCameraBackend(MakeQtCameraBackend());
  QStringList descriptions;
  for (const QCameraDevice &d : QMediaDevices::videoInputs()) descriptions.append(d.description());
  QStringList listed;
  // The numbers added to equal names are cut off again before the comparison with Qt's own
  // descriptions. Without a camera both lists are empty and still match.
  for (const QString &name : DsDeviceList().split(QLatin1Char('\t'), Qt::SkipEmptyParts))
    listed.append(name.section(QStringLiteral(" #"), 0, 0));
  EXPECT_EQ(listed, descriptions);
  UiRecorder recorder;
  EXPECT_FALSE(DsStartDevice(QStringLiteral("Ingen sådan kamera")));
  SetCameraBackend(std::move(fake));
}

TEST_F(camera, SettingsWindowOffersTheFeatures) {
  add("v0", "Kamera A", {Fmt(640, 480, "YUY2")}).features = {{QStringLiteral("Exponering"), -20, 20, 0},
                                                             {QStringLiteral("Zoom"), 10, 40, 10}};
  add("v1", "Kamera B", {Fmt(640, 480, "YUY2")});
  const CaptureSourceProviders before = CurrentCaptureSourceProviders();
  InstallDeviceSourceProviders();
  InstallDeviceWindows();
  EXPECT_TRUE(DsDeviceHasSettings(QStringLiteral("Kamera A")));
  EXPECT_FALSE(DsDeviceHasSettings(QStringLiteral("Kamera B")));  // "Inställn." is disabled for it
  EXPECT_FALSE(ShowDsDeviceSettings(QStringLiteral("Kamera B")));
  UiRecorder recorder;
  // The callback runs inside ShowDsDeviceSettings below, while the dialog is open, so it has to be
  // registered before that call.
  recorder.answerDialog([&](QDialog *dialog) {
    auto *d = dynamic_cast<TdlgCameraSettings *>(dialog);
    if (!d) return int(QDialog::Rejected);
    d->show();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Kamera A"));
    EXPECT_EQ(d->sliders.size(), 2);
    // EXPECT_EQ does not stop the test, so the size is checked again before the second slider is
    // used. 25 lies within Zoom's range of 10 to 40.
    if (d->sliders.size() == 2) d->sliders[1]->setValue(25);
    SaveTestShot(d);
    return int(QDialog::Accepted);
  });
  EXPECT_TRUE(ShowDsDeviceSettings(QStringLiteral("Kamera A")));
  // The second slider belongs to the second feature, and its new value reaches the backend under
  // that feature's name.
  EXPECT_EQ(fake_->lastFeature, qMakePair(QStringLiteral("Zoom"), 25));
  // The settings window was installed globally by InstallDeviceWindows, so it is removed again for
  // the tests that follow.
  SetDsPropertyWindow(nullptr);
  SetCaptureSourceProviders(before);
}
