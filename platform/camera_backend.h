// Cameras behind a small interface: the program uses the Qt Multimedia
// backend (QtCameraBackend), tests a fake of their own. One device runs at
// a time; frames and state changes arrive on the GUI thread.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

struct CameraDevice {
  QString id;
  QString description;
};

struct CameraFormat {
  int width = 0;
  int height = 0;
  // Four-character subtype: "YUY2", "I420", "NV12", "UYVY", "MJPG", "RGB",
  // else the backend's own name of the pixel format.
  QString subtype;
};

// An adjustable feature of a device ("Exponering", "Vitbalans", ...) with
// its range and value.
struct CameraFeature {
  QString name;
  int minimum = 0;
  int maximum = 0;
  int value = 0;
};

class CameraBackend {
 public:
  virtual ~CameraBackend() = default;
  virtual QList<CameraDevice> devices() = 0;
  // The device's formats in the backend's order; empty for an unknown id.
  virtual QList<CameraFormat> formats(const QString &id) = 0;
  // Starts the device in the format of that index (-1: the device's own
  // choice); the outcome comes through onStarted.
  virtual void start(const QString &id, int formatIndex) = 0;
  virtual void stop() = 0;
  virtual QList<CameraFeature> features(const QString &id) = 0;
  virtual void setFeature(const QString &id, const QString &name, int value) = 0;

  // Set by the user of the backend: a new frame; the start's outcome
  // (error 0 when active) and later errors of a running device.
  std::function<void(const QImage &frame)> onFrame;
  std::function<void(int error)> onStarted;
  std::function<void(int error)> onError;
};

// The backend on Qt Multimedia.
std::unique_ptr<CameraBackend> MakeQtCameraBackend();
