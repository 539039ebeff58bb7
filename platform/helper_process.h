// The helper programs of ours (morvik-metafile, morvik-scan, morvik-access)
// run the outside libraries that read damaged or hostile data in a process
// of their own, and every one runs under the same limits: CPU time and
// address space, set in the child before the helper starts, and output size
// and wall clock, counted here while the caller waits. A helper that passes
// a limit is killed, and its end names the limit.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace platform {

struct HelperLimits {
  int CpuSeconds = 10;
  qint64 AddressSpaceBytes = 1LL << 30;
  // Everything the helper writes to its standard output.
  qint64 OutputBytes = 64LL << 20;
  // The time the caller spends waiting for the helper (for its output, for
  // room for its input and for its end), in all.
  int WallMilliseconds = 30000;
  // A helper that fills hundreds of megabytes (a page's picture) has its
  // large allocations on huge pages: a few hundred page faults instead of a
  // hundred thousand, which on a virtual machine cost more CPU time than the
  // work itself.
  bool LargePages = false;
};

enum class HelperEnd {
  Running,        // not ended yet
  Exited,         // ended by itself: exitCode()
  NotStarted,     // startError() says why
  TimedOut,       // CPU time or wall clock
  OutOfMemory,    // address space
  TooMuchOutput,  // output size
  Crashed,        // ended by a signal of its own
  Killed,         // ended by kill()
};

// What every helper does on its side (PrepareHelperSide) so that its end
// names the limit: out of memory exits with 3, the CPU limit with 4.
constexpr int kHelperExitOutOfMemory = 3;
constexpr int kHelperExitCpuTime = 4;

// One run of a helper program, in a process group of its own, its standard
// input, output and error on pipes. All calls on one thread, except
// closeInput and kill.
class HelperProcess {
 public:
  HelperProcess() = default;
  // Kills a helper that still runs and waits for its end.
  ~HelperProcess();
  HelperProcess(const HelperProcess &) = delete;
  HelperProcess &operator=(const HelperProcess &) = delete;

  // Starts the program with the arguments under the limits; false when it
  // cannot be started (startError says why, end() is NotStarted).
  bool start(const QString &program, const QStringList &arguments, const HelperLimits &limits);
  const QString &startError() const { return startError_; }

  // Writes the bytes to the helper's input, reading its output meanwhile;
  // false when the helper has ended or a limit was passed.
  bool write(const QByteArray &bytes);
  // Ends the helper's input; safe from another thread.
  void closeInput();
  // Reads exactly Size bytes of the helper's output, waiting within the
  // limits; false at the end of its output or when a limit ended it.
  bool read(void *to, qint64 size);
  // The rest of the output, up to its end.
  QByteArray readAll();
  // Ends the input and waits for the helper's end, reading its output (kept
  // for read); a helper not ended within GraceMs (-1: the rest of the wall
  // clock) is killed. The end.
  HelperEnd finish(int graceMs = -1);
  // Kills the helper, and what it started, at once; safe from another
  // thread.
  void kill();

  // The end so far: Running until finish saw it end.
  HelperEnd end() const { return end_; }
  // For a TimedOut end: true when the helper used up its CPU time, false
  // when the wall clock ran out (a helper that waits, or one that gets
  // little of a busy machine's time).
  bool cpuTimeUsedUp() const { return cpuTimeUsedUp_; }
  // The exit code of a helper that ended by itself.
  int exitCode() const { return exitCode_; }
  // The first 16 KB of what the helper wrote to its standard error.
  const QByteArray &errorOutput() const { return error_; }

 private:
  // Waits for output (and, with Writing, for room for input) at most the
  // rest of the wall clock, taking it into the buffer unless TakeOutput is
  // false (the caller reads it itself); false when a limit ended the helper.
  bool pump(bool writing, bool takeOutput = true);
  void readAvailable(int fd);
  void stopFor(HelperEnd cause);
  void reap(bool wait);

  HelperLimits limits_;
  std::mutex mutex_;  // guards pid_ against a kill while it is reaped
  int pid_ = -1;
  std::atomic<int> in_{-1};
  int out_ = -1;
  int err_ = -1;
  std::atomic<int> stoppedFor_{int(HelperEnd::Running)};
  qint64 waitedMs_ = 0;
  qint64 outputBytes_ = 0;
  QByteArray buffer_;
  qsizetype taken_ = 0;
  QByteArray error_;
  QString startError_;
  HelperEnd end_ = HelperEnd::Running;
  bool cpuTimeUsedUp_ = false;
  int exitCode_ = -1;
};

// The Swedish words for a helper's end that is no exit of its own, to
// follow the caller's subject ("Läsningen ..."): "tog för lång tid",
// "behövde för mycket minne", "gav för mycket data", "avbröts av ett fel",
// "kunde inte startas", "avbröts"; empty for Exited and Running.
QString HelperEndText(HelperEnd end);

// The helper's side, first in its main: running out of memory exits with
// kHelperExitOutOfMemory, the CPU limit with kHelperExitCpuTime.
void PrepareHelperSide();

}  // namespace platform
