/*
 * Runs a helper program as a child process and exchanges bytes with it over pipes, within limits
 * on time, memory and output. start forks, sets the CPU and memory limits in the child and waits
 * for its exec; write, read and readAll move data and use pump to wait on the pipes; finish closes
 * the input, drains the output and collects the exit status. A limit passed on this side goes
 * through stopFor, and reap turns the recorded cause or the exit status into end_. One object
 * serves one run, since start does not reset the counters or the cause.
 */
#include "platform/helper_process.h"

#include "platform/c_numbers.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The sanitizers reserve terabytes of address space: a fuzz build runs its
// helpers without the address-space limit.
#if defined(__SANITIZE_ADDRESS__)
#define MORVIK_HELPER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORVIK_HELPER_SANITIZED 1
#endif
#endif

namespace platform {
namespace {

constexpr int kChunk = 64 * 1024;
constexpr int kTakenAtOnce = 16 * kChunk;
constexpr qsizetype kErrorKept = 16 * 1024;

void CloseFd(int &fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool NonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A write to a pipe whose reader has gone fails with EPIPE instead of
// raising SIGPIPE in the program.
ssize_t WriteWithoutSigpipe(int fd, const char *from, size_t size) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  const ssize_t n = ::write(fd, from, size);
  if (n < 0 && errno == EPIPE) {
    const int saved = errno;
    const timespec none{0, 0};
    // The blocked signal is still pending and would be raised as soon as the old mask is put back;
    // the zero timeout takes it without waiting.
    sigtimedwait(&pipe, nullptr, &none);
    errno = saved;
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return n;
}

void OnNoMemory() { _exit(kHelperExitOutOfMemory); }
void OnCpuLimit(int) { _exit(kHelperExitCpuTime); }

}  // namespace

HelperProcess::~HelperProcess() {
  // pid_ stays above 0 until the child is reaped, so this covers a helper that finish never saw
  // end; the wait leaves no zombie.
  if (pid_ > 0) {
    kill();
    reap(true);
  }
  int in = in_.exchange(-1);
  CloseFd(in);
  CloseFd(out_);
  CloseFd(err_);
}

bool HelperProcess::start(const QString &program, const QStringList &arguments, const HelperLimits &limits) {
  limits_ = limits;
  const QByteArray path = QFile::encodeName(program);
  // argv and envp hold pointers into words and environment, so both lists must be complete before
  // the pointers are taken and stay alive until the fork.
  QList<QByteArray> words{path};
  for (const QString &argument : arguments) words.append(argument.toUtf8());
  std::vector<char *> argv;
  for (QByteArray &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The environment is made before the fork: the child of a program with
  // threads may not allocate.
  QList<QByteArray> environment;
  for (char **variable = environ; *variable; ++variable) environment.append(QByteArray(*variable));
  if (limits.LargePages) {
    const QByteArray hugePages("glibc.malloc.hugetlb=1");
    // The variable is a colon-separated list: other tunables in it are kept and this one is added
    // after them, while a hugetlb value already set stands.
    auto tunables = std::find_if(environment.begin(), environment.end(),
                                 [](const QByteArray &variable) { return variable.startsWith("GLIBC_TUNABLES="); });
    if (tunables == environment.end())
      environment.append("GLIBC_TUNABLES=" + hugePages);
    else if (!tunables->contains("glibc.malloc.hugetlb="))
      *tunables += (tunables->endsWith('=') ? "" : ":") + hugePages;
  }
  std::vector<char *> envp;
  for (QByteArray &variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  int input[2] = {-1, -1}, output[2] = {-1, -1}, errors[2] = {-1, -1}, exec[2] = {-1, -1};
  const auto closeAll = [&] {
    for (int *pair : {input, output, errors, exec}) {
      CloseFd(pair[0]);
      CloseFd(pair[1]);
    }
  };
  // Close-on-exec matters most for the exec pipe: its closing is what tells the parent that exec
  // succeeded.
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0 || pipe2(errors, O_CLOEXEC) != 0 ||
      pipe2(exec, O_CLOEXEC) != 0) {
    startError_ = QString::fromLocal8Bit(std::strerror(errno));
    closeAll();
    end_ = HelperEnd::NotStarted;
    return false;
  }
  // The soft limit raises SIGXCPU and the hard limit, one second later, kills: 10 gives 10 and 11.
  // That second lets the helper's handler exit with its own code.
  const rlim_t cpu = rlim_t(qMax(1, limits.CpuSeconds));
  const rlimit cpuLimit{cpu, cpu + 1};
  const rlimit memoryLimit{rlim_t(limits.AddressSpaceBytes), rlim_t(limits.AddressSpaceBytes)};
  const rlimit noCore{0, 0};

  const pid_t pid = fork();
  if (pid == 0) {
    // The child of a program with threads: only calls safe after fork. A
    // group of its own, so that a kill ends what it started too.
    setpgid(0, 0);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    dup2(errors[1], STDERR_FILENO);
    setrlimit(RLIMIT_CPU, &cpuLimit);
#ifndef MORVIK_HELPER_SANITIZED
    setrlimit(RLIMIT_AS, &memoryLimit);
#else
    (void)memoryLimit;
#endif
    setrlimit(RLIMIT_CORE, &noCore);
    // Ignored signals and a blocked mask survive exec, so the helper gets both put back to their
    // defaults.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &plain, nullptr);
    sigaction(SIGXCPU, &plain, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv.data(), envp.data());
    const int failure = errno;
    (void)!::write(exec[1], &failure, sizeof failure);
    _exit(127);
  }
  // A pipe of 1 MB where the system allows it: a helper that writes a large
  // picture hands it over in fewer, larger pieces.
  fcntl(output[0], F_SETPIPE_SZ, 1 << 20);
  // The parent's copies must go: while it held the write ends itself, the read of the exec pipe
  // below would wait forever and the output would never reach its end.
  CloseFd(input[0]);
  CloseFd(output[1]);
  CloseFd(errors[1]);
  CloseFd(exec[1]);
  if (pid < 0) {
    startError_ = QString::fromLocal8Bit(std::strerror(errno));
    closeAll();
    end_ = HelperEnd::NotStarted;
    return false;
  }
  // The exec pipe closes when the program starts; an errno comes through it
  // when it cannot.
  int failure = 0;
  ssize_t got = 0;
  do {
    got = ::read(exec[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  CloseFd(exec[0]);
  setpgid(pid, pid);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pid_ = pid;
  }
  in_ = input[1];
  out_ = output[0];
  err_ = errors[0];
  if (got == sizeof failure) {
    startError_ = QString::fromLocal8Bit(std::strerror(failure));
    // The child has exited with 127, which reap would record as Exited, so NotStarted is set after
    // it.
    reap(true);
    end_ = HelperEnd::NotStarted;
    return false;
  }
  // write, read and readAvailable need EAGAIN to get back to pump, where the wall clock is kept; a
  // blocking call could hang past it.
  NonBlocking(in_);
  NonBlocking(out_);
  NonBlocking(err_);
  return true;
}

// The cause is stored before the kill so that reap finds it, and the first one stands: kill()
// after a timeout leaves TimedOut. The lock keeps the pid from being reaped, and perhaps given to
// another process, in between. The process alone is signalled when its group cannot be.
void HelperProcess::stopFor(HelperEnd cause) {
  int running = int(HelperEnd::Running);
  stoppedFor_.compare_exchange_strong(running, int(cause));
  std::lock_guard<std::mutex> lock(mutex_);
  if (pid_ > 0 && ::kill(-pid_, SIGKILL) != 0) ::kill(pid_, SIGKILL);
}

void HelperProcess::kill() { stopFor(HelperEnd::Killed); }

void HelperProcess::closeInput() {
  const int fd = in_.exchange(-1);
  if (fd >= 0) ::close(fd);
}

void HelperProcess::readAvailable(int fd) {
  char chunk[kChunk];
  // At most kTakenAtOnce of output per call: a helper that writes as fast as
  // it is read never makes the buffer grow without end.
  for (int chunks = 0; fd != out_ || chunks < kTakenAtOnce / kChunk; ++chunks) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n <= 0) {
      CloseFd(fd == out_ ? out_ : err_);
      return;
    }
    if (fd == err_) {
      // What comes after the first 16 KB is read and dropped, or the helper would block on a full
      // pipe.
      if (error_.size() < kErrorKept) error_.append(chunk, qMin<qsizetype>(n, kErrorKept - error_.size()));
      continue;
    }
    outputBytes_ += n;
    if (outputBytes_ > limits_.OutputBytes) {
      stopFor(HelperEnd::TooMuchOutput);
      CloseFd(out_);
      return;
    }
    buffer_.append(chunk, n);
  }
}

bool HelperProcess::pump(bool writing, bool takeOutput) {
  if (stoppedFor_ != int(HelperEnd::Running)) return false;
  // Time in poll and in finish's sleep counts, the caller's own work between calls does not. With
  // 30000 allowed and 29600 used, this poll waits at most 400 ms.
  const qint64 left = qint64(limits_.WallMilliseconds) - waitedMs_;
  if (left <= 0) {
    stopFor(HelperEnd::TimedOut);
    return false;
  }
  pollfd fds[3];
  int count = 0;
  const int in = in_;
  if (writing && in >= 0) fds[count++] = {in, POLLOUT, 0};
  if (out_ >= 0) fds[count++] = {out_, POLLIN, 0};
  if (err_ >= 0) fds[count++] = {err_, POLLIN, 0};
  if (count == 0) return false;
  QElapsedTimer clock;
  clock.start();
  const int ready = ::poll(fds, nfds_t(count), int(qMin<qint64>(left, 1000)));
  waitedMs_ += clock.elapsed();
  if (ready < 0 && errno != EINTR) return false;
  for (int i = 0; i < count && ready > 0; ++i) {
    if (fds[i].fd == in || fds[i].revents == 0 || (!takeOutput && fds[i].fd == out_)) continue;
    readAvailable(fds[i].fd);
  }
  return stoppedFor_ == int(HelperEnd::Running);
}

bool HelperProcess::write(const QByteArray &bytes) {
  qsizetype at = 0;
  while (at < bytes.size()) {
    const int in = in_;
    if (in < 0 || stoppedFor_ != int(HelperEnd::Running)) return false;
    const ssize_t n = WriteWithoutSigpipe(in, bytes.constData() + at, size_t(qMin<qsizetype>(bytes.size() - at, kChunk)));
    if (n > 0) {
      at += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // The pipe is full: pump waits for room and takes output meanwhile, since a helper blocked on
    // its own full output would not get to its input.
    if (!pump(true)) return false;
  }
  return true;
}

bool HelperProcess::read(void *to, qint64 size) {
  char *at = static_cast<char *>(to);
  // Moves buffered bytes to the caller. The used front is cut off when it is over 64 KB and more
  // than half the buffer, which spares small reads a move each time: with 120 of 200 KB taken, 80
  // KB move down.
  const auto take = [&] {
    const qint64 n = qMin<qint64>(buffer_.size() - taken_, size);
    if (n > 0) std::memcpy(at, buffer_.constData() + taken_, size_t(n));
    at += n;
    size -= n;
    taken_ += n;
    if (taken_ == buffer_.size()) {
      buffer_.resize(0);
      taken_ = 0;
    } else if (taken_ > kChunk && taken_ * 2 > buffer_.size()) {
      buffer_.remove(0, taken_);
      taken_ = 0;
    }
  };
  // Buffered bytes come first in the stream. If size is still above 0 after this, the buffer is
  // empty, so the direct read below keeps the order.
  take();
  while (size > 0) {
    if (size < kChunk) {
      // A small read (a report's head) takes what the pipe holds.
      const bool more = out_ >= 0 && pump(false);
      take();
      if (!more && size > 0) return false;
      continue;
    }
    // A large one goes from the pipe straight to its place: the output is
    // never held twice (a page's picture is as large as the program's
    // memory allows).
    if (out_ < 0) return false;
    const ssize_t n = ::read(out_, at, size_t(qMin<qint64>(size, 1LL << 30)));
    if (n > 0) {
      outputBytes_ += n;
      if (outputBytes_ > limits_.OutputBytes) {
        stopFor(HelperEnd::TooMuchOutput);
        CloseFd(out_);
        return false;
      }
      at += n;
      size -= n;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The output must stay in the pipe for the direct read; bytes put in the buffer here would
      // be passed over.
      if (!pump(false, false)) return false;
    } else {
      CloseFd(out_);
      return false;
    }
  }
  return true;
}

QByteArray HelperProcess::readAll() {
  while (out_ >= 0 && pump(false)) {
  }
  QByteArray rest = buffer_.mid(taken_);
  buffer_.clear();
  taken_ = 0;
  return rest;
}

void HelperProcess::reap(bool wait) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (pid_ <= 0) return;
  int status = 0;
  pid_t ended = 0;
  do {
    // The lock is held through a blocking wait, so callers pass true only once the helper has been
    // killed or has failed to start.
    ended = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (ended < 0 && errno == EINTR);
  if (ended == 0) return;
  pid_ = -1;
  const auto stopped = HelperEnd(stoppedFor_.load());
  // A stop from this side goes first, as its SIGKILL would otherwise be taken for the CPU limit
  // below.
  if (stopped != HelperEnd::Running) {
    end_ = stopped;
  } else if (ended < 0) {
    end_ = HelperEnd::Crashed;
  } else if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
    end_ = exitCode_ == kHelperExitOutOfMemory ? HelperEnd::OutOfMemory
           : exitCode_ == kHelperExitCpuTime   ? HelperEnd::TimedOut
                                               : HelperEnd::Exited;
    cpuTimeUsedUp_ = end_ == HelperEnd::TimedOut;
  } else if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL)) {
    // SIGKILL that was not ours: the hard CPU limit.
    end_ = HelperEnd::TimedOut;
    cpuTimeUsedUp_ = true;
  } else {
    end_ = HelperEnd::Crashed;
  }
}

HelperEnd HelperProcess::finish(int graceMs) {
  closeInput();
  if (end_ != HelperEnd::Running || pid_ <= 0) return end_;
  // The grace can only shorten the wall clock: with 2000 ms waited and 500 given, a limit of 30000
  // drops to 2500.
  if (graceMs >= 0) limits_.WallMilliseconds = int(qMin<qint64>(limits_.WallMilliseconds, waitedMs_ + graceMs));
  while (out_ >= 0 || err_ >= 0) {
    if (!pump(false)) break;
  }
  // Output closed: the helper is ending; it gets what is left of the time.
  while (true) {
    reap(false);
    if (pid_ <= 0) break;
    if (waitedMs_ >= limits_.WallMilliseconds) {
      stopFor(HelperEnd::TimedOut);
      reap(true);
      break;
    }
    QElapsedTimer clock;
    clock.start();
    usleep(5 * 1000);
    waitedMs_ += qMax<qint64>(clock.elapsed(), 1);
  }
  CloseFd(out_);
  CloseFd(err_);
  return end_;
}

QString HelperEndText(HelperEnd end) {
  switch (end) {
    case HelperEnd::TimedOut: return QStringLiteral("tog för lång tid");
    case HelperEnd::OutOfMemory: return QStringLiteral("behövde för mycket minne");
    case HelperEnd::TooMuchOutput: return QStringLiteral("gav för mycket data");
    case HelperEnd::Crashed: return QStringLiteral("avbröts av ett fel");
    case HelperEnd::NotStarted: return QStringLiteral("kunde inte startas");
    case HelperEnd::Killed: return QStringLiteral("avbröts");
    case HelperEnd::Exited:
    case HelperEnd::Running: break;
  }
  return QString();
}

// Has to run in the helper itself, as exec clears handlers set before it. The new-handler covers
// operator new; a malloc that fails still returns null.
void PrepareHelperSide() {
  UseCNumbers();
  std::set_new_handler(OnNoMemory);
  std::signal(SIGXCPU, OnCpuLimit);
}

}  // namespace platform
