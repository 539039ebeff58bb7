// Scanner tests on SANE's own "test" back-end. Each test copies one of the
// variants in tests/capture/sane/ into the configuration folder and points
// SANE_CONFIG_DIR at it; neither a scanner of the machine nor a network
// back-end is asked.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "capture/twain_service.h"
#include "tests/support/test_support.h"

// The configuration folder: libsane takes SANE_CONFIG_DIR at its first start
// in the process and keeps that folder, so every case of the process writes
// its files there, whichever program folder it uses.
inline QString SaneConfigFolder() {
  static const QString folder = TestProgramFolder() + QStringLiteral("/sane-config");
  return folder;
}

// Loads the variant's configuration for the next start of the library.
inline void UseSaneConfig(const char *variant) {
  if (TwainState > 0) UnloadTwain();
  const QString from = FixturePath(QStringLiteral("../capture/sane/%1").arg(QLatin1String(variant)));
  const QString to = SaneConfigFolder();
  QDir(to).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(to));
  for (const QString &name : {QStringLiteral("dll.conf"), QStringLiteral("test.conf")}) {
    if (QFile::exists(from + QLatin1Char('/') + name)) {
      ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name)) << name.toStdString();
    }
  }
  qputenv("SANE_CONFIG_DIR", to.toLocal8Bit());
}

class sane : public ::testing::Test {
 protected:
  void TearDown() override {
    if (TwainState > 0) UnloadTwain();
    SetTwainShowUI(false);
  }
};

inline const QString kTest0 = QStringLiteral("Noname frontend-tester (test:0)");
inline const QString kTest1 = QStringLiteral("Noname frontend-tester (test:1)");
