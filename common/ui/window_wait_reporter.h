// The wait reporter of the program: while a statement runs elsewhere it
// handles the events of every window, and after a second shows a
// small window with what the program waits for and "Avbryt": modal over the
// modal window open, if any (the editor that saves), else beside the main
// window, which goes on answering.
#pragma once

#include <functional>

#include "common/messages/wait_reporter.h"

class QObject;

class WindowWaitReporter : public WaitReporter {
 public:
  void WaitFor(const QString &what, const std::function<bool()> &finished,
               const std::function<void()> &cancel) override;
};

// True while the main thread waits in WindowWaitReporter::WaitFor.
bool WindowWaitUnderWay();

// Runs Work now or, while the main thread waits for a statement
// (WindowWaitUnderWay), once that wait is over: work that needs the
// register (the end of the program, which closes the windows and the
// register) then finds it free instead of refused. Until then it looks
// again every few milliseconds; Context's end drops it.
void AfterWindowWait(QObject *context, std::function<void()> work);

// Installs one WindowWaitReporter for the rest of the process.
void InstallWindowWaitReporter();
