#include "platform/folder_removal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include <QFile>

#ifndef STATX_MNT_ID
#define STATX_MNT_ID 0x00001000U
#endif

namespace platform {

namespace {

// Deeper trees are left: every level holds a descriptor open.
constexpr int kMaxDepth = 200;

// Where an open folder lies: its device and, where the system tells it, its
// mount (a bind mount of a folder of the same file system has the same
// device but a mount of its own).
struct MountKey {
  dev_t device = 0;
  bool mountKnown = false;
  quint64 mount = 0;
};

bool KeyOf(int fd, MountKey *key) {
  struct statx info {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_MNT_ID, &info) == 0) {
    key->device = makedev(info.stx_dev_major, info.stx_dev_minor);
    key->mountKnown = (info.stx_mask & STATX_MNT_ID) != 0;
    key->mount = info.stx_mnt_id;
    return true;
  }
  struct stat plain {};
  if (::fstat(fd, &plain) != 0) return false;
  key->device = plain.st_dev;
  key->mountKnown = false;
  return true;
}

bool SameMount(int fd, const MountKey &root) {
  MountKey key;
  if (!KeyOf(fd, &key) || key.device != root.device) return false;
  return !key.mountKnown || !root.mountKnown || key.mount == root.mount;
}

int OpenFolderAt(int at, const char *name) {
  int fd = -1;
  do {
    fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Removes every entry of the open folder Fd that lies on Root's mount and
// closes Fd. True when the folder is empty afterwards.
bool EmptyFolder(int fd, const MountKey &root, int depth) {
  DIR *dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  std::vector<std::string> names;
  while (const dirent *entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const int at = ::dirfd(dir);
  bool empty = true;
  for (const std::string &name : names) {
    struct stat info {};
    if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) empty = false;
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      const int sub = OpenFolderAt(at, name.c_str());
      // What was opened is checked, not the name: a mount point, or a
      // folder swapped for another meanwhile, is left.
      if (sub < 0 || depth >= kMaxDepth || !SameMount(sub, root)) {
        if (sub >= 0) ::close(sub);
        empty = false;
        continue;
      }
      if (!EmptyFolder(sub, root, depth + 1) || ::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0) empty = false;
    } else if (::unlinkat(at, name.c_str(), 0) != 0 && errno != ENOENT) {
      // A file mounted over one of the tree's files stays (EBUSY).
      empty = false;
    }
  }
  ::closedir(dir);
  return empty;
}

}  // namespace

bool RemoveFolderTreeOnItsMount(const QString &parent, const QString &name, uint owner) {
  const QByteArray parentPath = QFile::encodeName(parent);
  const QByteArray entry = QFile::encodeName(name);
  if (entry.isEmpty() || entry.contains('/') || entry == "." || entry == "..") return false;
  int up = -1;
  do {
    up = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (up < 0 && errno == EINTR);
  if (up < 0) return false;
  MountKey root;
  bool removed = false;
  const int fd = KeyOf(up, &root) ? OpenFolderAt(up, entry.constData()) : -1;
  if (fd >= 0) {
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_uid == owner && SameMount(fd, root)) {
      removed = EmptyFolder(fd, root, 0) && ::unlinkat(up, entry.constData(), AT_REMOVEDIR) == 0;
    } else {
      ::close(fd);
    }
  }
  ::close(up);
  return removed;
}

}  // namespace platform
