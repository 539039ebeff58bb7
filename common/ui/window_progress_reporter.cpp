/*
 * Passes each reporter call on to the status and progress window functions, keeping no state of
 * its own.
 */
#include "common/ui/window_progress_reporter.h"

#include "common/ui/status_windows.h"

void WindowProgressReporter::Status(const QString &text) {
  // An empty text means the status is over, so it closes the window.
  if (text.isEmpty())
    CloseDispStatus();
  else
    SetDispStatusText(text, false);
}

void WindowProgressReporter::BeginSteps(const QString &caption, int maximum) { ShowProgressDlg(caption, maximum); }

void WindowProgressReporter::BeginCancellableSteps(const QString &caption, int maximum,
                                                   const QString &cancelText) {
  ShowProgressDlgAbortable(caption, maximum, cancelText);
}

void WindowProgressReporter::Step(const QString &text) {
  if (text.isEmpty())
    StepProgress();
  else
    StepProgressDlg(text);
}

void WindowProgressReporter::EndSteps() { CloseProgressDlg(); }

// Either flag is enough, and each stays set after its window closes, until the next show that
// clears it.
bool WindowProgressReporter::CancelRequested() { return ProgressAborted() || DispStatusAborted(); }

void InstallWindowProgressReporter() {
  // Static because the reporter is handed over by address and must outlive this call.
  static WindowProgressReporter reporter;
  SetProgressReporter(&reporter);
}
