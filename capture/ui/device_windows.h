// The windows of the scanner and camera services: the scanner's options
// window shown before a scan when the workstation wants the scanner's
// interface, the wait window with its cancel button while a scan runs, and
// a camera's settings window.
#pragma once

#include <QDialog>

#include "capture/twain_service.h"

class QComboBox;
class QSlider;
class QDoubleSpinBox;
class QPushButton;

class TdlgTwainOptions : public QDialog {
 public:
  explicit TdlgTwainOptions(const TwainScanOptions &options, QWidget *parent = nullptr);
  // The options as the user left them.
  TwainScanOptions chosenOptions() const;

  // A spin box for a range of resolutions, a list otherwise (one is null).
  QDoubleSpinBox *edResolution = nullptr;
  QComboBox *cbResolution = nullptr;
  QComboBox *cbMode;
  QComboBox *cbSource = nullptr;  // only when the scanner has sources
  QDoubleSpinBox *edLeft;
  QDoubleSpinBox *edTop;
  QDoubleSpinBox *edRight;
  QDoubleSpinBox *edBottom;
  QPushButton *btScan;
  QPushButton *btCancel;

 private:
  TwainScanOptions options_;
};

// A camera's settings: one slider per feature the camera has; a change is
// applied at once.
class TdlgCameraSettings : public QDialog {
 public:
  TdlgCameraSettings(const QString &name, const QString &id, QWidget *parent = nullptr);
  QList<QSlider *> sliders;  // in the order of the camera's features
  QPushButton *btClose;
};

// Installs the options window and the status window with its cancel button
// as the scanner service's windows, and the camera settings window.
void InstallDeviceWindows();
