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
};

// Installs one WindowProgressReporter for the rest of the process.
void InstallWindowProgressReporter();
