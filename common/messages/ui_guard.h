// The guard around every slot and event-handler body: an exception thrown
// below a button or menu command is shown once in an error box and the
// program goes on (Qt's event loop must never see an exception).
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <utility>

// Shows the message of an exception in an error box (error icon, OK, the
// application title): AppError's text for a person (userMessage; the
// technical message goes to "log.txt" when the two differ), another
// std::exception's what(), a fixed text for anything else. Never throws.
void ShowExceptionBox(std::exception_ptr error);

// Runs body; returns false when it threw (after showing the error box).
// While the program waits for a statement (Waiting().UnderWay()) the body
// is not run and false returned: what a button or an event asks then (an
// accessibility action, which no input filter sees) is set aside as the
// input of the wait is.
bool GuardUiCall(const std::function<void()> &body);

// True while a guarded body runs (one of its dialogs or waits may be
// answering events meanwhile).
bool GuardedBodyUnderWay();

template <typename Body>
bool GuardUi(Body &&body) {
  return GuardUiCall(std::function<void()>(std::forward<Body>(body)));
}
