// How a thread waits for work that runs elsewhere (a database statement on
// a thread of its own) without a window of its own: the libraries without
// widgets wait through Waiting(); the program installs a reporter that keeps
// the windows answering and shows what it waits for with "Avbryt"
// (common/ui/window_wait_reporter.h).
#pragma once

#include <QString>
#include <functional>

class WaitReporter {
 public:
  virtual ~WaitReporter() = default;
  // Returns once Finished answers true. What says what the program waits
  // for ("Söker...", "Sparar..."). Cancel is called once, when the user asks
  // to stop waiting or the end of the program is asked for (a wait begun
  // after that is the end's own work and is not cancelled for it); the wait
  // goes on until Finished. The default shows nothing, runs no events and
  // cancels only at the end of the program.
  virtual void WaitFor(const QString &what, const std::function<bool()> &finished,
                       const std::function<void()> &cancel);
  // True while a WaitFor of this reporter's runs events (the default runs
  // none).
  virtual bool UnderWay() const { return false; }
};

// The installed reporter, or the silent default.
WaitReporter &Waiting();
// Installs a reporter (not owned; it must outlive its use); null restores the
// silent default.
void SetWaitReporter(WaitReporter *reporter);
