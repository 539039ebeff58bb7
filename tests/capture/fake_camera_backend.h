// A camera backend for tests: devices with formats, numbered synthetic
// frames on demand, a start it may refuse with an error code, features.
// No camera exists on the test machines; everything behind the interface
// is the real service.
#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QTimer>

#include "platform/camera_backend.h"

class FakeCameraBackend : public CameraBackend {
 public:
  struct Device {
    CameraDevice device;
    QList<CameraFormat> formats;
    QList<CameraFeature> features;
  };
  QList<Device> list;
  int refuseWith = 0;         // error code of the next starts; 0 starts
  bool answerStart = true;    // false: the start never reports back
  int starts = 0;
  QString runningId;
  int runningFormat = -1;
  int frameNumber = 0;
  QColor frameColour;  // invalid: frames of numbered colour bands
  QSize defaultSize{640, 480};

  QList<CameraDevice> devices() override {
    QList<CameraDevice> devices;
    for (const Device &d : list) devices.append(d.device);
    return devices;
  }
  QList<CameraFormat> formats(const QString &id) override {
    for (const Device &d : list)
      if (d.device.id == id) return d.formats;
    return {};
  }
  void start(const QString &id, int formatIndex) override {
    ++starts;
    if (!answerStart) return;
    if (refuseWith != 0) {
      if (onStarted) onStarted(refuseWith);
      return;
    }
    runningId = id;
    runningFormat = formatIndex;
    if (onStarted) onStarted(0);
  }
  void stop() override { runningId.clear(); }
  QList<CameraFeature> features(const QString &id) override {
    for (const Device &d : list)
      if (d.device.id == id) return d.features;
    return {};
  }
  void setFeature(const QString &, const QString &name, int value) override { lastFeature = {name, value}; }
  QPair<QString, int> lastFeature;

  QSize frameSize() const {
    const QList<CameraFormat> f = const_cast<FakeCameraBackend *>(this)->formats(runningId);
    if (runningFormat >= 0 && runningFormat < f.size()) return {f[runningFormat].width, f[runningFormat].height};
    return f.isEmpty() ? defaultSize : QSize(f[0].width, f[0].height);
  }
  // The next frame of the running device: its number in the red channel
  // of the left half.
  QImage makeFrame() {
    ++frameNumber;
    QImage frame(frameSize(), QImage::Format_RGB32);
    if (frameColour.isValid()) {
      frame.fill(frameColour);
    } else {
      frame.fill(QColor(40, 120, 200));
      for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width() / 2; ++x) frame.setPixel(x, y, qRgb(frameNumber % 256, 60, 60));
    }
    return frame;
  }
  // Delivers one frame, as the backend does on the GUI thread.
  QImage sendFrame() {
    const QImage frame = makeFrame();
    if (!runningId.isEmpty() && onFrame) onFrame(frame);
    return frame;
  }
  void fail(int error) {
    runningId.clear();
    if (onError) onError(error);
  }
};

inline CameraFormat Fmt(int w, int h, const char *subtype) { return {w, h, QString::fromLatin1(subtype)}; }
