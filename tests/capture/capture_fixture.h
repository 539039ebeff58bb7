// Capture tests on source providers that report two cameras ("Kamera A",
// "Kamera B" with two formats each), the scanner "Skanner X", the Canon CD
// plug-in and the signature pad; the capture settings start as stored
// defaults would leave them (both methods "Fil").
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include "capture/capture_settings.h"
#include "capture/capture_sources.h"

class CaptureProvidersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CaptureSourceProviders p;
    p.dsDevices = [] { return QStringList{QStringLiteral("Kamera A"), QStringLiteral("Kamera B")}; };
    p.dsFormats = [](const QString &) {
      return QStringList{QStringLiteral("320*240  (RGB24)"), QStringLiteral("640*480  (YUY2)")};
    };
    p.twainSources = [] { return QStringList{QStringLiteral("Skanner X")}; };
    p.canonCdAvailable = [] { return true; };
    p.padAvailable = [] { return true; };
    previous_ = SetCaptureSourceProviders(p);
    CurrentCaptureSettings() = CaptureSettings();
    CurrentCaptureSettings().photo.method = CaptureMethodCode::File;
    CurrentCaptureSettings().signature.method = CaptureMethodCode::File;
    CurrentCaptureSettings().splitPos = 75;
  }
  void TearDown() override {
    SetCaptureSourceProviders(previous_);
    CurrentCaptureSettings() = CaptureSettings();
  }

  // Every value of the settings as one text, for comparisons.
  static QString Describe(const CaptureSettings &s) {
    QString text;
    for (const CaptureKindSettings *k : {&s.photo, &s.signature})
      text += QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8\n")
                  .arg(int(k->method))
                  .arg(k->videoDriver, k->twainSource, k->dsDevice, k->dsFormat)
                  .arg(int(k->showScannerUI))
                  .arg(k->rotation)
                  .arg(k->proportion);
    return text + QStringLiteral("%1|%2|%3|%4").arg(int(s.split)).arg(int(s.splitVertical)).arg(s.splitPos).arg(int(s.importBoth));
  }

 private:
  CaptureSourceProviders previous_;
};
