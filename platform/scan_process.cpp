#include "platform/scan_process.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/helper_program.h"

extern char **environ;

namespace sane_scanner {

namespace {

// The helper's reports on standard output: a tag byte, then native 32-bit
// numbers (both ends run on the same machine).
constexpr char kFrame = 'F';     // format, last frame, bytes per line, pixels per line, lines, depth
constexpr char kData = 'D';      // length, bytes
constexpr char kFrameEnd = 'E';  // the frame's data has ended
constexpr char kEnd = 'Z';       // the status that ended the scan

constexpr int kReadChunk = 64 * 1024;
constexpr int kMaxData = 16 * 1024 * 1024;
// How long the helper may take to end after it was asked to.
constexpr int kEndGraceMs = 3000;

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

ScanProcess::~ScanProcess() { finish(); }

bool ScanProcess::start(const QString &device, const QList<OptionSetting> &settings) {
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0) return false;
  if (pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    return false;
  }
  const QByteArray program = ScanHelperPath().toLocal8Bit();
  QList<QByteArray> arguments{program, device.toUtf8()};
  for (const OptionSetting &s : settings) arguments.append(SettingArgument(s));
  std::vector<char *> argv;
  for (QByteArray &a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (failed != 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pid_ = pid;
  }
  in_ = toChild[1];
  out_ = fromChild[0];
  return true;
}

bool ScanProcess::readExactly(void *to, size_t size) {
  char *p = static_cast<char *>(to);
  while (size > 0) {
    const ssize_t n = ::read(out_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

ScanProcess::Event ScanProcess::next(FrameParameters *params, QByteArray *data, Status *status) {
  *status = Status::IoError;
  char tag = 0;
  if (out_ < 0 || !readExactly(&tag, 1)) return Event::End;
  switch (tag) {
    case kFrame: {
      int32_t n[6];
      if (!readExactly(n, sizeof n)) return Event::End;
      params->format = n[0] >= 0 && n[0] <= int32_t(FrameFormat::Other) ? FrameFormat(n[0]) : FrameFormat::Other;
      params->lastFrame = n[1] != 0;
      params->bytesPerLine = n[2];
      params->pixelsPerLine = n[3];
      params->lines = n[4];
      params->depth = n[5];
      return Event::Frame;
    }
    case kData: {
      int32_t size = 0;
      if (!readExactly(&size, sizeof size) || size < 0 || size > kMaxData) return Event::End;
      data->resize(size);
      if (!readExactly(data->data(), size_t(size))) return Event::End;
      return Event::Data;
    }
    case kFrameEnd:
      return Event::FrameEnd;
    case kEnd: {
      int32_t value = 0;
      if (readExactly(&value, sizeof value)) *status = StatusOf(value);
      return Event::End;
    }
    default:
      return Event::End;
  }
}

void ScanProcess::cancel() {
  const int fd = in_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

void ScanProcess::kill() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pid_ > 0) ::kill(pid_, SIGKILL);
}

void ScanProcess::finish() {
  cancel();
  if (out_ >= 0) {
    ::close(out_);  // a helper that still writes stops at its next report
    out_ = -1;
  }
  for (int waited = 0;; waited += 10) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (pid_ <= 0) return;
      int ignored = 0;
      const pid_t ended = waitpid(pid_, &ignored, WNOHANG);
      if (ended == pid_ || (ended < 0 && errno != EINTR)) {
        pid_ = -1;
        return;
      }
      if (waited >= kEndGraceMs) {
        ::kill(pid_, SIGKILL);
        while (waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return;
      }
    }
    usleep(10 * 1000);
  }
}

QString ScanHelperPath() {
#ifdef MORVIK_SCAN_HELPER_BUILT
  const QString built = QStringLiteral(MORVIK_SCAN_HELPER_BUILT);
#else
  const QString built;
#endif
  return HelperProgramPath("MORVIK_SCAN_HELPER", QStringLiteral("morvik-scan"), built);
}

int RunScanHelper(int argc, char **argv) {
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
  bool reporting = true;
  if (status == Status::Good) {
    status = scan->device.start();
    while (status == Status::Good) {
      FrameParameters p;
      status = scan->device.parameters(&p);
      if (status != Status::Good) break;
      reporting = WriteNumbers(kFrame, {int32_t(p.format), p.lastFrame ? 1 : 0, p.bytesPerLine, p.pixelsPerLine,
                                        p.lines, p.depth});
      QByteArray chunk;
      while (reporting && (status = scan->device.read(&chunk, kReadChunk)) == Status::Good) {
        if (chunk.isEmpty()) continue;
        reporting = WriteNumbers(kData, {int32_t(chunk.size())}) &&
                    WriteAll(STDOUT_FILENO, chunk.constData(), size_t(chunk.size()));
      }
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
  {
    std::lock_guard<std::mutex> lock(scan->mutex);
    scan->scanning = false;
  }
  // Ends the scan on the device in every case.
  scan->device.cancel();
  if (reporting) WriteNumbers(kEnd, {int32_t(status)});
  scan->device.close();
  // The library is not unloaded: a back-end that stopped a reader thread
  // holding the loader's lock would make that wait forever. The process
  // ends here and takes the library with it.
  _exit(0);
}

}  // namespace sane_scanner
