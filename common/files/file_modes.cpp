#include "common/files/file_utils.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// A folder's default POSIX ACL as the kernel keeps it (the extended
// attribute "system.posix_acl_default"): a version, then entries of tag,
// permissions and id. The three entries of a minimal ACL: the owner, the
// group and others.
struct AclEntry {
  quint16 tag;
  quint16 permissions;
  quint32 id;
};
struct MinimalAcl {
  quint32 version;
  AclEntry entries[3];
};
static_assert(sizeof(MinimalAcl) == 28, "the kernel's ACL layout");
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// Files and folders made in Folder from now on give the owner and the group
// read and write (and a folder's search) and others nothing, whatever the
// umask. A folder with a default ACL of its own keeps it; false where the
// file system keeps none.
bool ShareNewFilesWithGroup(const QString &folder) {
  const QByteArray path = QFile::encodeName(folder);
  if (getxattr(path.constData(), kDefaultAcl, nullptr, 0) > 0) return true;
  constexpr quint32 kNoId = 0xFFFFFFFFu;
  const MinimalAcl acl{2, {{0x01, 07, kNoId}, {0x04, 07, kNoId}, {0x20, 0, kNoId}}};
  return setxattr(path.constData(), kDefaultAcl, &acl, sizeof acl, 0) == 0;
}

// In a program folder that the office shares through its group, the umask
// keeps the user's bits for the owner, gives the group read and write and
// others nothing. (A default ACL cannot do that there: only the folder's
// owner, root for the installed program, may set one.) Files the program
// writes outside the program folder are then its user's group's too.
void ShareProgramFolderThroughUmask(const QString &programFolder, mode_t user) {
  if (IsGroupSharedFolder(programFolder)) ::umask((user & S_IRWXU) | S_IRWXO);
}

}  // namespace

bool IsGroupSharedFolder(const QString &folder) {
  struct stat status {};
  if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) && (status.st_mode & S_ISGID) && (status.st_mode & S_IRWXG) == S_IRWXG;
}

bool ShareNewFileWithGroup(const QString &fileName) {
  const QByteArray path = QFile::encodeName(fileName);
  struct stat status {};
  if (::stat(path.constData(), &status) != 0) return false;
  if (!IsGroupSharedFolder(QFileInfo(fileName).absolutePath())) return true;
  const mode_t shared = (status.st_mode & 07777) | S_IRGRP | S_IWGRP;
  return shared == (status.st_mode & 07777) || ::chmod(path.constData(), shared) == 0;
}

void RestrictNewFileModes(const QString &programFolder) {
  // The user's umask, made no looser than 007: other accounts get nothing,
  // and a stricter umask of the user's stays.
  const mode_t user = ::umask(S_IRWXO);
  ::umask(user | S_IRWXO);
  // The office shares the program folder through a group: what is made
  // there is the group's to read and write whatever the umask.
  if (programFolder.isEmpty() || !QFileInfo(programFolder).isDir()) return;
  ShareProgramFolderThroughUmask(programFolder, user);
  ShareNewFilesWithGroup(programFolder);
  QDirIterator folders(programFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
  while (folders.hasNext()) ShareNewFilesWithGroup(folders.next());
}

bool KeepFileToProgramUsers(const QString &fileName) {
  QFileDevice::Permissions users = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (IsGroupSharedFolder(QFileInfo(fileName).absolutePath()))
    users |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
  return QFile::setPermissions(fileName, users);
}

QStringList FilesOthersCanRead(const QStringList &fileNames) {
  QStringList open;
  for (const QString &name : fileNames) {
    if (name.isEmpty()) continue;
    const QFileInfo info(name);
    if (info.exists() && (info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther)))
      open << info.absoluteFilePath();
  }
  return open;
}
