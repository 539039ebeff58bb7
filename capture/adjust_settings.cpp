/*
 * Keeps one process-wide settings object and reduces stored control values to 0 or 2.
 */
#include "capture/adjust_settings.h"

CaptureAdjustSettings &CurrentCaptureAdjustSettings() {
  static CaptureAdjustSettings settings;
  return settings;
}

int CaptureAdjustControlsFromStored(int stored) { return stored == 2 ? 2 : 0; }
