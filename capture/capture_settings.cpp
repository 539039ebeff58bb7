/*
 * Holds the process's capture settings and writes them to the settings store. SaveCaptureSettings
 * sends the values through three small writers that share one record of the first refused key, so
 * the rows depend on each other's success. The settings cache is opened before the first row and
 * closed after the last.
 */
#include "capture/capture_settings.h"

#include "database/settings/settings_store.h"
#include "common/text/log_file.h"

const char *const kCaptureSection = "Bildimport";
// Differs from kCaptureSection only in its capital I. The importBoth row is written under this
// spelling, so the two names must not be merged.
const char *const kCaptureBothSection = "BildImport";

// The cases must keep step with CaptureMethodCode: an enum value without a case here comes back as
// None. For example, 41 gives CanonCd, 5 gives None.
CaptureMethodCode CaptureMethodFromInt(int value) {
  switch (value) {
    case 4: case 61: case 1: case 2: case 3: case 41: case 42: case 43: case 51:
      return CaptureMethodCode(value);
    default: return CaptureMethodCode::None;
  }
}

CaptureSettings &CurrentCaptureSettings() {
  static CaptureSettings settings;
  return settings;
}

bool SaveCaptureSettings() {
  const CaptureSettings &s = CurrentCaptureSettings();
  const QString section = QString::fromUtf8(kCaptureSection);
  // The first row the store refuses ends the writing: the store has shown
  // its message, and the rows after it would only repeat it.
  QString refused;
  auto text = [&](const char *key, const QString &value) {
    if (refused.isEmpty() && !WriteSettingVar(section, QString::fromUtf8(key), value)) refused = QString::fromUtf8(key);
  };
  auto number = [&](const char *key, int value) {
    if (refused.isEmpty() && !WriteSettingVar(section, QString::fromUtf8(key), value)) refused = QString::fromUtf8(key);
  };
  // Takes the section as a parameter because "ImporteraBåda" is kept in another section than the
  // rest.
  auto flag = [&](const QString &sectionName, const char *key, bool value) {
    if (refused.isEmpty() && !WriteSettingBool(sectionName, QString::fromUtf8(key), value))
      refused = QString::fromUtf8(key);
  };
  OpenSettingsCache();
  number("Foto metod", int(s.photo.method));
  number("Signatur metod", int(s.signature.method));
  text("Foto videodrivrutin", s.photo.videoDriver);
  text("Foto twaindrivrutin", s.photo.twainSource);
  text("Ds-source foto", s.photo.dsDevice);
  text("Ds-format foto", s.photo.dsFormat);
  text("Ds-source sign", s.signature.dsDevice);
  text("Ds-format sign", s.signature.dsFormat);
  text("Signatur videodrivrutin", s.signature.videoDriver);
  text("Signatur twaindrivrutin", s.signature.twainSource);
  number("Split pos", s.splitPos);
  flag(section, "Split vert", s.splitVertical);
  flag(section, "Split", s.split);
  flag(section, "ScannerUI", s.photo.showScannerUI);
  flag(section, "ScannerUISign", s.signature.showScannerUI);
  flag(QString::fromUtf8(kCaptureBothSection), "ImporteraBåda", s.importBoth);
  // Reached after a refusal too, since the writers only skip their work and do not return from the
  // function. Opening and closing stay paired.
  CloseSettingsCache();
  if (refused.isEmpty()) return true;
  WriteLogFile(QStringLiteral("Bildimportens inställningar kunde inte sparas (\"%1\" nekades).").arg(refused), true,
               QStringLiteral("log.txt"));
  return false;
}
