// The camera backend on Qt Multimedia: QMediaDevices lists the cameras, a
// QCamera in a QMediaCaptureSession runs one of them into a QVideoSink.
// The sink may report frames on another thread; only the newest frame is
// kept and handed to the GUI thread.
#include <QCamera>
#include <QCameraDevice>
#include <QCameraFormat>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QVideoFrame>
#include <QVideoSink>
#include <atomic>

#include "platform/camera_backend.h"

namespace {

// The eight 32-bit colour layouts share one name, since they differ only in byte order and in
// alpha; a format not listed keeps Qt's own name.
QString Subtype(QVideoFrameFormat::PixelFormat format) {
  switch (format) {
    case QVideoFrameFormat::Format_YUYV: return QStringLiteral("YUY2");
    case QVideoFrameFormat::Format_YUV420P: return QStringLiteral("I420");
    case QVideoFrameFormat::Format_NV12: return QStringLiteral("NV12");
    case QVideoFrameFormat::Format_UYVY: return QStringLiteral("UYVY");
    case QVideoFrameFormat::Format_Jpeg: return QStringLiteral("MJPG");
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_XRGB8888:
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888: return QStringLiteral("RGB");
    default: return QVideoFrameFormat::pixelFormatToString(format);
  }
}

QCameraDevice FindDevice(const QString &id) {
  for (const QCameraDevice &d : QMediaDevices::videoInputs())
    if (QString::fromUtf8(d.id()) == id) return d;
  // A null device stands for an unknown id; start tests for it, and formats then gives an empty
  // list.
  return QCameraDevice();
}

// start and stop own the one running camera_, and every connection has it as context, so deleting
// it also ends them. Frames go from the sink through newest_ and pending_ to deliver, which passes
// them on as pictures.
class QtCameraBackend final : public CameraBackend {
 public:
  QtCameraBackend() { session_.setVideoSink(&sink_); }
  ~QtCameraBackend() override { stop(); }

  QList<CameraDevice> devices() override {
    QList<CameraDevice> list;
    for (const QCameraDevice &d : QMediaDevices::videoInputs())
      list.append({QString::fromUtf8(d.id()), d.description()});
    return list;
  }

  QList<CameraFormat> formats(const QString &id) override {
    QList<CameraFormat> list;
    // The order is that of Qt's list, which start indexes with formatIndex; sorting or filtering
    // here would make it choose another format.
    for (const QCameraFormat &f : FindDevice(id).videoFormats())
      list.append({f.resolution().width(), f.resolution().height(), Subtype(f.pixelFormat())});
    return list;
  }

  void start(const QString &id, int formatIndex) override {
    stop();
    const QCameraDevice device = FindDevice(id);
    if (device.isNull()) {
      if (onStarted) onStarted(int(QCamera::CameraError));
      return;
    }
    camera_ = new QCamera(device);
    const QList<QCameraFormat> list = device.videoFormats();
    // An index outside the list, such as -1, leaves the camera its default format.
    if (formatIndex >= 0 && formatIndex < list.size()) camera_->setCameraFormat(list[formatIndex]);
    // Set before the camera starts, and cleared by whichever comes first, activation or an error,
    // so that onStarted is called once for each start. Later errors go to onError instead.
    starting_ = true;
    QObject::connect(camera_, &QCamera::activeChanged, camera_, [this](bool active) {
      if (active && starting_) {
        starting_ = false;
        if (onStarted) onStarted(0);
      }
    });
    QObject::connect(camera_, &QCamera::errorOccurred, camera_, [this](QCamera::Error error, const QString &) {
      if (error == QCamera::NoError) return;
      if (starting_) {
        starting_ = false;
        if (onStarted) onStarted(int(error));
      } else if (onError) {
        onError(int(error));
      }
    });
    session_.setCamera(camera_);
    // The direct connection runs this on the thread that reports the frame, so it only stores the
    // frame and queues a call to the camera's thread.
    QObject::connect(&sink_, &QVideoSink::videoFrameChanged, camera_, [this](const QVideoFrame &frame) {
      {
        QMutexLocker lock(&mutex_);
        newest_ = frame;
      }
      // Only the frame that finds pending_ false queues a call. If three frames arrive before
      // deliver runs, one call is waiting and it shows the third.
      if (!pending_.exchange(true))
        QMetaObject::invokeMethod(camera_, [this] { deliver(); }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    camera_->start();
  }

  void stop() override {
    if (!camera_) return;
    // The sink outlives the camera, so its connection is cut first and no further frame is queued
    // for a camera about to go.
    QObject::disconnect(&sink_, nullptr, camera_, nullptr);
    camera_->stop();
    session_.setCamera(nullptr);
    delete camera_;
    camera_ = nullptr;
    starting_ = false;
    // Deleting the camera drops a deliver still queued for it. Left true, this flag would keep the
    // next start from ever queuing one.
    pending_ = false;
  }

  QList<CameraFeature> features(const QString &id) override {
    QList<CameraFeature> list;
    // A camera of its own, never started, is asked what it supports, so the running one is left
    // alone.
    QCamera probe(FindDevice(id));
    if (probe.supportedFeatures().testFlag(QCamera::Feature::ExposureCompensation))
      list.append({QStringLiteral("Exponering"), -20, 20, qRound(probe.exposureCompensation() * 10)});
    // Values are whole numbers in steps of a tenth: a zoom from 1.0 to 4.0 is given as 10 to 40. A
    // camera whose two limits are equal has no zoom to offer.
    if (probe.maximumZoomFactor() > probe.minimumZoomFactor())
      list.append({QStringLiteral("Zoom"), qRound(probe.minimumZoomFactor() * 10),
                   qRound(probe.maximumZoomFactor() * 10), qRound(probe.zoomFactor() * 10)});
    if (probe.supportedFeatures().testFlag(QCamera::Feature::ColorTemperature))
      list.append({QStringLiteral("Vitbalans"), 2000, 10000, int(probe.colorTemperature())});
    if (probe.supportedFeatures().testFlag(QCamera::Feature::FocusDistance))
      list.append({QStringLiteral("Fokus"), 0, 100, qRound(probe.focusDistance() * 100)});
    return list;
  }

  void setFeature(const QString &id, const QString &name, int value) override {
    QCamera *camera = camera_;
    QCamera probe(FindDevice(id));
    if (!camera) camera = &probe;
    // Undoes the scale used in features: 15 becomes 1.5 here and for the zoom, while the focus
    // distance is in hundredths.
    if (name == QLatin1String("Exponering")) camera->setExposureCompensation(value / 10.0f);
    if (name == QLatin1String("Zoom")) camera->setZoomFactor(value / 10.0f);
    if (name == QLatin1String("Vitbalans")) {
      camera->setWhiteBalanceMode(QCamera::WhiteBalanceManual);
      camera->setColorTemperature(value);
    }
    if (name == QLatin1String("Fokus")) {
      // Qt ignores a focus distance unless the mode is manual, so the mode comes first.
      camera->setFocusMode(QCamera::FocusModeManual);
      camera->setFocusDistance(value / 100.0f);
    }
  }

 private:
  void deliver() {
    // Cleared before the frame is fetched: a frame arriving in between then queues another call.
    // Cleared afterwards, that frame could stay unshown until the next one.
    pending_ = false;
    QVideoFrame frame;
    {
      QMutexLocker lock(&mutex_);
      frame = newest_;
    }
    // Converted outside the lock, so the sink's thread doesn't wait for it.
    const QImage image = frame.toImage();
    if (!image.isNull() && onFrame) onFrame(image);
  }

  QMediaCaptureSession session_;
  QVideoSink sink_;
  QCamera *camera_ = nullptr;
  bool starting_ = false;
  // Guards newest_, which the sink's thread writes and deliver reads.
  QMutex mutex_;
  QVideoFrame newest_;
  std::atomic<bool> pending_{false};
};

}  // namespace

std::unique_ptr<CameraBackend> MakeQtCameraBackend() { return std::make_unique<QtCameraBackend>(); }
