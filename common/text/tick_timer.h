// A millisecond stopwatch. Each thread has its own: the worker thread and
// the main thread time their work without disturbing each other.
#pragma once

#include <QtGlobal>

// Starts (or restarts) the calling thread's stopwatch.
void StartTickTimer();
// Milliseconds since the calling thread's StartTickTimer, wrapping like a
// 32-bit tick count; 0 when this thread never started it.
quint32 TickTimerElapsed();
