#include "common/messages/wait_reporter.h"

#include <chrono>
#include <thread>

#include "common/messages/end_request.h"

namespace {

WaitReporter *&Installed() {
  static WaitReporter *reporter = nullptr;
  return reporter;
}

}  // namespace

void WaitReporter::WaitFor(const QString &, const std::function<bool()> &finished,
                           const std::function<void()> &cancel) {
  // Work begun after the end was asked for is the end's own (a rollback,
  // the last writes): it runs to its end.
  bool cancelled = EndRequested();
  while (!finished()) {
    if (!cancelled && EndRequested()) {
      cancelled = true;
      cancel();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

WaitReporter &Waiting() {
  static WaitReporter silent;
  return Installed() ? *Installed() : silent;
}

void SetWaitReporter(WaitReporter *reporter) { Installed() = reporter; }
