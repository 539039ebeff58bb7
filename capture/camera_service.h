// Cameras for the capture settings and the capture dialog: list the
// devices, start one, list its picture formats, show the live picture with
// the area outside the crop frame dimmed, keep the newest frame for the
// capture, and stop. One device runs at a time; all on the main thread.
//
// Device names are the backend's descriptions (a second device with the
// same description gets " #2", a third " #3"); format entries read
// "W*H  (SUBT)". Names and formats compare ignoring case.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>

#include "platform/camera_backend.h"

// Where the live picture goes: the display picture and its vertical offset
// in the target.
class DsVideoTarget {
 public:
  virtual ~DsVideoTarget() = default;
  virtual QSize targetSize() const = 0;
  virtual void showDisplay(const QImage &display, int offset) = 0;
};

extern QImage DsLastFrame;
extern QString DsDeviceListText;
extern int DsFrameWidth;
extern int DsFrameHeight;
// The undimmed crop frame in display pixels; 0 dims nothing.
extern int DsClearWidth;
extern int DsClearHeight;

// Installs the backend (the program: Qt Multimedia's; tests: a fake) and
// returns the one it replaces; the service is stopped and freed first.
std::unique_ptr<CameraBackend> SetCameraBackend(std::unique_ptr<CameraBackend> backend);
CameraBackend *CurrentCameraBackend();

bool DsInit();
void DsFree();
QString DsDeviceList();
// Waits until the camera runs or reports an error (at most 10 s); false
// with the box "ex: <code>" (caption "String") when it does not start.
bool DsStartDevice(const QString &device);
QString DsFormatList(const QString &subtypes, bool all);
bool DsShowProperty();
bool DsOpen(const QString &format, DsVideoTarget *target, const QString &device, int reserved);
void DsStop();
void DsNewFrame(const QImage &frame);
bool DsRunning();
QString DsCurrentDevice();
QString DsCurrentFormat();
// Called when a running camera stops by itself (after the error box).
void SetDsStoppedHandler(std::function<void()> handler);

// The device's settings window; installed by the forms' library. It gets
// the device's name and the backend's id.
using DsPropertyWindow = std::function<void(const QString &name, const QString &id)>;
void SetDsPropertyWindow(DsPropertyWindow window);
// The backend id of a device name; empty when there is no such device.
QString DsDeviceId(const QString &device);

// The capture settings' providers: names, "RGB;YUY2;I420" formats, and the
// settings window (false when the device does not exist or has nothing to
// set).
QStringList DsDeviceNames();
QStringList DsDeviceFormats(const QString &device);
bool DsDeviceSettings(const QString &device);
bool DsHasFeatures(const QString &device);
