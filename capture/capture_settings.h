// The workstation's capture settings: per picture kind where pictures come
// from, how they are turned and to what size they are cut, and whether one
// scan holds both pictures. One instance in the process, main thread only.
#pragma once

#include <QString>

enum class CaptureKind { Photo = 1, Signature = 2 };

enum class CaptureMethodCode {
  None = 0,  // before the stored settings are read
  NotUsed = 4,
  DirectShow = 61,
  VideoDriver = 1,
  Twain = 2,
  File = 3,
  CanonCd = 41,
  CanonQz = 42,
  CanonEos = 43,
  SignaturePad = 51,
};

// The method for a stored number; an unknown number gives None.
CaptureMethodCode CaptureMethodFromInt(int value);

struct CaptureKindSettings {
  CaptureMethodCode method = CaptureMethodCode::None;
  QString videoDriver;
  QString twainSource;
  QString dsDevice;
  QString dsFormat;  // empty: the device's standard
  bool showScannerUI = false;
  int rotation = 0;    // 0, 90, 180, 270; not stored
  QString proportion;  // target size; not stored
};

struct CaptureSettings {
  CaptureKindSettings photo;
  CaptureKindSettings signature;
  bool split = false;
  bool splitVertical = false;
  int splitPos = 0;
  // "ImporteraBåda": no control edits it; read, held and written back.
  bool importBoth = false;

  CaptureKindSettings &kind(CaptureKind k) { return k == CaptureKind::Photo ? photo : signature; }
  const CaptureKindSettings &kind(CaptureKind k) const { return k == CaptureKind::Photo ? photo : signature; }
};

CaptureSettings &CurrentCaptureSettings();

// The section and key names of the stored settings.
extern const char *const kCaptureSection;      // "Bildimport"
extern const char *const kCaptureBothSection;  // "BildImport"

// Writes every stored key of the current settings (the DirectShow keys too)
// and "ImporteraBåda" between opening and closing the settings cache. False,
// with a log line, when the store refuses a row; the settings in memory stay.
bool SaveCaptureSettings();
