// One running program per user: a lock file "Morvik3.lock" in the user's
// runtime folder, held from the start until the end. A restarted program
// waits until the one it replaces has ended: never do two of them have the
// register open at once.
#pragma once

#include <QString>

enum class InstanceLock {
  Taken,          // this process holds the lock
  HeldByAnother,  // a live process holds it
  Unavailable,    // no runtime folder, or the lock file cannot be made
};

// The lock file's path; empty when the user has no runtime folder.
QString SingleInstanceLockPath();

// Takes the lock without waiting. A lock left by a process that no longer
// runs is taken over. Taking it again while held is Taken.
InstanceLock AcquireSingleInstance();
// Gives the lock up, so that a new instance may start.
void ReleaseSingleInstance();

// The environment variable through which a restart tells the new program
// the process id of the one it replaces.
constexpr const char *kRestartOfVariable = "MORVIK_RESTART_OF";
