/*
 * Runs one camera at a time through a replaceable backend and passes its frames to a video target.
 * The state sits in one Service object and the Ds globals. DsInit hooks the backend's callbacks,
 * DsStartDevice selects and starts a device, and DsOpen sets the target and restarts the device in
 * the wanted format. From then on each frame enters at DsNewFrame, which keeps a full-size copy
 * and shows a scaled one. Starting a camera runs a nested event loop, so other events can be
 * handled before these calls return. DsFree undoes DsInit, and a new backend needs DsInit again.
 */
#include "capture/camera_service.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <utility>

#include "common/messages/message_boxes.h"
#include "layout_engine/images/opacity.h"

// The newest frame at full size, neither scaled nor dimmed; null after DsFree.
QImage DsLastFrame;
QString DsDeviceListText;
// Taken from the format list when a device starts, then overwritten by the size of each frame
// shown.
int DsFrameWidth = 0;
int DsFrameHeight = 0;
int DsClearWidth = 0;
int DsClearHeight = 0;

namespace {

// The index of the first entry equal to text ignoring case; -1 when none.
int IndexIgnoringCase(const QStringList &list, const QString &text) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

constexpr int kStartWaitMs = 10000;

struct Service {
  std::unique_ptr<CameraBackend> backend;
  bool initialised = false;
  QList<CameraDevice> devices;
  // Parallel to devices: an index found here is used there, so RefreshDevices replaces both
  // together.
  QStringList names;
  // Unfiltered and in the order of the backend's formats, because an index into it is passed to
  // the backend's start.
  QStringList sizeList;
  QString currentDevice;
  QString currentId;
  // Empty until DsOpen has started a listed format; the device is then started with index -1.
  QString currentFormat;
  // Not owned: it must live until another target replaces it or DsFree clears it.
  DsVideoTarget *target = nullptr;
  bool running = false;
  std::function<void()> stopped;
  DsPropertyWindow propertyWindow;
};

Service &Svc() {
  static Service service;
  return service;
}

// Counts the earlier names that equal the description or extend it with " #", so three devices
// called "Cam" become "Cam", "Cam #2" and "Cam #3".
QStringList NamesOf(const QList<CameraDevice> &devices) {
  QStringList names;
  for (const CameraDevice &d : devices) {
    int same = 1;
    for (const QString &n : names)
      if (n.compare(d.description, Qt::CaseInsensitive) == 0 ||
          n.startsWith(d.description + QLatin1String(" #"), Qt::CaseInsensitive))
        ++same;
    names.append(same > 1 ? QStringLiteral("%1 #%2").arg(d.description).arg(same) : d.description);
  }
  return names;
}

// "640*480  (YUY2)" gives "YUY2"; an entry without a bracketed part gives an empty text.
QString SubtypeOf(const QString &entry) {
  const int open = entry.indexOf(QLatin1Char('('));
  const int close = entry.indexOf(QLatin1Char(')'), open + 1);
  return open >= 0 && close > open ? entry.mid(open + 1, close - open - 1) : QString();
}

void RefreshDevices() {
  Service &s = Svc();
  s.devices = s.backend ? s.backend->devices() : QList<CameraDevice>();
  s.names = NamesOf(s.devices);
}

// Starts the current device in the format of that index and waits for the
// outcome; false (with the box) on an error or when no answer comes.
bool StartAndWait(int formatIndex) {
  Service &s = Svc();
  int outcome = 1;  // 1: no answer yet
  QEventLoop loop;
  // The callback refers to local variables, so it must be cleared before this function returns.
  s.backend->onStarted = [&](int error) {
    outcome = error;
    loop.quit();
  };
  QTimer timeout;
  timeout.setSingleShot(true);
  QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  s.backend->start(s.currentId, formatIndex);
  // The backend may answer inside start. The loop is then skipped, since a quit made before exec
  // would not end it and the wait would last the full timeout.
  if (outcome == 1) {
    timeout.start(kStartWaitMs);
    loop.exec();
  }
  QGuiApplication::restoreOverrideCursor();
  s.backend->onStarted = nullptr;
  if (outcome != 0) {
    s.backend->stop();
    s.running = false;
    // No answer within the time counts as the error -1.
    ShowFormattedMessage(QStringLiteral("ex: %d"), {outcome == 1 ? -1 : outcome});
    return false;
  }
  s.running = true;
  return true;
}

// An index out of range, such as -1, reads the first format. Without formats the old size stays.
void ReadFrameSize(int formatIndex) {
  Service &s = Svc();
  const QList<CameraFormat> formats = s.backend->formats(s.currentId);
  const int i = formatIndex >= 0 && formatIndex < formats.size() ? formatIndex : (formats.isEmpty() ? -1 : 0);
  if (i < 0) return;
  DsFrameWidth = formats[i].width;
  DsFrameHeight = formats[i].height;
}

}  // namespace

std::unique_ptr<CameraBackend> SetCameraBackend(std::unique_ptr<CameraBackend> backend) {
  // Must come before the exchange, because DsFree stops and unhooks the backend that is still
  // installed.
  DsFree();
  Service &s = Svc();
  std::unique_ptr<CameraBackend> old = std::exchange(s.backend, std::move(backend));
  if (old) {
    // DsFree does nothing when the service was not initialised and leaves onStarted alone, so all
    // three are cleared before the old backend is handed back.
    old->onFrame = nullptr;
    old->onError = nullptr;
    old->onStarted = nullptr;
  }
  return old;
}

CameraBackend *CurrentCameraBackend() { return Svc().backend.get(); }

bool DsInit() {
  Service &s = Svc();
  if (s.initialised) return true;
  if (!s.backend) return false;
  s.backend->onFrame = [](const QImage &frame) { DsNewFrame(frame); };
  s.backend->onError = [](int error) {
    Service &svc = Svc();
    // Errors during a first start are left to StartAndWait, which shows its own box. Clearing
    // running before the box also keeps a second error from opening another.
    if (!svc.running) return;
    svc.running = false;
    svc.backend->stop();
    ShowFormattedMessage(QStringLiteral("ex: %d"), {error});
    if (svc.stopped) svc.stopped();
  };
  // Set before listing the devices, because DsDeviceList calls DsInit and would otherwise recurse
  // without end.
  s.initialised = true;
  DsDeviceList();
  return true;
}

// The stopped handler, the property window and the crop frame survive this; the target does not,
// so the next DsOpen has to supply one.
void DsFree() {
  Service &s = Svc();
  if (!s.initialised) return;
  DsStop();
  s.backend->onFrame = nullptr;
  s.backend->onError = nullptr;
  s.initialised = false;
  s.target = nullptr;
  s.sizeList.clear();
  s.currentDevice.clear();
  s.currentId.clear();
  s.currentFormat.clear();
  DsLastFrame = QImage();
}

QString DsDeviceList() {
  if (!DsInit()) return QString();
  RefreshDevices();
  DsDeviceListText = Svc().names.join(QLatin1Char('\t'));
  return DsDeviceListText;
}

// Lists the devices anew on each call, so a camera plugged in or removed since is noticed, and
// s.names is current for the caller afterwards.
QString DsDeviceId(const QString &device) {
  Service &s = Svc();
  if (!s.backend) return QString();
  RefreshDevices();
  const int i = IndexIgnoringCase(s.names, device);
  return i >= 0 ? s.devices[i].id : QString();
}

bool DsStartDevice(const QString &device) {
  if (!DsInit()) return false;
  Service &s = Svc();
  QCoreApplication::processEvents();
  if (s.running) DsStop();
  s.sizeList.clear();
  const QString id = DsDeviceId(device);
  if (id.isEmpty()) return false;
  s.currentId = id;
  // DsDeviceId has just refreshed the names and found this one, so the index is valid. The list's
  // spelling is stored, not the caller's.
  s.currentDevice = s.names[IndexIgnoringCase(s.names, device)];
  s.currentFormat.clear();
  if (!StartAndWait(-1)) {
    s.currentDevice.clear();
    s.currentId.clear();
    return false;
  }
  for (const CameraFormat &f : s.backend->formats(id))
    s.sizeList.append(QStringLiteral("%1*%2  (%3)").arg(f.width).arg(f.height).arg(f.subtype));
  ReadFrameSize(-1);
  return true;
}

// Without all, an entry is dropped only when it equals the one just before it in the full list: A,
// A, B, A gives A, B, A. Empty subtypes let every subtype through.
QString DsFormatList(const QString &subtypes, bool all) {
  const QStringList wanted = subtypes.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QStringList &sizes = Svc().sizeList;
  QStringList list;
  for (int i = 0; i < sizes.size(); ++i) {
    if (!wanted.isEmpty() && !wanted.contains(SubtypeOf(sizes[i]), Qt::CaseInsensitive)) continue;
    if (!all && i > 0 && sizes[i] == sizes[i - 1]) continue;
    list.append(sizes[i]);
  }
  return list.join(QLatin1Char('\t'));
}

// Returns true even when no window is installed or no device is selected.
bool DsShowProperty() {
  Service &s = Svc();
  if (s.propertyWindow && !s.currentId.isEmpty()) s.propertyWindow(s.currentDevice, s.currentId);
  return true;
}

// A given device is first started with index -1 and then started again, in the asked format or, if
// that is empty, once more with -1. Without a device the selected one is used, and a null target
// keeps the earlier one.
bool DsOpen(const QString &format, DsVideoTarget *target, const QString &device, int reserved) {
  Q_UNUSED(reserved);
  Service &s = Svc();
  if (!device.isEmpty() && !DsStartDevice(device)) return false;
  if (s.currentId.isEmpty()) return false;
  if (target) s.target = target;
  if (!format.isEmpty() && format.compare(s.currentFormat, Qt::CaseInsensitive) != 0) {
    const int index = IndexIgnoringCase(s.sizeList, format);
    if (index < 0) return false;
    if (!StartAndWait(index)) return false;
    ReadFrameSize(index);
    // Recorded only after a successful start and in the list's own spelling, which the
    // case-sensitive indexOf below relies on.
    s.currentFormat = s.sizeList[index];
    return true;
  }
  const int index = s.currentFormat.isEmpty() ? -1 : s.sizeList.indexOf(s.currentFormat);
  if (!StartAndWait(index)) return false;
  ReadFrameSize(index);
  return true;
}

void DsStop() {
  Service &s = Svc();
  if (s.backend) s.backend->stop();
  s.running = false;
  // Delivers events that are still queued; with running already false, DsNewFrame drops any late
  // frame. The stopped handler is not called here.
  QCoreApplication::processEvents();
}

bool DsRunning() { return Svc().running; }
QString DsCurrentDevice() { return Svc().currentDevice; }
QString DsCurrentFormat() { return Svc().currentFormat; }
void SetDsStoppedHandler(std::function<void()> handler) { Svc().stopped = std::move(handler); }
void SetDsPropertyWindow(DsPropertyWindow window) { Svc().propertyWindow = std::move(window); }

void DsNewFrame(const QImage &frame) {
  Service &s = Svc();
  if (!s.target || !s.running || frame.isNull()) return;
  DsLastFrame = frame.convertToFormat(QImage::Format_RGB32);
  DsFrameWidth = frame.width();
  DsFrameHeight = frame.height();
  const QSize targetSize = s.target->targetSize();
  const int tw = targetSize.width();
  const double ratio = double(frame.width()) / frame.height();
  // The picture fills the target's width and its height follows the frame's shape: 640 x 480 in a
  // target 400 wide gives 300.
  const int dh = int(std::nearbyint(tw / ratio));
  if (tw <= 0 || dh <= 0) return;
  // Centres the picture vertically: 20 for a height of 300 in a target of 340, and negative when
  // the picture is taller than the target.
  const int offset = (targetSize.height() - dh) / 2;
  QImage display = DsLastFrame.scaled(tw, dh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (DsClearWidth > 0) {
    const QRect clear(int(std::nearbyint((tw - DsClearWidth) / 2.0)), int(std::nearbyint((dh - DsClearHeight) / 2.0)),
                      DsClearWidth, DsClearHeight);
    // The crop area is copied before the blend and painted back after it, so only its surroundings
    // change.
    const QImage saved = display.copy(clear);
    QImage grey(display.size(), display.format());
    grey.fill(QColor(128, 128, 128));
    AlphaBlendBitmap(63, display, grey);
    QPainter painter(&display);
    painter.drawImage(clear.topLeft(), saved);
  }
  s.target->showDisplay(display, offset);
}

QStringList DsDeviceNames() {
  const QString list = DsDeviceList();
  // Splitting an empty text would give a list with one empty name, hence the test.
  return list.isEmpty() ? QStringList() : list.split(QLatin1Char('\t'));
}

QStringList DsDeviceFormats(const QString &device) {
  Service &s = Svc();
  if (!DsInit()) return QStringList();
  // The formats are read without starting the camera.
  const QString id = DsDeviceId(device);
  if (id.isEmpty()) return QStringList();
  // DsFormatList reads s.sizeList, so the list is lent to this device and then restored; otherwise
  // DsOpen would look up formats of the wrong device.
  const QStringList keep = s.sizeList;
  s.sizeList.clear();
  for (const CameraFormat &f : s.backend->formats(id))
    s.sizeList.append(QStringLiteral("%1*%2  (%3)").arg(f.width).arg(f.height).arg(f.subtype));
  const QString list = DsFormatList(QStringLiteral("RGB;YUY2;I420"), false);
  s.sizeList = keep;
  return list.isEmpty() ? QStringList() : list.split(QLatin1Char('\t'));
}

bool DsHasFeatures(const QString &device) {
  Service &s = Svc();
  const QString id = DsDeviceId(device);
  // A non-empty id implies an installed backend, so the test must come before s.backend is used.
  return !id.isEmpty() && !s.backend->features(id).isEmpty();
}

// Returns true once the device has features, even if no settings window is installed to show them.
bool DsDeviceSettings(const QString &device) {
  Service &s = Svc();
  const QString id = DsDeviceId(device);
  if (id.isEmpty() || s.backend->features(id).isEmpty()) return false;
  if (s.propertyWindow) s.propertyWindow(device, id);
  return true;
}
