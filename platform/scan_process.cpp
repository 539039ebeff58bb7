#include "platform/scan_process.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/helper_program.h"

namespace sane_scanner {

namespace {

// The helper's reports on standard output: a tag byte, then native 32-bit
// numbers (both ends run on the same machine).
constexpr char kFrame = 'F';     // format, last frame, bytes per line, pixels per line, lines, depth
constexpr char kData = 'D';      // length, bytes
constexpr char kFrameEnd = 'E';  // the frame's data has ended
constexpr char kEnd = 'Z';       // the status that ended the scan
constexpr char kRefused = 'L';   // length, the refusal (UTF-8): the frame passed a limit

constexpr int kReadChunk = 64 * 1024;
constexpr int kMaxData = 16 * 1024 * 1024;
// How long the helper may take to end after it was asked to.
constexpr int kEndGraceMs = 3000;
// A resolution not known: the highest a document scan is made with.
constexpr double kUnknownDpi = 1200;

bool WriteAll(int fd, const void *from, size_t size) {
  const char *p = static_cast<const char *>(from);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool WriteNumbers(char tag, std::initializer_list<int32_t> numbers) {
  std::vector<char> bytes(1 + numbers.size() * sizeof(int32_t));
  bytes[0] = tag;
  size_t at = 1;
  for (int32_t n : numbers) {
    std::memcpy(bytes.data() + at, &n, sizeof n);
    at += sizeof n;
  }
  return WriteAll(STDOUT_FILENO, bytes.data(), bytes.size());
}

Status StatusOf(int32_t value) {
  if (value < int32_t(Status::Good) || value > int32_t(Status::AccessDenied)) return Status::IoError;
  return Status(value);
}

QByteArray SettingArgument(const OptionSetting &s) {
  if (s.isText) return "t:" + s.name.toUtf8() + '=' + s.text.toUtf8();
  return "w:" + s.name.toUtf8() + '=' + QByteArray::number(s.word);
}

bool ParseSetting(const QByteArray &argument, OptionSetting *setting) {
  const int equals = argument.indexOf('=');
  if (argument.size() < 3 || argument[1] != ':' || equals < 0) return false;
  setting->name = QString::fromUtf8(argument.mid(2, equals - 2));
  const QByteArray value = argument.mid(equals + 1);
  if (argument[0] == 't') {
    setting->isText = true;
    setting->text = QString::fromUtf8(value);
    return true;
  }
  bool ok = false;
  setting->word = value.toInt(&ok);
  return argument[0] == 'w' && ok;
}

// What the helper's cancel watcher shares with the scan; it lives until the
// process ends.
struct HelperScan {
  Device device;
  std::mutex mutex;
  bool scanning = false;
  bool cancelRequested = false;
};

}  // namespace

ScanFrameGuard::ScanFrameGuard(double xDpi, double yDpi) {
  const double x = xDpi > 0 ? xDpi : kUnknownDpi;
  const double y = yDpi > 0 ? yDpi : kUnknownDpi;
  dpi_ = int(std::lround(qMin(qMax(x, y), 1e6)));
  // A few pixels over the page for the rounding of the back-end.
  const auto side = [](double dpi) {
    return int(qMin<double>(std::ceil(kLargestPageInches * dpi) + 8, kLargestPagePixels));
  };
  maxPixels_ = side(x);
  maxLines_ = side(y);
}

bool ScanFrameGuard::refuse(const QString &why) {
  refusal_ = why;
  return false;
}

bool ScanFrameGuard::begin(const FrameParameters &p) {
  bytes_ = 0;
  const int samples = p.format == FrameFormat::Rgb ? 3 : 1;
  const bool depthOk = p.depth == 1 || p.depth == 8 || p.depth == 16;
  // Measured only from a depth the check lets through: a depth the back-end
  // made up would overflow the product.
  const qint64 needed = depthOk ? (qint64(p.pixelsPerLine) * samples * p.depth + 7) / 8 : 0;
  if (p.format == FrameFormat::Other || !depthOk || p.pixelsPerLine <= 0 || p.lines < -1 || p.lines == 0 ||
      p.bytesPerLine < needed || p.bytesPerLine > needed * 2 + 64)
    return refuse(QStringLiteral("Skannern skickade en bild med ogiltiga mått (%1 bildpunkter och %2 byte per rad, "
                                 "%3 rader, %4 bitar).")
                      .arg(p.pixelsPerLine)
                      .arg(p.bytesPerLine)
                      .arg(p.lines)
                      .arg(p.depth));
  if (p.pixelsPerLine > maxPixels_ || p.lines > maxLines_)
    return refuse(QStringLiteral("Skannern skickade en bild som är större än den största sida som %1 dpi "
                                 "tillåter (%2 x %3 bildpunkter).")
                      .arg(dpi_)
                      .arg(p.pixelsPerLine)
                      .arg(p.lines < 0 ? QStringLiteral("?") : QString::number(p.lines)));
  maxBytes_ = qint64(p.bytesPerLine) * (p.lines > 0 ? p.lines : maxLines_);
  return true;
}

bool ScanFrameGuard::add(qint64 bytes) {
  bytes_ += bytes;
  if (bytes_ <= maxBytes_) return true;
  return refuse(QStringLiteral("Skannern skickade en bild som är större än den största sida som %1 dpi tillåter.")
                    .arg(dpi_));
}

ScanProcess::~ScanProcess() { finish(); }

platform::HelperLimits ScanHelperLimits() {
  platform::HelperLimits limits;
  limits.CpuSeconds = 300;
  limits.AddressSpaceBytes = 2LL << 30;
  // A frame is held to the largest page by the helper; three frames of one
  // (red, green, blue) at 16 bits and the reports around them fit.
  limits.OutputBytes = 8LL << 30;
  limits.WallMilliseconds = 15 * 60 * 1000;
  return limits;
}

bool ScanProcess::start(const QString &device, const QList<OptionSetting> &settings) {
  QStringList arguments{device};
  for (const OptionSetting &s : settings) arguments.append(QString::fromUtf8(SettingArgument(s)));
  return helper_.start(ScanHelperPath(), arguments, ScanHelperLimits());
}

ScanProcess::Event ScanProcess::next(FrameParameters *params, QByteArray *data, Status *status) {
  *status = Status::IoError;
  char tag = 0;
  if (!helper_.read(&tag, 1)) return Event::End;
  switch (tag) {
    case kFrame: {
      int32_t n[6];
      if (!helper_.read(n, sizeof n)) return Event::End;
      params->format = n[0] >= 0 && n[0] <= int32_t(FrameFormat::Other) ? FrameFormat(n[0]) : FrameFormat::Other;
      params->lastFrame = n[1] != 0;
      params->bytesPerLine = n[2];
      params->pixelsPerLine = n[3];
      params->lines = n[4];
      params->depth = n[5];
      return Event::Frame;
    }
    case kData:
    case kRefused: {
      int32_t size = 0;
      if (!helper_.read(&size, sizeof size) || size < 0 || size > kMaxData) return Event::End;
      data->resize(size);
      if (!helper_.read(data->data(), size)) return Event::End;
      if (tag == kRefused) reportedEnd_ = true;
      return tag == kData ? Event::Data : Event::Refused;
    }
    case kFrameEnd:
      return Event::FrameEnd;
    case kEnd: {
      int32_t value = 0;
      if (helper_.read(&value, sizeof value)) {
        *status = StatusOf(value);
        reportedEnd_ = true;
      }
      return Event::End;
    }
    default:
      return Event::End;
  }
}

void ScanProcess::cancel() { helper_.closeInput(); }

void ScanProcess::kill() { helper_.kill(); }

void ScanProcess::finish() { helper_.finish(kEndGraceMs); }

QString ScanHelperPath() {
#ifdef MORVIK_SCAN_HELPER_BUILT
  const QString built = QStringLiteral(MORVIK_SCAN_HELPER_BUILT);
#else
  const QString built;
#endif
  return HelperProgramPath("MORVIK_SCAN_HELPER", QStringLiteral("morvik-scan"), built);
}

int RunScanHelper(int argc, char **argv) {
  platform::PrepareHelperSide();
  // A closed report pipe ends the scan through a failed write.
  signal(SIGPIPE, SIG_IGN);
  if (argc < 2) return 2;
  QList<OptionSetting> settings;
  for (int i = 2; i < argc; ++i) {
    OptionSetting setting;
    if (ParseSetting(QByteArray(argv[i]), &setting)) settings.append(setting);
  }
  auto *scan = new HelperScan;  // kept to the end of the process
  Status status = Init() ? scan->device.open(QString::fromUtf8(argv[1])) : Status::Invalid;
  if (status == Status::Good) scan->device.applySettings(settings);

  // The end of standard input is the program's cancel; the library allows
  // a cancel from another thread while a read waits.
  std::thread([scan] {
    char byte = 0;
    ssize_t n = 0;
    do {
      n = ::read(STDIN_FILENO, &byte, 1);
    } while (n > 0 || (n < 0 && errno == EINTR));
    std::lock_guard<std::mutex> lock(scan->mutex);
    scan->cancelRequested = true;
    if (scan->scanning) scan->device.cancel();
  }).detach();

  if (status == Status::Good) {
    std::lock_guard<std::mutex> lock(scan->mutex);
    if (scan->cancelRequested)
      status = Status::Cancelled;
    else
      scan->scanning = true;
  }
  // The frames are held to the largest page at the scan's resolution.
  double xDpi = 0, yDpi = 0;
  if (status == Status::Good) {
    scan->device.numberValue(QStringLiteral("resolution"), &xDpi);
    yDpi = xDpi;
    scan->device.numberValue(QStringLiteral("x-resolution"), &xDpi);
    scan->device.numberValue(QStringLiteral("y-resolution"), &yDpi);
  }
  ScanFrameGuard guard(xDpi, yDpi);
  bool reporting = true;
  bool refused = false;
  if (status == Status::Good) {
    status = scan->device.start();
    while (status == Status::Good) {
      FrameParameters p;
      status = scan->device.parameters(&p);
      if (status != Status::Good) break;
      if (!guard.begin(p)) {
        refused = true;
        break;
      }
      reporting = WriteNumbers(kFrame, {int32_t(p.format), p.lastFrame ? 1 : 0, p.bytesPerLine, p.pixelsPerLine,
                                        p.lines, p.depth});
      QByteArray chunk;
      while (reporting && (status = scan->device.read(&chunk, kReadChunk)) == Status::Good) {
        if (chunk.isEmpty()) continue;
        if (!guard.add(chunk.size())) {
          refused = true;
          break;
        }
        reporting = WriteNumbers(kData, {int32_t(chunk.size())}) &&
                    WriteAll(STDOUT_FILENO, chunk.constData(), size_t(chunk.size()));
      }
      if (refused) break;
      if (!reporting) {
        status = Status::Cancelled;
        break;
      }
      if (status != Status::Eof) break;
      reporting = WriteNumbers(kFrameEnd, {});
      status = reporting ? Status::Good : Status::Cancelled;
      if (!reporting || p.lastFrame) break;
      status = scan->device.start();
    }
  }
  // The program hears the scan's end first: a back-end's cancel or close
  // may wait for a reader thread that never ends (the cancel watcher's
  // cancel included, hence before its lock), and the program then ends the
  // helper after a few seconds, with the scan's own result.
  if (refused) {
    // The program gets the refusal, and nothing after it.
    const QByteArray why = guard.refusal().toUtf8();
    if (WriteNumbers(kRefused, {int32_t(why.size())})) WriteAll(STDOUT_FILENO, why.constData(), size_t(why.size()));
  } else if (reporting) {
    WriteNumbers(kEnd, {int32_t(status)});
  }
  // Nothing more for the program: its pipe closes now (on /dev/null, so no
  // file the back-end opens takes the number of standard output).
  const int nothing = ::open("/dev/null", O_WRONLY);
  if (nothing >= 0) {
    ::dup2(nothing, STDOUT_FILENO);
    ::close(nothing);
  }
  {
    std::lock_guard<std::mutex> lock(scan->mutex);
    scan->scanning = false;
  }
  // Ends the scan on the device in every case.
  scan->device.cancel();
  scan->device.close();
  // The library is not unloaded: a back-end that stopped a reader thread
  // holding the loader's lock would make that wait forever. The process
  // ends here and takes the library with it.
  _exit(0);
}

}  // namespace sane_scanner
