// A logout or a shutdown ends the program with SIGTERM or SIGHUP: it then
// ends as "Avsluta" ends it, without a question (the main window closes and
// saves its settings, every open dialog with it, the register is closed
// and the private temporary folder removed) instead of dying on the spot.
#pragma once

#include <functional>

// From now on each SIGTERM and SIGHUP asks for the end at once (RequestEnd
// of common/messages/end_request.h, in the signal handler: a long command
// sees it and stops although the main thread is busy) and runs End on the
// main thread, between two events (never inside a statement, nor while the
// main thread waits for one in WindowWaitReporter: then once that wait is
// over). Every signal runs End again, unless End is still running. Call
// once, on the main thread, with the application running.
void InstallEndSignals(std::function<void()> end);

// What End does for the program: every open dialog is closed, the main
// window closed (its settings saved), and the event loops end.
void EndAsQuit();
