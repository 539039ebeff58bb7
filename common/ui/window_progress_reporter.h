// The progress reporter of the program: status texts in the status window,
// counted steps in the progress window, a cancel poll on either's Cancel.
#pragma once

#include "common/messages/progress_reporter.h"

class WindowProgressReporter : public ProgressReporter {
 public:
  void Status(const QString &text) override;
  void BeginSteps(const QString &caption, int maximum) override;
  void BeginCancellableSteps(const QString &caption, int maximum, const QString &cancelText) override;
  void Step(const QString &text) override;
  void EndSteps() override;
  bool CancelRequested() override;
  // Handles the events of every window but the end's signal (which waits
  // until the statement has given way), and after a second shows a small
  // window with What and "Avbryt": modal over the modal window open, if
  // any (the editor that saves), else beside the main window, which goes on
  // answering.
  void WaitFor(const QString &what, const std::function<bool()> &finished,
               const std::function<void()> &cancel) override;
};

// Installs one WindowProgressReporter for the rest of the process.
void InstallWindowProgressReporter();
