// The scanner service on SANE's "test" back-end: the source list and the
// connection's states, acquisitions with their results and log lines, the
// cancel of a scan that runs on, a scan helper that fails or hangs, the
// options window and the description of a source.
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "capture/capture_sources.h"
#include "capture/device_sources.h"
#include "capture/ui/device_windows.h"
#include "common/text/log_file.h"
#include "common/text/tagged_records.h"
#include "common/ui/status_windows.h"
#include "platform/scan_process.h"
#include "sane_fixture.h"
#include "tests/support/ui_recorder.h"

namespace {

QString LastLogLine() {
  const QStringList lines =
      QString::fromLatin1(ReadFileBytes(TestProgramFolder() + QStringLiteral("/log.txt"))).split(
          QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  return lines.isEmpty() ? QString() : lines.last();
}

// A picture that is not one colour (the test back-end's colour pattern).
bool HasSeveralColours(const QImage &image) {
  const QRgb first = image.pixel(0, 0);
  for (int y = 0; y < image.height(); y += 7)
    for (int x = 0; x < image.width(); x += 7)
      if (image.pixel(x, y) != first) return true;
  return false;
}

}  // namespace

TEST_F(sane, SourceListKeepsTheState) {
  const CaptureSourceProviders before = CurrentCaptureSourceProviders();
  InstallDeviceSourceProviders();
  UseSaneConfig("default");
  EXPECT_EQ(TwainState, 0);
  EXPECT_EQ(GetTwainSourceList(), kTest0 + QLatin1Char('\t') + kTest1);
  EXPECT_EQ(TwainState, 0);
  // A loaded library stays loaded.
  ASSERT_TRUE(InitTwain());
  EXPECT_EQ(GetTwainSourceList(), kTest0 + QLatin1Char('\t') + kTest1);
  EXPECT_EQ(TwainState, 1);

  UseSaneConfig("none");
  EXPECT_EQ(GetTwainSourceList(), QString());
  EXPECT_EQ(TwainState, 0);
  SetCaptureSourceProviders(before);
}

TEST_F(sane, SelectionAndStates) {
  UseSaneConfig("default");
  EXPECT_FALSE(UnloadTwain());  // nothing loaded yet
  ASSERT_EQ(OpenTwainSourceManager(), 0);
  EXPECT_EQ(TwainState, 2);
  EXPECT_EQ(OpenTwainSource(QString()), -1);  // nothing selected
  EXPECT_EQ(TwainState, 2);

  struct Case {
    const char *name;
    bool found;
    QString selected;
  } cases[] = {
      {"NONAME FRONTEND-TESTER (TEST:1)", true, kTest1},
      {"noname frontend-tester (test:0)", true, kTest0},
      // The same scanner on another port: the first of that vendor and model.
      {"Noname frontend-tester (usb:004)", true, kTest0},
      {"", true, kTest0},
      {"Skanner som inte finns", false, QString()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SelectTwainSourceByName(QString::fromUtf8(c.name)), c.found);
    if (c.found) {
      EXPECT_EQ(SelectedTwainSourceName(), c.selected);
    }
  }

  EXPECT_EQ(OpenTwainSource(kTest1), 0);
  EXPECT_EQ(TwainState, 3);
  EXPECT_EQ(SelectedTwainSourceName(), kTest1);
  EXPECT_FALSE(SetTwainState(2));
  EXPECT_EQ(TwainState, 3);
  EXPECT_TRUE(SetTwainState(3));
  EXPECT_TRUE(SetTwainState(1));
  EXPECT_EQ(TwainState, 1);
  EXPECT_TRUE(SetTwainState(0));
  EXPECT_EQ(TwainState, 0);
  EXPECT_EQ(OpenTwainSource(QStringLiteral("Skanner som inte finns")), -1);
}

TEST_F(sane, AcquisitionResults) {
  struct Case {
    const char *variant;
    int result;
    const char *logLine;
  } cases[] = {
      {"default", 0, nullptr},
      {"cancelled", -2, "VogOnAcquireCancel"},
      {"ioerror", -1, "VogOnTwainError"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.variant);
    UseSaneConfig(c.variant);
    ASSERT_TRUE(SelectTwainSourceByName(kTest0));
    const QString logBefore = LastLogLine();
    QImage picture(5, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_EQ(AcquireTwainWithSettings(picture), c.result);
    if (c.result == 0) {
      EXPECT_EQ(picture.size(), QSize(314, 393));  // 80 x 100 mm at 100 dpi
      EXPECT_EQ(picture.format(), QImage::Format_RGB32);
      EXPECT_TRUE(HasSeveralColours(picture));
      EXPECT_EQ(LastLogLine(), logBefore);
      SaveTestShot(picture, QStringLiteral("-scan"));
    } else {
      EXPECT_EQ(picture.size(), QSize(5, 5));  // the caller's picture is left
      EXPECT_TRUE(LastLogLine().endsWith(QLatin1String(c.logLine))) << LastLogLine().toStdString();
      EXPECT_TRUE(SessionLogList().last().endsWith(QLatin1String(c.logLine)));
    }
    EXPECT_EQ(TwainState, 3);
  }
}

TEST_F(sane, CancellingTheWaitEndsAScanThatRunsOn) {
  InstallDeviceWindows();
  UseSaneConfig("slow");
  ASSERT_TRUE(SelectTwainSourceByName(kTest0));
  bool sawWindow = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TdlgDispStatus *status = DispStatusDlg();
    if (!sawWindow && status && status->isVisible()) {
      sawWindow = true;
      SaveTestShot(status, QStringLiteral("-wait"));
      QTest::mouseClick(status->btAbort, Qt::LeftButton);
    }
  });
  poll.start(100);
  QImage picture;
  EXPECT_EQ(AcquireTwainWithSettings(picture), -2);
  EXPECT_TRUE(sawWindow);
  EXPECT_TRUE(picture.isNull());
  EXPECT_TRUE(LastLogLine().endsWith(QLatin1String("VogOnAcquireCancel")));
  EXPECT_EQ(DispStatusDlg(), nullptr);
  SetTwainWindows(TwainWindows());
}

// Every scan runs in the helper program: one that cannot be started or ends
// without reporting is an error, one that does not end after a cancel is
// killed, and one that hangs after it reported the scan's end is ended within
// a few seconds with the result it reported; the program's own connection
// stays open in each case.
TEST_F(sane, HelperThatFailsOrHangs) {
  InstallDeviceWindows();
  UseSaneConfig("default");
  const QString hanging = TestProgramFolder() + QStringLiteral("/hanging-scan-helper");
  ASSERT_TRUE(WriteFileBytes(hanging, QByteArray("#!/bin/sh\nexec sleep 600\n")));
  ASSERT_TRUE(QFile::setPermissions(hanging, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  // Reports the end of a cancelled scan (status 2), then hangs as a
  // back-end's cancel may: the program ends it and keeps the result.
  const QString hangsAfterItsEnd = TestProgramFolder() + QStringLiteral("/scan-helper-hanging-after-its-end");
  ASSERT_TRUE(WriteFileBytes(hangsAfterItsEnd,
                             QByteArray("#!/bin/sh\nprintf 'Z\\002\\000\\000\\000'\nexec sleep 600\n")));
  ASSERT_TRUE(QFile::setPermissions(hangsAfterItsEnd, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  struct Case {
    QString helper;
    bool cancel;
    int result;
    const char *logLine;
  } cases[] = {
      {TestProgramFolder() + QStringLiteral("/no-such-helper"), false, -1, "VogOnTwainError"},
      {QStringLiteral("/bin/true"), false, -1, "VogOnTwainError"},
      {hanging, true, -2, "VogOnAcquireCancel"},
      {hangsAfterItsEnd, false, -2, "VogOnAcquireCancel"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.helper.toStdString());
    qputenv("MORVIK_SCAN_HELPER", c.helper.toLocal8Bit());
    ASSERT_TRUE(SelectTwainSourceByName(kTest0));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TdlgDispStatus *status = DispStatusDlg();
      if (c.cancel && status && status->isVisible()) QTest::mouseClick(status->btAbort, Qt::LeftButton);
    });
    poll.start(100);
    QElapsedTimer clock;
    clock.start();
    QImage picture;
    EXPECT_EQ(AcquireTwainWithSettings(picture), c.result);
    EXPECT_LT(clock.elapsed(), 5000);  // killed before the scan would be left behind
    EXPECT_TRUE(picture.isNull());
    EXPECT_TRUE(LastLogLine().endsWith(QLatin1String(c.logLine))) << LastLogLine().toStdString();
    EXPECT_EQ(TwainState, 3);
  }
  qunsetenv("MORVIK_SCAN_HELPER");
  QImage picture;
  EXPECT_EQ(AcquireTwainWithSettings(picture), 0);
  EXPECT_EQ(picture.size(), QSize(314, 393));
  SetTwainWindows(TwainWindows());
}

TEST_F(sane, OptionsWindowBeforeTheScan) {
  InstallDeviceWindows();
  UseSaneConfig("default");
  ASSERT_TRUE(SelectTwainSourceByName(kTest0));
  SetTwainShowUI(true);
  UiRecorder recorder;
  recorder.answerDialog([](QDialog *dialog) {
    auto *options = dynamic_cast<TdlgTwainOptions *>(dialog);
    if (!options) return int(QDialog::Rejected);
    options->show();
    EXPECT_EQ(options->windowTitle(), kTest0);
    EXPECT_EQ(options->edResolution->value(), 100);
    EXPECT_EQ(options->edRight->value(), 80);
    options->edResolution->setValue(200);
    SaveTestShot(options, QStringLiteral("-options"));
    QTest::mouseClick(options->btScan, Qt::LeftButton);
    return options->QDialog::result();
  });
  QImage picture;
  EXPECT_EQ(AcquireTwainWithSettings(picture), 0);
  EXPECT_EQ(picture.size(), QSize(629, 787));

  recorder.answerDialog([](QDialog *dialog) {
    auto *options = dynamic_cast<TdlgTwainOptions *>(dialog);
    if (!options) return int(QDialog::Accepted);
    QTest::mouseClick(options->btCancel, Qt::LeftButton);
    return options->QDialog::result();
  });
  QImage untouched;
  EXPECT_EQ(AcquireTwainWithSettings(untouched), -2);
  EXPECT_TRUE(untouched.isNull());
  EXPECT_TRUE(LastLogLine().endsWith(QLatin1String("VogOnAcquireCancel")));
  SetTwainWindows(TwainWindows());
}

TEST_F(sane, SourceDescription) {
  UseSaneConfig("default");
  ASSERT_TRUE(SelectTwainSourceByName(kTest0));
  const QString info = GetTwainSourceInfo();
  EXPECT_EQ(TwainState, 3);
  EXPECT_EQ(GetTagValue(QStringLiteral("Source"), info), kTest0);
  EXPECT_EQ(GetTagValue(QStringLiteral("SourceIndex"), info), QStringLiteral("0"));
  EXPECT_EQ(GetTagValue(QStringLiteral("PixelType"), info), QStringLiteral("Rgb"));
  EXPECT_EQ(GetTagValue(QStringLiteral("SupportedPixelTypes"), info), QStringLiteral("Gray,Rgb"));
  EXPECT_EQ(GetTagValue(QStringLiteral("XResolution"), info), QStringLiteral("100"));
  EXPECT_EQ(GetTagValue(QStringLiteral("SupportedXResolutions"), info), QStringLiteral("1,1200"));
  EXPECT_EQ(GetTagValue(QStringLiteral("Unit"), info), QStringLiteral("Centimeters"));
  EXPECT_EQ(GetTagValue(QStringLiteral("Right"), info), QStringLiteral("8"));
  EXPECT_EQ(GetTagValue(QStringLiteral("PhysicalWidth"), info), QStringLiteral("20"));
  EXPECT_EQ(GetTagValue(QStringLiteral("BitDept"), info), QStringLiteral("8"));
  EXPECT_EQ(GetTagValue(QStringLiteral("SupportedBitDepts"), info), QStringLiteral("1,8,16"));
  EXPECT_EQ(GetTagValue(QStringLiteral("FeederLoaded"), info), QStringLiteral("0"));
  // The keys come in their fixed order.
  EXPECT_TRUE(info.startsWith(QStringLiteral("Source=")));
  EXPECT_LT(info.indexOf(QLatin1String("XResolution=")), info.indexOf(QLatin1String("PhysicalWidth=")));
}

// A back-end (the tests' own, at the hardware edge) whose frame no page can
// have: a line of 70,000,000 pixels (which once crashed the program), or an
// unknown height with data that never ends (which once grew the picture by
// gigabytes). The scan helper stops the frame, the acquisition fails with
// the reason, and a page within the limits still scans.
TEST_F(sane, HelperStopsFramesLargerThanTheLargestPage) {
  UseSaneConfig("fake");
  const QByteArray libraryPath = qgetenv("LD_LIBRARY_PATH");
  qputenv("LD_LIBRARY_PATH", MORVIK_TEST_SANE_BACKEND_DIR);
  const QString failed = QStringLiteral("Misslyckades att hämta bild. ");
  const struct {
    const char *mode;
    QString message;
  } cases[] = {
      {"wide", failed + QStringLiteral("Skannern skickade en bild som är större än den största sida som 100 dpi "
                                       "tillåter (70000000 x 1 bildpunkter).")},
      {"endless", failed + QStringLiteral("Skannern skickade en bild som är större än den största sida som 100 dpi "
                                          "tillåter.")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.mode);
    qputenv("MORVIK_FAKE_SCAN", c.mode);
    ASSERT_TRUE(SelectTwainSourceByName(QStringLiteral("Morvik Fake")));
    QImage picture;
    EXPECT_EQ(AcquireTwainWithSettings(picture), -1);
    EXPECT_TRUE(picture.isNull());
    EXPECT_EQ(TwainAcquireFailureText(-1), c.message);
    EXPECT_TRUE(LastLogLine().contains(QLatin1String("VogOnTwainError"))) << LastLogLine().toStdString();
    EXPECT_EQ(TwainState, 3);
  }
  qputenv("MORVIK_FAKE_SCAN", "page");
  QImage picture;
  EXPECT_EQ(AcquireTwainWithSettings(picture), 0);
  EXPECT_EQ(picture.size(), QSize(100, 50));
  EXPECT_EQ(TwainAcquireFailureText(-1), failed + QStringLiteral("(fel -1)"));
  qunsetenv("MORVIK_FAKE_SCAN");
  qputenv("LD_LIBRARY_PATH", libraryPath);
}

// The helper's check of a frame against the largest page (17 inches) at the
// scan's resolution, and against what its pixels need per line.
TEST_F(sane, FrameGuardHoldsFramesToThePage) {
  using sane_scanner::FrameFormat;
  const struct {
    double dpi;
    FrameFormat format;
    int bytesPerLine, pixelsPerLine, lines, depth;
    bool accepted;
  } cases[] = {
      {100, FrameFormat::Gray, 1708, 1708, 1708, 8, true},   // the largest page and the rounding's pixels
      {100, FrameFormat::Gray, 1709, 1709, 10, 8, false},    // one pixel wider
      {100, FrameFormat::Gray, 100, 100, 1709, 8, false},    // one line higher
      {100, FrameFormat::Rgb, 600, 200, -1, 8, true},        // unknown height
      {0, FrameFormat::Gray, 20000, 20000, 10, 8, true},     // resolution not known: 1200 dpi
      {100, FrameFormat::Rgb, 200, 100, 10, 8, false},       // a line shorter than its pixels
      {100, FrameFormat::Gray, 100000, 100, 10, 8, false},   // bytes per line far past the pixels
      {100, FrameFormat::Gray, 100, 100, 0, 8, false},
      {100, FrameFormat::Gray, 50, 100, 10, 4, false},
      {100, FrameFormat::Other, 100, 100, 10, 8, false},
  };
  for (const auto &c : cases) {
    sane_scanner::ScanFrameGuard guard(c.dpi, c.dpi);
    sane_scanner::FrameParameters p;
    p.format = c.format;
    p.bytesPerLine = c.bytesPerLine;
    p.pixelsPerLine = c.pixelsPerLine;
    p.lines = c.lines;
    p.depth = c.depth;
    EXPECT_EQ(guard.begin(p), c.accepted) << c.pixelsPerLine << " x " << c.lines;
    EXPECT_EQ(guard.refusal().isEmpty(), c.accepted);
  }
  // The bytes of a frame: its lines, or the page's lines for an unknown height.
  sane_scanner::ScanFrameGuard guard(100, 100);
  sane_scanner::FrameParameters known;
  known.format = FrameFormat::Gray;
  known.bytesPerLine = known.pixelsPerLine = 100;
  known.lines = 10;
  known.depth = 8;
  ASSERT_TRUE(guard.begin(known));
  EXPECT_TRUE(guard.add(1000));
  EXPECT_FALSE(guard.add(1));
  sane_scanner::FrameParameters unknown = known;
  unknown.lines = -1;
  ASSERT_TRUE(guard.begin(unknown));
  EXPECT_TRUE(guard.add(100LL * guard.maxLines()));
  EXPECT_FALSE(guard.add(100));
}

// Frames as scanners send them, joined without a device.
TEST_F(sane, FramesJoinIntoOnePicture) {
  // Grey at depth 1 (a set bit is black), 8 and 16 (the high byte counts).
  {
    ScanFrameJoiner j;
    ASSERT_TRUE(j.beginFrame(ScanFrameJoiner::Gray, 10, 2, 1, 1));
    j.addBytes(QByteArray("\x80\x40", 2));
    j.endFrame();
    const QImage p = j.picture();
    EXPECT_EQ(p.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(p.pixel(1, 0), qRgb(255, 255, 255));
    EXPECT_EQ(p.pixel(9, 0), qRgb(0, 0, 0));
  }
  {
    ScanFrameJoiner j;
    ASSERT_TRUE(j.beginFrame(ScanFrameJoiner::Gray, 2, 4, 1, 16));
    const quint16 samples[2] = {0x1234, 0xABCD};
    j.addBytes(QByteArray(reinterpret_cast<const char *>(samples), 4));
    EXPECT_EQ(j.picture().pixel(0, 0), qRgb(0x12, 0x12, 0x12));
    EXPECT_EQ(j.picture().pixel(1, 0), qRgb(0xAB, 0xAB, 0xAB));
  }
  // Three passes, red, green and blue, make one colour picture; bytes may
  // come in pieces that split a line.
  {
    ScanFrameJoiner j;
    for (auto [format, value] : {std::pair{ScanFrameJoiner::Red, 10}, {ScanFrameJoiner::Green, 20},
                                 {ScanFrameJoiner::Blue, 30}}) {
      ASSERT_TRUE(j.beginFrame(format, 3, 3, 2, 8));
      const QByteArray all(6, char(value));
      j.addBytes(all.left(4));
      j.addBytes(all.mid(4));
      j.endFrame();
    }
    EXPECT_EQ(j.picture().size(), QSize(3, 2));
    EXPECT_EQ(j.picture().pixel(2, 1), qRgb(10, 20, 30));
  }
  // A frame that ends early keeps its rows and the rest white; lines beyond
  // the announced height are dropped; an unknown height takes what came.
  {
    ScanFrameJoiner early;
    ASSERT_TRUE(early.beginFrame(ScanFrameJoiner::Rgb, 1, 3, 3, 8));
    early.addBytes(QByteArray("\x01\x02\x03", 3));
    early.endFrame();
    EXPECT_EQ(early.picture().size(), QSize(1, 3));
    EXPECT_EQ(early.picture().pixel(0, 0), qRgb(1, 2, 3));
    EXPECT_EQ(early.picture().pixel(0, 2), qRgb(255, 255, 255));

    ScanFrameJoiner extra;
    ASSERT_TRUE(extra.beginFrame(ScanFrameJoiner::Gray, 1, 1, 2, 8));
    extra.addBytes(QByteArray("\x05\x06\x07\x08", 4));
    EXPECT_EQ(extra.picture().size(), QSize(1, 2));
    EXPECT_EQ(extra.picture().pixel(0, 1), qRgb(6, 6, 6));

    ScanFrameJoiner unknown;
    ASSERT_TRUE(unknown.beginFrame(ScanFrameJoiner::Gray, 1, 1, -1, 8));
    unknown.addBytes(QByteArray(300, '\x09'));
    unknown.endFrame();
    EXPECT_EQ(unknown.picture().size(), QSize(1, 300));
  }
  // Nothing came, or a frame that cannot be read.
  ScanFrameJoiner none;
  ASSERT_TRUE(none.beginFrame(ScanFrameJoiner::Gray, 4, 4, 4, 8));
  EXPECT_TRUE(none.picture().isNull());
  ScanFrameJoiner bad;
  EXPECT_FALSE(bad.beginFrame(ScanFrameJoiner::Rgb, 4, 12, 4, 1));
  EXPECT_FALSE(bad.beginFrame(ScanFrameJoiner::Gray, 4, 4, 0, 8));
  EXPECT_FALSE(bad.beginFrame(ScanFrameJoiner::Rgb, 4, 6, 4, 8));  // line shorter than its pixels
}
