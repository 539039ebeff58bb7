// The tests' own camera plug-ins placed into the program folder, with the
// answers they give and the calls they record.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "capture/capture_sources.h"
#include "capture/plugins/canon_plugin.h"
#include "pad_fixture.h"

// Used by the test fixtures: SetUp and TearDown from theirs.
class CameraPlugins {
 public:
  void SetUp() {
    ResetCanonPlugins();
    QDir(ProgramFolder() + QStringLiteral("Plugin")).removeRecursively();
    log_ = ProgramFolder() + QStringLiteral("camera-log.txt");
    QFile::remove(log_);
    for (const char *name : {"MORVIK_TEST_CANON_LENGTH", "MORVIK_TEST_CANON_IMAGE", "MORVIK_TEST_CANON_CONNECT",
                             "MORVIK_TEST_CANON_SETTINGS", "MORVIK_TEST_QZ_MODE", "MORVIK_TEST_QZ_PICTURE"})
      qunsetenv(name);
    for (int command : {1, 2, 3, 4, 5, 6, 11}) {
      qunsetenv(QByteArray("MORVIK_TEST_EOS_") + QByteArray::number(command) + "_RESULT");
      qunsetenv(QByteArray("MORVIK_TEST_EOS_") + QByteArray::number(command) + "_TEXT");
    }
    qputenv("MORVIK_TEST_CANON_LOG", log_.toLocal8Bit());
    qputenv("MORVIK_TEST_EOS_LOG", log_.toLocal8Bit());
    before_ = SetCaptureSourceProviders(CaptureSourceProviders());
    InstallCanonProviders();
  }
  void TearDown() {
    ResetCanonPlugins();
    SetCaptureSourceProviders(before_);
  }

  // Puts a built plug-in ("test_canon_cd.so", "test_canon_qz.so",
  // "test_eos.so", "test_qz_program") under name into the "Plugin" folder.
  void place(const char *built, const QString &name) {
    ASSERT_TRUE(QDir().mkpath(ProgramFolder() + QStringLiteral("Plugin")));
    const QString target = ProgramFolder() + QStringLiteral("Plugin/") + name;
    QFile::remove(target);
    ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_TEST_CAPTURE_PLUGIN_DIR "/") + QLatin1String(built), target))
        << built;
  }
  // Each plug-in call as a line.
  QStringList calls() const {
    return QString::fromUtf8(ReadAll(log_)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  QString log_;

 private:
  CaptureSourceProviders before_;
};

class CameraFixture : public ::testing::Test, public CameraPlugins {
 protected:
  void SetUp() override { CameraPlugins::SetUp(); }
  void TearDown() override { CameraPlugins::TearDown(); }
};
