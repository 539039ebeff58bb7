// The wait reporter of the program: while a statement runs elsewhere it
// handles the events of every window, and after a second shows a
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

// True while the main thread waits in WindowWaitReporter::WaitFor: the end
// of the program (end_signals.h), which closes the windows and the register,
// waits until the statement, cancelled by then, has given way.
bool WindowWaitUnderWay();

// Installs one WindowWaitReporter for the rest of the process.
void InstallWindowWaitReporter();
