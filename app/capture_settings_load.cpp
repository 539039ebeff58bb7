/*
 * Copies stored values into the objects that CurrentCaptureSettings and
 * CurrentCaptureAdjustSettings return by reference, turning the stored method numbers and adjust
 * controls into their own types on the way. Most keys come from kCaptureSection; the import-both
 * flag and the adjust values come from kCaptureBothSection. A repeated call overwrites the plain
 * settings, but leaves an adjust value alone while its changed flag is set.
 */
#include "app/capture_settings_load.h"

#include "app/main_settings.h"
#include "capture/adjust_settings.h"
#include "capture/capture_settings.h"

void LoadCaptureSettings(const MainSettings &settings) {
  CaptureSettings &s = CurrentCaptureSettings();
  const QString section = QString::fromUtf8(kCaptureSection);
  auto text = [&](const char *key) { return settings.Text(section, QString::fromUtf8(key)); };
  auto flag = [&](const char *key) { return settings.Boolean(section, QString::fromUtf8(key)); };
  s.photo.method = CaptureMethodFromInt(settings.Integer(section, QStringLiteral("Foto metod")));
  s.signature.method = CaptureMethodFromInt(settings.Integer(section, QStringLiteral("Signatur metod")));
  s.photo.videoDriver = text("Foto videodrivrutin");
  s.photo.twainSource = text("Foto twaindrivrutin");
  s.photo.dsDevice = text("Ds-source foto");
  s.photo.dsFormat = text("Ds-format foto");
  s.signature.dsDevice = text("Ds-source sign");
  s.signature.dsFormat = text("Ds-format sign");
  s.signature.videoDriver = text("Signatur videodrivrutin");
  s.signature.twainSource = text("Signatur twaindrivrutin");
  s.splitPos = settings.Integer(section, QStringLiteral("Split pos"));
  s.splitVertical = flag("Split vert");
  s.split = flag("Split");
  s.photo.showScannerUI = flag("ScannerUI");
  s.signature.showScannerUI = flag("ScannerUISign");
  s.importBoth = settings.Boolean(QString::fromUtf8(kCaptureBothSection), QStringLiteral("ImporteraBåda"));
  CaptureAdjustSettings &adjust = CurrentCaptureAdjustSettings();
  const QString both = QString::fromUtf8(kCaptureBothSection);
  // A change the capture dialog made and the main window has not stored yet
  // survives a re-apply while the program runs.
  if (!adjust.previewChanged) adjust.preview = settings.Text(both, QStringLiteral("Capture preview"));
  // The two flags are tested separately: with only previewChanged set, the preview is kept and the
  // controls are still read from the settings.
  if (!adjust.controlsChanged)
    adjust.controls = CaptureAdjustControlsFromStored(settings.Integer(both, QStringLiteral("Capture adjust controls")));
}
