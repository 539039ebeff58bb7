// Whole-file locks between processes.
#pragma once

#include <QString>

namespace platform {

// True when the existing file could be opened for reading and locked
// exclusively at once (an advisory lock that no other process holds); the
// lock is released again before returning. False for a missing file.
bool CanLockFileExclusively(const QString &path);

}  // namespace platform
