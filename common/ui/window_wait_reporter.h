// The wait reporter of the program: while a statement runs elsewhere the
// wait is the only work. The windows go on painting, moving and resizing,
// but the input to them (mouse buttons, keys, the wheel, shortcuts, a
// window's close request) is set aside, with a beep for a press; the main
// window's close request is taken up once the wait has ended. After a
// second a small window shows what the program waits for with "Avbryt":
// modal over the modal window open, if any (the editor that saves), else
// beside the main window. A wait begun during another (an event handled
// meanwhile) shows its window within the other's, and the "Avbryt" of
// either answers at once.
#pragma once

#include <functional>

#include "common/messages/wait_reporter.h"

class QObject;

class WindowWaitReporter : public WaitReporter {
 public:
  void WaitFor(const QString &what, const std::function<bool()> &finished,
               const std::function<void()> &cancel) override;
  bool UnderWay() const override;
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
