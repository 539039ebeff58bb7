// The workstation's choices for the capture dialog's adjustment tools, one
// per process: the preview region's placement record and the control set
// (0 standard, 2 classic). The start-up fills them; the main window stores
// each one when the dialog has marked it changed.
#pragma once

#include <QString>

struct CaptureAdjustSettings {
  QString preview;  // "Capture preview", a tagged record
  int controls = 0;  // "Capture adjust controls"
  bool previewChanged = false;
  bool controlsChanged = false;
};

CaptureAdjustSettings &CurrentCaptureAdjustSettings();

// 2 for the classic set; any other stored value counts as 0 (standard).
int CaptureAdjustControlsFromStored(int stored);
