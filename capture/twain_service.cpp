/*
 * Drives a scanner through SANE behind a TWAIN-like interface. TwainState tracks the progress: 0
 * nothing loaded, 1 library started, 2 device list fetched, 3 device selected and opened. To scan,
 * the program closes its own device handle, a worker thread runs a helper process that reads the
 * device, and ScanFrameJoiner builds the picture from the rows while the calling thread polls for
 * the end and for a cancel. Afterwards the device is opened again with the same settings. The
 * connection data is shared without a lock and the worker does not touch it.
 */
#include "capture/twain_service.h"

#include <algorithm>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "common/messages/progress_reporter.h"
#include "common/text/general_float.h"
#include "common/text/log_file.h"
#include "common/text/tagged_records.h"
#include "platform/sane_scanner.h"
#include "platform/scan_process.h"

int TwainState = 0;
QString TwainSourceInfoText;

namespace {

// The index of the first entry equal to text ignoring case; -1 when none.
int IndexIgnoringCase(const QStringList &list, const QString &text) {
  for (int i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

using sane_scanner::Status;

// How long a cancelled scan may take to end before its helper is killed,
// and before the scan is left behind.
constexpr int kCancelKillMs = 2000;
// Counted from the cancel like the kill limit, so a killed helper has three more seconds to be
// noticed as ended.
constexpr int kCancelGraceMs = 5000;

// The selected number is an index into both devices and names, which are filled together and share
// one order.
struct Connection {
  bool component = false;  // created by the first InitTwain
  QList<sane_scanner::DeviceInfo> devices;
  QStringList names;
  int selected = -1;
  QString selectedName;
  bool showUI = false;
  // Closed while the scan helper has the device.
  std::shared_ptr<sane_scanner::Device> device = std::make_shared<sane_scanner::Device>();
  int scans = 0;
  TwainWindows windows;
  QString refusal;  // why the last acquisition was stopped
};

Connection &Conn() {
  static Connection connection;
  return connection;
}

// Vendor + model, with the device name added where two devices share it.
QStringList SourceNames(const QList<sane_scanner::DeviceInfo> &devices) {
  // Two devices "Vendor Model" named usb:1 and usb:2 become "Vendor Model (usb:1)" and "Vendor
  // Model (usb:2)". SelectTwainSourceByName relies on this form when it cuts a stored name at "
  // (".
  QStringList plain;
  for (const auto &d : devices) plain.append(QStringLiteral("%1 %2").arg(d.vendor, d.model).trimmed());
  QStringList names;
  for (int i = 0; i < devices.size(); ++i) {
    const bool shared = plain.count(plain[i]) > 1;
    names.append(shared ? QStringLiteral("%1 (%2)").arg(plain[i], devices[i].name) : plain[i]);
  }
  return names;
}

void FetchDevices() {
  Connection &c = Conn();
  c.devices = sane_scanner::Devices();
  c.names = SourceNames(c.devices);
}

void Log(const QString &line) {
  try {
    AppendLog(line, true);
  } catch (...) {
    // The log is a diagnostic aid; a log that cannot be saved loses the line.
  }
}

// Logs the event and gives the acquisition result for a cancel, -2; ErrorResult does the same for
// a failure with -1.
int CancelledResult() {
  Log(QStringLiteral("VogOnAcquireCancel"));
  return -2;
}

int ErrorResult() {
  Log(QStringLiteral("VogOnTwainError"));
  return -1;
}

QString UnitText(sane_scanner::OptionUnit unit) {
  return unit == sane_scanner::OptionUnit::Pixel ? QStringLiteral("Pixels") : QStringLiteral("Centimeters");
}

QString NumberList(const QList<double> &numbers) {
  QStringList parts;
  for (double n : numbers) parts.append(GeneralFloatText(n));
  return parts.join(QLatin1Char(','));
}

QString PixelTypeOf(const QString &mode) {
  if (mode.compare(QLatin1String("Color"), Qt::CaseInsensitive) == 0) return QStringLiteral("Rgb");
  if (mode.compare(QLatin1String("Gray"), Qt::CaseInsensitive) == 0) return QStringLiteral("Gray");
  if (mode.compare(QLatin1String("Lineart"), Qt::CaseInsensitive) == 0 ||
      mode.compare(QLatin1String("Halftone"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("Bw");
  return QStringLiteral("Unknown");
}

bool IsFeeder(const QString &source) {
  return source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
         source.contains(QLatin1String("adf"), Qt::CaseInsensitive);
}

// The values offered by a number option: its list, or a range's ends.
QList<double> Offered(const sane_scanner::OptionInfo &o) {
  if (o.hasRange) return {o.min, o.max};
  return o.numbers;
}

// Reads the current values and the offered choices from the open device, as the starting point for
// the options window.
TwainScanOptions OptionsOf(const sane_scanner::Device &device, const QString &sourceName) {
  TwainScanOptions options;
  options.sourceName = sourceName;
  const auto resolution = device.option(QStringLiteral("resolution"));
  options.resolutions = Offered(resolution);
  options.resolutionIsRange = resolution.hasRange;
  device.numberValue(QStringLiteral("resolution"), &options.resolution);
  options.modes = device.option(QStringLiteral("mode")).texts;
  device.textValue(QStringLiteral("mode"), &options.mode);
  const auto source = device.option(QStringLiteral("source"));
  // A source option that is missing or inactive leaves the source list unfilled.
  if (source.index >= 0 && source.active) {
    options.sources = source.texts;
    device.textValue(QStringLiteral("source"), &options.source);
  }
  device.numberValue(QStringLiteral("tl-x"), &options.left);
  device.numberValue(QStringLiteral("tl-y"), &options.top);
  device.numberValue(QStringLiteral("br-x"), &options.right);
  device.numberValue(QStringLiteral("br-y"), &options.bottom);
  options.maxWidth = device.option(QStringLiteral("br-x")).max;
  options.maxHeight = device.option(QStringLiteral("br-y")).max;
  return options;
}

// Mode and source are set first because in SANE a change of one option may alter others, such as
// the allowed resolutions or area. An empty text or a resolution of 0 leaves that option alone.
void ApplyOptions(sane_scanner::Device &device, const TwainScanOptions &o) {
  if (!o.mode.isEmpty()) device.setText(QStringLiteral("mode"), o.mode);
  if (!o.source.isEmpty()) device.setText(QStringLiteral("source"), o.source);
  if (o.resolution > 0) device.setNumber(QStringLiteral("resolution"), o.resolution);
  device.setNumber(QStringLiteral("tl-x"), o.left);
  device.setNumber(QStringLiteral("tl-y"), o.top);
  device.setNumber(QStringLiteral("br-x"), o.right);
  device.setNumber(QStringLiteral("br-y"), o.bottom);
}

// One scan on a worker thread, run by the scan helper in a process of its
// own (see platform/scan_process.h); the main thread polls done.
struct ScanJob {
  QString deviceName;
  QList<sane_scanner::OptionSetting> settings;
  sane_scanner::ScanProcess process;
  // Set last in run(), after the result fields are written. The atomic makes those fields visible
  // to the thread that sees true, which must not read them earlier.
  std::atomic<bool> done{false};
  Status status = Status::Good;
  bool badFrame = false;
  // Why the helper stopped the scan, when a check or a limit did.
  QString refusal;
  QImage picture;

  void run() {
    ScanFrameJoiner joiner;
    if (!process.start(deviceName, settings)) {
      status = Status::IoError;
      done = true;
      return;
    }
    sane_scanner::FrameParameters p;
    QByteArray chunk;
    bool lastFrame = false;
    // A flag ends the loop because break inside the switch leaves only the switch.
    for (bool reading = true; reading;) {
      switch (process.next(&p, &chunk, &status)) {
        case sane_scanner::ScanProcess::Event::Frame: {
          // Relies on both enumerations numbering their formats alike. Other has no counterpart
          // and is refused in the test below.
          const auto format = static_cast<ScanFrameJoiner::Format>(int(p.format));
          lastFrame = p.lastFrame;
          if (p.format == sane_scanner::FrameFormat::Other ||
              !joiner.beginFrame(format, p.pixelsPerLine, p.bytesPerLine, p.lines, p.depth)) {
            badFrame = true;
            reading = false;
          }
          break;
        }
        case sane_scanner::ScanProcess::Event::Data: joiner.addBytes(chunk); break;
        case sane_scanner::ScanProcess::Event::Refused:
          refusal = QString::fromUtf8(chunk);
          reading = false;
          break;
        case sane_scanner::ScanProcess::Event::FrameEnd:
          joiner.endFrame();
          // A scanner that sends red, green and blue separately delivers three frames, and only
          // the end of the last one finishes the scan.
          if (lastFrame) {
            status = Status::Good;
            reading = false;
          }
          break;
        case sane_scanner::ScanProcess::Event::End: reading = false; break;
      }
    }
    // Ends the helper (and with it the scan on the device) before the device
    // is opened again by the program. One that has reported the scan's end
    // gets a few seconds, and is ended after them without changing the
    // result it reported.
    process.finish();
    // An abnormal end becomes the reason only if nothing better is known. Killed is left out
    // because the waiting thread kills the helper itself after a cancel.
    const platform::HelperEnd end = process.end();
    if (refusal.isEmpty() && !process.reportedEnd() && end != platform::HelperEnd::Exited &&
        end != platform::HelperEnd::Killed)
      refusal = QStringLiteral("Skanningen ") + platform::HelperEndText(end) + QLatin1Char('.');
    picture = joiner.picture();
    done = true;
  }
};

// Each hook falls back to the progress reporter on its own when it is not set.
void ShowWait(const QString &text) {
  const TwainWindows &w = Conn().windows;
  if (w.showWait)
    w.showWait(text);
  else
    Progress().Status(text);
}

bool WaitCancelled() {
  const TwainWindows &w = Conn().windows;
  return w.waitCancelled ? w.waitCancelled() : Progress().CancelRequested();
}

// Waits, processing events, until the job ends; a cancel from the wait
// window asks the helper to cancel the scan, and kills it when it does not
// end soon. False when the job did not end within the grace time after a
// cancel (it is then left to end by itself).
bool WaitForScan(const std::shared_ptr<ScanJob> &job, bool *cancelled) {
  ShowWait(QStringLiteral("Skannar..."));
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer sinceCancel;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    // Checked before the cancel, so a scan that has already ended is not turned into a cancelled
    // one.
    if (job->done) {
      loop.quit();
      return;
    }
    if (!*cancelled && WaitCancelled()) {
      *cancelled = true;
      sinceCancel.start();
      job->process.cancel();
    }
    // Runs again on each tick until the job reports done or the grace time is over.
    if (*cancelled && sinceCancel.elapsed() > kCancelKillMs) job->process.kill();
    if (*cancelled && sinceCancel.elapsed() > kCancelGraceMs) loop.quit();
  });
  poll.start();
  loop.exec();
  ShowWait(QString());
  // Can be true after a cancel as well, so the caller has to look at the cancelled flag too.
  return job->done;
}

}  // namespace

// Does nothing when the library is already started, so callers can use it freely before any step.
bool InitTwain() {
  Connection &c = Conn();
  if (TwainState >= 1) return true;
  c.component = true;
  if (!sane_scanner::Init()) return false;
  TwainState = 1;
  return true;
}

bool UnloadTwain() {
  Connection &c = Conn();
  if (!c.component) return false;
  // The device is closed while the library is still running; if that fails, nothing is unloaded.
  if (TwainState > 1 && CloseTwainSource() != 0) return false;
  sane_scanner::Exit();
  c.selectedName.clear();
  c.selected = -1;
  c.devices.clear();
  c.names.clear();
  TwainState = 0;
  c.component = false;
  return true;
}

int OpenTwainSourceManager() {
  if (TwainState < 1 && !InitTwain()) return -1;
  FetchDevices();
  // An index into the old list may mean another device in the new one, so the selection is dropped
  // and a source has to be selected again.
  Conn().selected = -1;
  TwainState = 2;
  return 0;
}

// Selects the named source if it is not the remembered one, then opens whatever is selected. An
// empty name means the current selection; with none selected the result is -1.
int OpenTwainSource(const QString &name) {
  Connection &c = Conn();
  if (!name.isEmpty() && name.compare(c.selectedName, Qt::CaseInsensitive) != 0 && !SelectTwainSourceByName(name))
    return -1;
  if (TwainState < 2 && OpenTwainSourceManager() != 0) return -1;
  if (TwainState != 3 && c.selected >= 0) {
    if (c.device->open(c.devices[c.selected].name) != Status::Good) return -1;
    TwainState = 3;
  }
  return TwainState == 3 ? 0 : -1;
}

int CloseTwainSource() {
  Connection &c = Conn();
  if (!c.component || TwainState < 2) return -1;
  c.device->close();
  // Falls back to 1 and not 2, so the next use fetches the device list again.
  TwainState = 1;
  return 0;
}

// Moves up to 2 or down to 1 or 0. State 3 cannot be asked for, since it needs a selected source,
// and there is no step from 3 to 2.
bool SetTwainState(int target) {
  if (target == TwainState) return true;
  switch (target) {
    case 0: return UnloadTwain();
    case 1:
      if (TwainState >= 2) return CloseTwainSource() == 0;
      if (TwainState == 0) return InitTwain();
      return false;
    case 2:
      if (TwainState < 2) {
        // The source manager drops the selection, so no device opens and the call answers -1 even
        // when state 2 is reached. That is why the state and not the result is tested.
        OpenTwainSource(QString());
        return TwainState >= 2;
      }
      return false;
    default: return false;
  }
}

// Gives the names joined by tabs, from a list fetched anew on each call, or an empty text when the
// library cannot be started.
QString TwainSourceNames() {
  if (TwainState < 2 && OpenTwainSourceManager() != 0) return QString();
  FetchDevices();
  return Conn().names.join(QLatin1Char('\t'));
}

// Selects without opening: an open device is closed first, and after success the state is 2. An
// empty name takes the first device.
bool SelectTwainSourceByName(const QString &name) {
  Connection &c = Conn();
  if (TwainState < 2 && OpenTwainSourceManager() != 0) return false;
  if (TwainState == 3 && CloseTwainSource() != 0) return false;
  // Closing leaves the library loaded only; the list is fetched again.
  if (TwainState < 2 && OpenTwainSourceManager() != 0) return false;
  FetchDevices();
  int found = -1;
  if (name.isEmpty()) {
    found = c.names.isEmpty() ? -1 : 0;
  } else {
    found = IndexIgnoringCase(c.names, name);
    if (found < 0) {
      // A scanner on another port keeps its stored name's vendor and model.
      const int cut = name.indexOf(QLatin1String(" ("));
      const QString plain = cut >= 0 ? name.left(cut) : name;
      // "Vendor Model (usb:1)" is cut to "Vendor Model" and compared with vendor and model alone,
      // not with the listed names, which may carry a device name themselves. The first match wins.
      for (int i = 0; i < c.devices.size() && found < 0; ++i)
        if (QStringLiteral("%1 %2").arg(c.devices[i].vendor, c.devices[i].model).trimmed().compare(
                plain, Qt::CaseInsensitive) == 0)
          found = i;
    }
  }
  if (found < 0) return false;
  c.selected = found;
  c.selectedName = c.names[found];
  return true;
}

void SetTwainShowUI(bool show) { Conn().showUI = show; }

QString TwainAcquireFailureText(int code) {
  // The stored reason belongs to the last acquisition and is used for code -1 only; a cancel gives
  // the numbered text.
  const QString &refusal = Conn().refusal;
  if (code == -1 && !refusal.isEmpty()) return QStringLiteral("Misslyckades att hämta bild. ") + refusal;
  return QStringLiteral("Misslyckades att hämta bild. (fel %1)").arg(code);
}

QString SelectedTwainSourceName() { return Conn().selected >= 0 ? Conn().selectedName : QString(); }

int TwainScanCount() { return Conn().scans; }

// Hands back the previous hooks, so a caller can restore them later.
TwainWindows SetTwainWindows(TwainWindows windows) { return std::exchange(Conn().windows, std::move(windows)); }

// Describes the open device as a tagged record, opening the selected source if needed. Values the
// device does not report are left out.
QString GetTwainSourceInfo() {
  Connection &c = Conn();
  if (TwainState < 3 && OpenTwainSource(QString()) != 0) return QString();
  const sane_scanner::Device &d = *c.device;
  QString info;
  info = SetTagValue(QStringLiteral("Source"), c.selectedName, info);
  info = SetTagInt(QStringLiteral("SourceIndex"), info, c.selected);
  const auto tlx = d.option(QStringLiteral("tl-x"));
  const bool mm = tlx.unit == sane_scanner::OptionUnit::Mm;
  // Millimetres are reported as centimetres, so 215.9 becomes 21.59. The unit of tl-x decides for
  // the whole area.
  const double scale = mm ? 0.1 : 1.0;
  double value = 0;
  const std::pair<const char *, const char *> area[] = {
      {"Left", "tl-x"}, {"Top", "tl-y"}, {"Right", "br-x"}, {"Bottom", "br-y"}};
  bool hasArea = false;
  for (const auto &[key, option] : area)
    if (d.numberValue(QLatin1String(option), &value)) {
      info = SetTagFloat(QLatin1String(key), info, value * scale);
      hasArea = true;
    }
  if (hasArea) info = SetTagValue(QStringLiteral("Unit"), UnitText(tlx.unit), info);
  if (d.numberValue(QStringLiteral("depth"), &value)) {
    info = SetTagInt(QStringLiteral("BitDept"), info, qRound(value));
    info = SetTagValue(QStringLiteral("SupportedBitDepts"), NumberList(Offered(d.option(QStringLiteral("depth")))),
                       info);
  }
  QString mode;
  if (d.textValue(QStringLiteral("mode"), &mode)) {
    info = SetTagValue(QStringLiteral("PixelType"), PixelTypeOf(mode), info);
    QStringList types;
    const QStringList offered = d.option(QStringLiteral("mode")).texts;
    // Looping over the types first fixes the order and removes duplicates: Color, Gray, Lineart
    // and Halftone give "Bw,Gray,Rgb". Modes of unknown type are not listed.
    for (const char *type : {"Bw", "Gray", "Rgb"})
      for (const QString &m : offered)
        if (PixelTypeOf(m) == QLatin1String(type) && !types.contains(QLatin1String(type)))
          types.append(QLatin1String(type));
    info = SetTagValue(QStringLiteral("SupportedPixelTypes"), types.join(QLatin1Char(',')), info);
  }
  const auto resolution = d.option(QStringLiteral("resolution"));
  if (d.numberValue(QStringLiteral("resolution"), &value)) {
    // A device without a separate y-resolution reports the x value and its choices for both
    // directions.
    double y = value;
    QString yList = NumberList(Offered(resolution));
    if (d.numberValue(QStringLiteral("y-resolution"), &y))
      yList = NumberList(Offered(d.option(QStringLiteral("y-resolution"))));
    info = SetTagFloat(QStringLiteral("XResolution"), info, value);
    info = SetTagValue(QStringLiteral("SupportedXResolutions"), NumberList(Offered(resolution)), info);
    info = SetTagFloat(QStringLiteral("YResolution"), info, y);
    info = SetTagValue(QStringLiteral("SupportedYResolutions"), yList, info);
  }
  const auto brx = d.option(QStringLiteral("br-x"));
  const auto bry = d.option(QStringLiteral("br-y"));
  if (brx.hasRange && bry.hasRange) {
    info = SetTagFloat(QStringLiteral("PhysicalWidth"), info, brx.max * scale);
    info = SetTagFloat(QStringLiteral("PhysicalHeight"), info, bry.max * scale);
  }
  info = SetTagValue(QStringLiteral("UIControllable"), QStringLiteral("1"), info);
  QString source;
  // Both feeder entries follow from the name of the chosen source; the device is not asked whether
  // paper is loaded.
  const bool feeder = d.textValue(QStringLiteral("source"), &source) && IsFeeder(source);
  info = SetTagValue(QStringLiteral("FeederLoaded"), feeder ? QStringLiteral("1") : QStringLiteral("0"), info);
  info = SetTagValue(QStringLiteral("Autofeed"), feeder ? QStringLiteral("1") : QStringLiteral("0"), info);
  return info;
}

// Runs one scan and waits for it while events are processed. Gives 0 with the picture, -2 for a
// cancel and -1 for a failure; bitmap changes only with 0.
int AcquireTwainWithSettings(QImage &bitmap) {
  Connection &c = Conn();
  // Cleared first so that a reason from an earlier scan is not shown for this one.
  c.refusal.clear();
  if (TwainState < 3 && OpenTwainSource(QString()) != 0) return -1;
  if (c.showUI && c.windows.options) {
    TwainScanOptions options = OptionsOf(*c.device, c.selectedName);
    // Nothing has been started yet, so the device stays open and unchanged.
    if (!c.windows.options(options)) return CancelledResult();
    ApplyOptions(*c.device, options);
  }
  // Taken before the device is closed below, because the values are read from the open device.
  TwainSourceInfoText = GetTwainSourceInfo();
  auto job = std::make_shared<ScanJob>();
  job->deviceName = c.devices[c.selected].name;
  // Read after ApplyOptions so that the helper scans with the user's choices, and reused when the
  // device is opened again.
  job->settings = c.device->settings();
  // The helper opens the device itself; a scanner may serve one handle only.
  c.device->close();
  // Counts scans started, including those that are cancelled or fail.
  ++c.scans;
  // The thread holds its own reference to the job, so the job stays alive even if this function
  // gives up waiting.
  std::thread([job] { job->run(); }).detach();
  bool cancelled = false;
  if (!WaitForScan(job, &cancelled)) {
    // The helper does not end; the device is left closed.
    TwainState = 2;
    return CancelledResult();
  }
  // Opened again with the options of the scan (a back-end may reset them).
  if (c.device->open(job->deviceName) == Status::Good)
    c.device->applySettings(job->settings);
  else
    TwainState = 2;
  // The cancel is tested first because a killed helper can also leave a bad status. A reopening
  // that failed does not spoil the scan; it only lowers the state.
  if (cancelled) return CancelledResult();
  if (!job->refusal.isEmpty()) {
    c.refusal = job->refusal;
    Log(QStringLiteral("VogOnTwainError: ") + job->refusal);
    return -1;
  }
  // Here the cancel was reported through the scan itself, not from the wait window.
  if (job->status == Status::Cancelled) return CancelledResult();
  if (job->badFrame || job->status != Status::Good || job->picture.isNull()) return ErrorResult();
  bitmap = job->picture;
  return 0;
}

// ---- ScanFrameJoiner ----

bool ScanFrameJoiner::beginFrame(Format format, int pixelsPerLine, int bytesPerLine, int lines, int depth) {
  const int samples = format == Rgb ? 3 : 1;
  // One bit per sample is accepted for grey only, where it means black and white.
  const bool depthOk = depth == 8 || depth == 16 || (depth == 1 && format == Gray);
  if (!depthOk || pixelsPerLine <= 0 || lines < -1 || lines == 0) return false;
  // Bits rounded up to whole bytes: 1001 pixels of 1 bit need 126 bytes, 100 RGB pixels of 8 bits
  // need 300. The 64-bit product cannot overflow, and a longer line is accepted as padded.
  const qint64 needed = (qint64(pixelsPerLine) * samples * depth + 7) / 8;
  if (bytesPerLine < needed) return false;
  // Separate colour frames are drawn into the same picture, so their widths must agree.
  if (!image_.isNull() && image_.width() != pixelsPerLine) return false;
  format_ = format;
  width_ = pixelsPerLine;
  bytesPerLine_ = bytesPerLine;
  lines_ = lines;
  depth_ = depth;
  row_ = 0;
  pending_.clear();
  if (image_.isNull()) {
    // An unknown height, -1, starts with no rows and leaves the image null; putLine then creates
    // it with the first row.
    image_ = QImage(width_, lines > 0 ? lines : 0, QImage::Format_RGB32);
    // A picture that cannot be held is no frame to read into.
    if (image_.isNull() && lines > 0) return false;
    image_.fill(Qt::white);
  }
  return true;
}

// Chunks need not end at a row. With 300 bytes per line, a chunk of 700 yields two rows and 100
// bytes wait for the next one.
void ScanFrameJoiner::addBytes(const QByteArray &bytes) {
  pending_.append(bytes);
  int used = 0;
  while (pending_.size() - used >= bytesPerLine_) {
    putLine(reinterpret_cast<const uchar *>(pending_.constData()) + used);
    used += bytesPerLine_;
  }
  pending_.remove(0, used);
}

// An incomplete last row is dropped, so it cannot run into the next frame.
void ScanFrameJoiner::endFrame() { pending_.clear(); }

QImage ScanFrameJoiner::picture() const {
  // No row was ever written, which the acquisition treats as an error.
  if (fresh_) return QImage();
  // A picture of unknown height is cut to the rows received: after 300 rows it has grown to 512
  // and is cut back to 300. With a known height, rows that never came stay white.
  return lines_ < 0 && rows_ < image_.height() ? image_.copy(0, 0, width_, rows_) : image_;
}

// Writes one row at row_ and moves on. Padding after the last pixel is never read.
void ScanFrameJoiner::putLine(const uchar *line) {
  if (lines_ > 0 && row_ >= lines_) return;  // more lines than announced
  if (row_ >= image_.height()) {
    // Unknown height: the picture grows by a block of white rows.
    QImage grown(width_, image_.height() + 256, QImage::Format_RGB32);
    if (grown.isNull()) return;  // the picture keeps the rows it could hold
    grown.fill(Qt::white);
    for (int y = 0; y < image_.height(); ++y)
      std::memcpy(grown.scanLine(y), image_.constScanLine(y), size_t(width_) * 4);
    image_ = grown;
  }
  auto sample = [this, line](int index) -> int {
    // SANE delivers 16-bit samples in the machine's byte order; the upper byte is kept, so 0xABCD
    // becomes 0xAB. The copy avoids an unaligned read.
    if (depth_ == 16) {
      quint16 v;
      std::memcpy(&v, line + index * 2, 2);
      return v >> 8;
    }
    return line[index];
  };
  // Fetched after the growth above, which replaces the image and its memory.
  QRgb *out = reinterpret_cast<QRgb *>(image_.scanLine(row_));
  for (int x = 0; x < width_; ++x) {
    QRgb &p = out[x];
    switch (format_) {
      case Gray: {
        int v;
        // The leftmost pixel is the highest bit: pixel 10 is bit 5 of byte 1.
        if (depth_ == 1)
          v = (line[x / 8] >> (7 - x % 8)) & 1 ? 0 : 255;  // a set bit is black
        else
          v = sample(x);
        p = qRgb(v, v, v);
        break;
      }
      case Rgb: p = qRgb(sample(3 * x), sample(3 * x + 1), sample(3 * x + 2)); break;
      // A single-colour frame changes its own channel and keeps the other two from earlier frames
      // or the white start.
      case Red: p = qRgb(sample(x), qGreen(p), qBlue(p)); break;
      case Green: p = qRgb(qRed(p), sample(x), qBlue(p)); break;
      case Blue: p = qRgb(qRed(p), qGreen(p), sample(x)); break;
    }
  }
  ++row_;
  fresh_ = false;
  // Each colour frame counts from row 0 again, so the largest count is the height.
  if (lines_ < 0) rows_ = std::max(rows_, row_);
}

QStringList TwainSourceList() {
  const int state = TwainState;
  const QString names = TwainSourceNames();
  // Puts the state back as it was, so listing the sources from state 0 also unloads the library
  // again.
  SetTwainState(state);
  // Splitting an empty text would give a list with one empty name.
  return names.isEmpty() ? QStringList() : names.split(QLatin1Char('\t'));
}
