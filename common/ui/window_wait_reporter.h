// The wait reporter of the program: while a statement runs elsewhere it
// handles the events of every window but the end's signal (whose handler
// waits until the statement has given way), and after a second shows a
// small window with what the program waits for and "Avbryt": modal over the
// modal window open, if any (the editor that saves), else beside the main
// window, which goes on answering.
#pragma once

#include "common/messages/wait_reporter.h"

class WindowWaitReporter : public WaitReporter {
 public:
  void WaitFor(const QString &what, const std::function<bool()> &finished,
               const std::function<void()> &cancel) override;
};

// Installs one WindowWaitReporter for the rest of the process.
void InstallWindowWaitReporter();
