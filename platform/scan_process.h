// One scan of a SANE device, run by the helper program morvik-scan in a
// process of its own. Back-ends stop their reader threads with an
// asynchronous thread cancel (at the end of every frame and on a cancel);
// a thread stopped that way while it holds a lock of the C library (the
// dynamic loader's, an allocator arena's) leaves the lock held for good, and
// the next call that needs it waits forever. In the helper such a lock ends
// with the process; the program itself only lists devices and sets options.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

#include "platform/sane_scanner.h"

namespace sane_scanner {

class ScanProcess {
 public:
  enum class Event { Frame, Data, FrameEnd, End };

  ScanProcess() = default;
  // Ends the helper (finish).
  ~ScanProcess();
  ScanProcess(const ScanProcess &) = delete;
  ScanProcess &operator=(const ScanProcess &) = delete;

  // Starts the helper for the device (the library's device name) with the
  // option values; false when it cannot be started.
  bool start(const QString &device, const QList<OptionSetting> &settings);
  // Waits for the helper's next report: Frame fills params, Data fills data,
  // End fills status (the status that ended the scan; IoError when the
  // helper ended without one). After End the helper says nothing more.
  Event next(FrameParameters *params, QByteArray *data, Status *status);
  // Asks the helper to cancel the scan; safe from another thread.
  void cancel();
  // Ends the helper at once; safe from another thread. The next report is
  // End.
  void kill();
  // Ends the helper: asks it to cancel, and kills it when it has not ended
  // within a few seconds; returns when it has ended.
  void finish();

 private:
  bool readExactly(void *to, size_t size);

  std::mutex mutex_;  // guards pid_ against a kill while it is reaped
  int pid_ = -1;
  int out_ = -1;
  std::atomic<int> in_{-1};
};

// The helper program: beside the running program, else where the build put
// it; MORVIK_SCAN_HELPER names another.
QString ScanHelperPath();

// The helper's main: argv[1] is the device name, then one argument per
// option value ("t:<name>=<text>" or "w:<name>=<word>"). The reports go to
// standard output; the end of standard input asks for a cancel.
int RunScanHelper(int argc, char **argv);

}  // namespace sane_scanner
