// Whether another process of the system has ended, and waiting for its end.
#pragma once

#include <QtGlobal>

namespace platform {

// True when no process of that id runs any more (one that has ended but is
// not yet reaped by its parent counts as ended).
bool ProcessEnded(qint64 pid);

// Waits until the process Pid has ended, at most LimitMs; true when it has
// ended or never ran.
bool WaitForProcessEnd(qint64 pid, int limitMs);

}  // namespace platform
