// The camera plug-ins on the tests' own plug-ins: connect and picture
// results, missing libraries, the Canon QZ command-line program, the EOS
// plug-in on the generic interface, the search path and the angle rule.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "camera_fixture.h"
#include "common/messages/message_boxes.h"
#include "common/messages/progress_reporter.h"
#include "common/text/system_names.h"
#include "common/ui/status_windows.h"
#include "common/ui/window_progress_reporter.h"
#include "tests/support/ui_recorder.h"

namespace {

// The tests steer the plug-ins through environment variables, run the program's camera functions
// against them, and compare both the results and calls(), the log of what the plug-ins were asked
// to do. The order of calls matters: a library is put in place before it is loaded, and variables
// are set before the call that reads them.
class plugins : public CameraFixture {};

}  // namespace

TEST_F(plugins, ConnectResults) {
  // A text beginning with "error:" in upper, lower or mixed case means failure. Everything else
  // counts as connected, even an empty text or one without "ok:".
  struct Case {
    const char *result;
    bool connects;
  } cases[] = {
      {"ok:Cam 1", true}, {"ERROR:ingen kamera", false}, {"error:x", false},
      {"Error:", false},  {"Kamera", true},              {"", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(CanonConnectSucceeded(QString::fromUtf8(c.result)), c.connects);
  }
  place("test_canon_cd.so", QStringLiteral("vxPlugin_Canon.so"));
  qputenv("MORVIK_TEST_CANON_CONNECT", "ok:Cam 1");
  EXPECT_EQ(CanonConnect(), 0);
  EXPECT_TRUE(CanonConnected());
  EXPECT_EQ(CanonCameraName(), QStringLiteral("ok:Cam 1"));
  // A successful connection is kept for the process, so without this reset the next CanonConnect
  // would not ask the plug-in again and would miss the new answer.
  ResetCanonPlugins();
  qputenv("MORVIK_TEST_CANON_CONNECT", "ERROR:ingen kamera");
  EXPECT_EQ(CanonConnect(), -1);
  EXPECT_FALSE(CanonConnected());
  // The old text shows that a failed picture call empties the result instead of leaving it alone.
  QString result = QStringLiteral("old");
  CanonGetImage(result);
  EXPECT_EQ(result, QString());
  // The third "connect" comes from CanonGetImage, which tries again after the refusal. No "image"
  // follows, because the second refusal stops it.
  EXPECT_EQ(calls(), QStringList({"connect", "connect", "connect"}));

  // Canon QZ keeps the failed connect result as its last error.
  place("test_canon_qz.so", QStringLiteral("vxPlugin_CanonQZ.so"));
  qputenv("MORVIK_TEST_CANON_CONNECT", "Error:ingen kamera");
  EXPECT_EQ(CanonQzConnect(), -1);
  EXPECT_EQ(CanonQzLastError(), QStringLiteral("Error:ingen kamera"));
  qputenv("MORVIK_TEST_CANON_CONNECT", "Kamera");
  // No reset is needed here: a failed connection is not kept, so this call asks again, and its
  // success clears the last error.
  EXPECT_EQ(CanonQzConnect(), 0);
  EXPECT_EQ(CanonQzCameraName(), QStringLiteral("Kamera"));
  EXPECT_EQ(CanonQzLastError(), QString());
}

TEST_F(plugins, PictureResultsAndMissingLibraries) {
  // Nothing is in place yet. 4 means the library could not be loaded, as opposed to -1 for a
  // camera that refused the connection.
  EXPECT_EQ(LoadCanonPlugin(), 4);
  EXPECT_EQ(LoadCanonQzPlugin(), 4);
  EXPECT_EQ(CanonConnect(), 4);
  QString result;
  CanonGetImage(result);
  EXPECT_EQ(result, QString());
  CanonQzGetImage(false, result);
  EXPECT_EQ(result, QString());
  CheckCanonPlugins();
  EXPECT_FALSE(CanonCdAvailable());
  EXPECT_FALSE(CanonQzAvailable());
  EXPECT_FALSE(CanonEosAvailable());

  place("test_canon_cd.so", QStringLiteral("VXPLUGIN_CANON.SO"));  // any case
  CheckCanonPlugins();
  EXPECT_TRUE(CanonCdAvailable());
  EXPECT_FALSE(CanonQzAvailable());
  const QString picture = ProgramFolder() + QStringLiteral("bild.jpg");
  qputenv("MORVIK_TEST_CANON_CONNECT", "ok:Cam 1");
  // The picture result is the file name and the angle separated by a tab.
  qputenv("MORVIK_TEST_CANON_IMAGE", (picture + QStringLiteral("\t90")).toUtf8());
  CanonGetImage(result);
  EXPECT_EQ(result.section(QLatin1Char('\t'), 0, 0), picture);
  EXPECT_EQ(result.section(QLatin1Char('\t'), 1, 1), QStringLiteral("90"));
  CanonGetImage(result);  // connected once, for the process
  EXPECT_EQ(calls(), QStringList({"connect", "image", "image"}));

  // A result is read up to its length byte.
  qputenv("MORVIK_TEST_CANON_LENGTH", "4");
  // The plug-in still writes the whole path into the buffer but gives 4 as its length, so the
  // expected result is the first four characters. The camera is already connected, so the forced
  // length does not touch a connect answer.
  CanonGetImage(result);
  EXPECT_EQ(result, picture.left(4));

  // A file that is no library; a library without the exports.
  ResetCanonPlugins();
  // Names match in any case, so the working library must go, or it could be found instead of the
  // broken one.
  QFile::remove(ProgramFolder() + QStringLiteral("Plugin/VXPLUGIN_CANON.SO"));
  ASSERT_TRUE(WriteFileBytes(ProgramFolder() + QStringLiteral("Plugin/vxPlugin_Canon.so"), "inget bibliotek"));
  EXPECT_EQ(LoadCanonPlugin(), 4);
  place("test_eos.so", QStringLiteral("vxPlugin_CanonQZ.so"));
  // The EOS test plug-in is a real library, so loading succeeds, but it has none of the QZ
  // exports. Their table entries stay null, and connecting must give -1 rather than call through
  // them.
  EXPECT_EQ(LoadCanonQzPlugin(), 0);
  EXPECT_EQ(CanonQzPluginTable()->Dll_DoCanonQzSDKConnectInit, nullptr);
  EXPECT_EQ(CanonQzConnect(), -1);
  CanonQzGetImage(false, result);
  EXPECT_EQ(result, QString());
}

TEST_F(plugins, CanonQzLibraryAndItsSettings) {
  place("test_canon_qz.so", QStringLiteral("vxPlugin_CanonQZ.so"));
  CheckCanonPlugins();
  EXPECT_TRUE(CanonQzAvailable());
  qputenv("MORVIK_TEST_CANON_CONNECT", "ok:QZ");
  qputenv("MORVIK_TEST_CANON_IMAGE", "/bilder/qz.jpg\t270");
  qputenv("MORVIK_TEST_CANON_SETTINGS", "Angle=90");
  QString result;
  // The first argument chooses between the plain and the automatic picture export. Both answer
  // from the same variable, so the log is what tells them apart.
  CanonQzGetImage(false, result);
  EXPECT_EQ(result, QStringLiteral("/bilder/qz.jpg\t270"));
  CanonQzGetImage(true, result);
  EXPECT_EQ(result, QStringLiteral("/bilder/qz.jpg\t270"));
  EXPECT_EQ(CanonQzPluginSettings(result), 0);
  EXPECT_EQ(result, QStringLiteral("Angle=90"));
  CanonQzSettings();  // the capture settings' "Inställn."
  // No language is chosen, so none is passed.
  EXPECT_EQ(calls(), QStringList({"connect", "image", "image auto", "settings", "settings"}));
}

TEST_F(plugins, CanonQzCommandLineProgram) {
  // Library and program are both present, so the empty call log further down proves that the
  // program is preferred.
  place("test_canon_qz.so", QStringLiteral("vxPlugin_CanonQZ.so"));
  place("test_qz_program", QStringLiteral("vxPlugin_CanonQZ_CL"));
  const QString shared = QDir::tempPath() + QStringLiteral("/temp.jpg");
  // A temp.jpg that something else left in the shared folder must not fail the test, so its
  // absence is checked at the end only if it was absent here.
  const bool sharedBefore = QFileInfo::exists(shared);
  const QString source = ProgramFolder() + QStringLiteral("kamera.jpg");
  QImage photo(64, 48, QImage::Format_RGB32);
  photo.fill(Qt::darkGreen);
  ASSERT_TRUE(photo.save(source, "JPG"));
  qputenv("MORVIK_TEST_QZ_PICTURE", source.toLocal8Bit());

  struct Case {
    const char *mode;
    // The writing mode comes last, so the two failing modes run before any picture has been
    // produced.
    bool picture;
  } cases[] = {{"nothing", false}, {"crash", false}, {"write", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    qputenv("MORVIK_TEST_QZ_MODE", c.mode);
    QString result = QStringLiteral("old");
    CanonQzGetImage(false, result);
    if (c.picture) {
      EXPECT_EQ(result, GetTempFolder() + QStringLiteral("temp.jpg"));
      EXPECT_EQ(QImage(result).size(), QSize(64, 48));
      // Access for the owner alone, 0700. Qt reports the current user's rights separately from the
      // owner's, so both sets appear.
      EXPECT_EQ(QFileInfo(GetTempFolder()).permissions(),
                QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser |
                    QFile::ExeUser);
    } else {
      EXPECT_EQ(result, QString());
    }
  }
  EXPECT_EQ(calls(), QStringList());  // the library is never called
  if (!sharedBefore) EXPECT_FALSE(QFileInfo::exists(shared));

  // Found but not executable: nothing, and still no library call.
  ASSERT_TRUE(QFile::setPermissions(ProgramFolder() + QStringLiteral("Plugin/vxPlugin_CanonQZ_CL"),
                                    QFile::ReadOwner | QFile::WriteOwner));
  QString result = QStringLiteral("old");
  CanonQzGetImage(false, result);
  EXPECT_EQ(result, QString());
  EXPECT_EQ(calls(), QStringList());

  // The program alone makes the plug-in available.
  QFile::remove(ProgramFolder() + QStringLiteral("Plugin/vxPlugin_CanonQZ.so"));
  // The program file still lacks its execute permission here, so availability depends on the file
  // being present, not on whether it can run.
  CheckCanonPlugins();
  EXPECT_TRUE(CanonQzAvailable());
}

TEST_F(plugins, HangingProgramEndsWhenTheWaitIsCancelled) {
  place("test_qz_program", QStringLiteral("vxPlugin_CanonQZ_CL"));
  qputenv("MORVIK_TEST_QZ_MODE", "hang");
  InstallWindowProgressReporter();
  QString shown;
  // The timer fires from the event loop that runs while CanonQzGetImage waits. Capturing by
  // reference works because that call does not return before the test's locals are needed. Without
  // a dialog the lambda returns early and nothing is aborted.
  QTimer::singleShot(500, [&] {
    ASSERT_NE(ProgressDlg(), nullptr);
    shown = ProgressDlg()->windowTitle() + QLatin1Char('|') + ProgressDlg()->lStat->text();
    ProgressDlg()->btAbort->click();
  });
  QElapsedTimer clock;
  clock.start();
  QString result = QStringLiteral("old");
  CanonQzGetImage(false, result);
  // Taken out again before the checks, so that later tests do not report to this window.
  SetProgressReporter(nullptr);
  // The program sleeps for 60 seconds, so ending within 30 shows that the wait was cut short
  // rather than completed.
  EXPECT_LT(clock.elapsed(), 30000);
  EXPECT_EQ(result, QString());
  EXPECT_TRUE(shown.contains(QStringLiteral("Väntar på kameran..."))) << shown.toStdString();
}

TEST_F(plugins, EosOnTheGenericInterface) {
  UiRecorder recorder;
  QString params = QStringLiteral("x");
  recorder.answerBox(IDOK);
  // With no library in place the call fails, empties the parameters, and shows the same text in a
  // box that it keeps as the last error.
  EXPECT_FALSE(CanonEosGetImage(params, false, false));
  const QString missing = QStringLiteral("Failed to load ") + CanonEosLibraryPath();
  EXPECT_EQ(CanonEosLastError(), missing);
  EXPECT_EQ(params, QString());
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, missing);

  place("test_eos.so", QStringLiteral("vxPlugin_CanonEOS.so"));
  CheckCanonPlugins();
  EXPECT_TRUE(CanonEosAvailable());
  // Result -1 shows the plug-in's own text unchanged; another non-zero number, here 7, gets the
  // unknown-error prefix.
  struct Case {
    const char *result;
    const char *text;
    const char *shown;
  } cases[] = {
      {"-1", "Kameran är inte ansluten", "Kameran är inte ansluten"},
      {"7", "x", "GetImage - Unknown Error: x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.result);
    // Drops the boxes of earlier calls, so the count of one below belongs to this case alone.
    recorder.clear();
    qputenv("MORVIK_TEST_EOS_1_RESULT", c.result);
    qputenv("MORVIK_TEST_EOS_1_TEXT", c.text);
    recorder.answerBox(IDOK);
    params.clear();
    EXPECT_FALSE(CanonEosGetImage(params, false, false));
    EXPECT_EQ(params, QString());
    ASSERT_EQ(recorder.boxes().size(), 1u);
    EXPECT_EQ(recorder.boxes()[0].text, QString::fromUtf8(c.shown));
    // Silent: the same error, no box.
    recorder.clear();
    EXPECT_FALSE(CanonEosGetImage(params, true, false));
    EXPECT_EQ(CanonEosLastError(), QString::fromUtf8(c.shown));
    EXPECT_TRUE(recorder.boxes().empty());
  }

  qputenv("MORVIK_TEST_EOS_1_RESULT", "0");
  qputenv("MORVIK_TEST_EOS_1_TEXT", "fil=/bilder/eos.jpg\tAngle=90\t");
  params = QStringLiteral("in");
  EXPECT_TRUE(CanonEosGetImage(params, false, false));
  EXPECT_EQ(params, QStringLiteral("fil=/bilder/eos.jpg\tAngle=90\t"));
  // The last argument selects command 11 instead of 1. The parameters still hold the previous
  // answer, which is why that text appears in the log after 11. No text is set for command 11, so
  // they come back unchanged.
  EXPECT_TRUE(CanonEosGetImage(params, false, true));
  CanonEosSettings(false);  // the capture settings' "Inställn."
  // Loading sends the language once; then each call its command.
  EXPECT_EQ(calls(), QStringList({"5 ", "1 ", "1 ", "1 ", "1 ", "1 in", "11 fil=/bilder/eos.jpg\tAngle=90\t", "2 "}));
}

TEST_F(plugins, SearchPathKeepsEveryEntry) {
  // PATH belongs to the whole process. It is put back before the first ASSERT, which could
  // otherwise leave the test early with the altered value.
  const QByteArray before = qgetenv("PATH");
  // A 240-character entry checks that a long one survives whole beside the short ones.
  qputenv("PATH", QByteArray(240, 'p') + ":/usr/bin:/bin");
  const QString folder = ProgramFolder() + QStringLiteral("CanonSDK_redist");
  AddToSearchPath(folder);
  const QStringList entries = qEnvironmentVariable("PATH").split(QLatin1Char(':'));
  qputenv("PATH", before);
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(entries[0], folder);
  EXPECT_EQ(entries[1], QString(240, QLatin1Char('p')));
  EXPECT_EQ(entries[2], QStringLiteral("/usr/bin"));
  EXPECT_EQ(entries[3], QStringLiteral("/bin"));
}

// For a reported angle the turn is the angle minus the opening angle, brought into 0 to 359: 0 -
// 90 = -90 gives 270, and 0 - 270 = -270 gives 90. Without a reported angle the opening angle
// itself is the turn, so the same 0 and 90 give 90.
TEST_F(plugins, CameraAngleRule) {
  struct Case {
    bool reported;
    int angle, openAngle, turn;
  } cases[] = {
      {true, 0, 90, 270},  {true, 90, 90, 0}, {true, 180, 270, 270}, {false, 0, 90, 90},
      {true, 270, 0, 270}, {true, 0, 0, 0},   {true, 90, 0, 90},     {true, 0, 270, 90},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CameraPluginTurn(c.reported, c.angle, c.openAngle), c.turn)
        << c.reported << " " << c.angle << " " << c.openAngle;
}
