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

#include "platform/helper_process.h"
#include "platform/sane_scanner.h"

namespace sane_scanner {

// The largest page a scan may deliver, either way up: 17 inches (A3 and
// ledger paper, with room to spare), and never more pixels a side than
// kLargestPagePixels, whatever the resolution.
constexpr int kLargestPageInches = 17;
constexpr int kLargestPagePixels = 25000;

// What the helper lets a frame be at the resolution of the scan: its width
// and height at most the largest page, its bytes per line at most twice
// what its pixels need (padding), and its bytes at most its lines' worth.
// A back-end's parameters and data are checked against it before the
// program gets them.
class ScanFrameGuard {
 public:
  // The resolution in dots per inch (0 or less: 1200).
  ScanFrameGuard(double xDpi, double yDpi);
  int maxPixelsPerLine() const { return maxPixels_; }
  int maxLines() const { return maxLines_; }
  // Starts a frame; false, with the refusal, when its parameters cannot be
  // those of a page at the resolution.
  bool begin(const FrameParameters &params);
  // Counts bytes of the frame; false, with the refusal, once they pass the
  // largest page (a frame of unknown height included).
  bool add(qint64 bytes);
  // Why the frame was stopped, in Swedish; empty while it was not.
  const QString &refusal() const { return refusal_; }

 private:
  bool refuse(const QString &why);
  int dpi_ = 0;
  int maxPixels_ = 0;
  int maxLines_ = 0;
  qint64 maxBytes_ = 0;
  qint64 bytes_ = 0;
  QString refusal_;
};

class ScanProcess {
 public:
  // Refused: the helper stopped the frame; data holds the refusal (UTF-8).
  enum class Event { Frame, Data, FrameEnd, End, Refused };

  ScanProcess() = default;
  // Ends the helper (finish).
  ~ScanProcess();
  ScanProcess(const ScanProcess &) = delete;
  ScanProcess &operator=(const ScanProcess &) = delete;

  // Starts the helper for the device (the library's device name) with the
  // option values; false when it cannot be started.
  bool start(const QString &device, const QList<OptionSetting> &settings);
  // Waits for the helper's next report: Frame fills params, Data fills data,
  // Refused fills data with the refusal, End fills status (the status that
  // ended the scan; IoError when the helper ended without one). After End
  // and Refused the helper says nothing more.
  Event next(FrameParameters *params, QByteArray *data, Status *status);
  // Asks the helper to cancel the scan; safe from another thread.
  void cancel();
  // Ends the helper at once; safe from another thread. The next report is
  // End.
  void kill();
  // Ends the helper: asks it to cancel, and kills it when it has not ended
  // within a few seconds; returns when it has ended.
  void finish();
  // How the helper ended (after finish): Exited, or the limit that ended it.
  platform::HelperEnd end() const { return helper_.end(); }
  // The helper reported the scan's end (End with a status, or Refused): what
  // it does after that (cancelling and closing the device) no longer
  // matters, and a helper that does not end within a few seconds then is
  // ended by finish.
  bool reportedEnd() const { return reportedEnd_; }

 private:
  platform::HelperProcess helper_;
  bool reportedEnd_ = false;
};

// The limits of a scan helper: the scan of a large page at a high
// resolution on a slow device fits them.
platform::HelperLimits ScanHelperLimits();

// The helper program: beside the running program, else where the build put
// it; MORVIK_SCAN_HELPER names another.
QString ScanHelperPath();

// The helper's main: argv[1] is the device name, then one argument per
// option value ("t:<name>=<text>" or "w:<name>=<word>"). The reports go to
// standard output; the end of standard input asks for a cancel.
int RunScanHelper(int argc, char **argv);

}  // namespace sane_scanner
