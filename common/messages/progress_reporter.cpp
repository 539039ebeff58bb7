/*
 * Hands long work the installed reporter, or one shared silent object while none is installed; it
 * is looked up at each call, so a reporter swapped between BeginSteps and EndSteps splits the
 * pair.
 */
#include "common/messages/progress_reporter.h"

#include <QAtomicInt>

#include "common/messages/end_request.h"

namespace {

ProgressReporter *&Installed() {
  static ProgressReporter *reporter = nullptr;
  return reporter;
}

// A count rather than a flag: two windows made and one destroyed leave 1, so long work still
// counts as shown.
QAtomicInt longWorkWindows;

}  // namespace

bool LongWorkWindowShown() { return longWorkWindows.loadRelaxed() > 0; }
void NoteLongWorkWindow(bool made) { longWorkWindows.fetchAndAddRelaxed(made ? 1 : -1); }

void ProgressReporter::Status(const QString &) {}
void ProgressReporter::BeginCancellableSteps(const QString &caption, int maximum, const QString &) {
  BeginSteps(caption, maximum);
}
void ProgressReporter::BeginSteps(const QString &, int) {}
void ProgressReporter::Step(const QString &) {}
void ProgressReporter::EndSteps() {}
bool ProgressReporter::CancelRequested() { return EndRequested(); }

ProgressReporter &Progress() {
  static ProgressReporter silent;
  return Installed() ? *Installed() : silent;
}

void SetProgressReporter(ProgressReporter *reporter) { Installed() = reporter; }
