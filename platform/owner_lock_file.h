// A lock file between processes that names its owner from the moment it
// exists: "pid\napplication\nhost\n" is written to a temporary file beside it
// and then hard-linked to the lock's name, so the lock file is never empty.
// A lock whose owner is a process of this host that no longer runs, and an
// empty or unreadable lock file older than kEmptyLockStaleMs, count as stale
// and are taken over; a lock of a live process is waited for.
#pragma once

#include <QString>

namespace platform {

class OwnerLockFile {
 public:
  static constexpr int kEmptyLockStaleMs = 2000;
  enum class Error { None, Held, CannotCreate };

  // GroupReadable: the lock file may be read by its group whatever the
  // umask, so that the other members of a group sharing its folder see a
  // live owner instead of an unreadable file they would take for stale.
  explicit OwnerLockFile(QString path, bool groupReadable = false);
  ~OwnerLockFile();
  OwnerLockFile(const OwnerLockFile &) = delete;
  OwnerLockFile &operator=(const OwnerLockFile &) = delete;

  // Tries for up to timeoutMs; true when this object holds the lock.
  bool tryLock(int timeoutMs);
  void unlock();
  bool isLocked() const { return locked_; }
  Error error() const { return error_; }

 private:
  bool tryOnce();
  bool isStale() const;

  QString path_;
  bool groupReadable_ = false;
  bool locked_ = false;
  Error error_ = Error::None;
};

}  // namespace platform
