#include "common/files/file_utils.h"

#include "common/text/format_text.h"
#include "common/text/paths.h"
#include "common/text/system_names.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <unistd.h>
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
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

// The program folder as the start-up named it, when the office shares it
// through its group; empty otherwise.
struct OfficeFolder {
  QMutex lock;
  QString path;
};
OfficeFolder &SharedProgramFolder() {
  static OfficeFolder folder;
  return folder;
}

// The mode that gives the office's group read and write (a folder also its
// search and the set-group-ID bit, which passes the group on to what is made
// in it; a program its owner may run, the group too) and other accounts
// nothing.
mode_t GroupSharedMode(mode_t mode) {
  const mode_t kept = (mode & 07777 & ~S_IRWXO) | S_IRGRP | S_IWGRP;
  if (S_ISDIR(mode)) return kept | S_IXGRP | S_ISGID;
  return mode & S_IXUSR ? kept | S_IXGRP : kept;
}

// Gives Path that mode when this process owns it; true when it has it.
bool ShareOneEntry(const QByteArray &path) {
  struct stat status {};
  if (::lstat(path.constData(), &status) != 0 || S_ISLNK(status.st_mode)) return false;
  const mode_t shared = GroupSharedMode(status.st_mode);
  if (shared == (status.st_mode & 07777)) return true;
  if (status.st_uid != ::geteuid()) return false;
  return ::chmod(path.constData(), shared) == 0;
}

// The folder that holds Path, with its links resolved, and Path's own name
// in it; the folder is empty when it does not exist.
QString ResolvedFolderOf(const QString &path, QString *name) {
  const QFileInfo info(path);
  *name = info.fileName();
  return QFileInfo(info.absolutePath()).canonicalFilePath();
}

// The entries from the folder below Office down to Folder (Folder
// included), outermost first; empty when Folder is not Office or below it.
QStringList FoldersBelow(const QString &office, const QString &folder, bool *inside) {
  QStringList chain;
  *inside = false;
  if (folder == office) {
    *inside = true;
    return chain;
  }
  if (!folder.startsWith(office + QLatin1Char('/'))) return chain;
  *inside = true;
  QString walked = office;
  for (const QString &part : folder.mid(office.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    walked += QLatin1Char('/') + part;
    chain << walked;
  }
  return chain;
}

}  // namespace

bool IsGroupSharedFolder(const QString &folder) {
  struct stat status {};
  if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &status) != 0) return false;
  return S_ISDIR(status.st_mode) && (status.st_mode & S_ISGID) && (status.st_mode & S_IRWXG) == S_IRWXG;
}

bool ShareNewFileWithGroup(const QString &fileName) {
  if (!QFileInfo::exists(fileName)) return false;
  return ShareWithOfficeGroup(fileName);
}

bool InGroupSharedProgramFolder(const QString &path) {
  OfficeFolder &office = SharedProgramFolder();
  QString folder;
  {
    const QMutexLocker locker(&office.lock);
    folder = office.path;
  }
  if (folder.isEmpty() || path.isEmpty()) return false;
  QString name;
  bool inside = false;
  FoldersBelow(folder, ResolvedFolderOf(path, &name), &inside);
  return inside;
}

bool ShareWithOfficeGroup(const QString &path, int descriptor) {
  OfficeFolder &office = SharedProgramFolder();
  QString folder;
  {
    const QMutexLocker locker(&office.lock);
    folder = office.path;
  }
  if (folder.isEmpty() || path.isEmpty()) return true;
  QString name;
  bool inside = false;
  const QStringList chain = FoldersBelow(folder, ResolvedFolderOf(path, &name), &inside);
  if (!inside) return true;
  // The folders on the way are given their rights where this user made
  // them; one another member made is that member's to share.
  for (const QString &below : chain) ShareOneEntry(QFile::encodeName(below));
  if (descriptor >= 0) {
    // A file still open under another name (QSaveFile's temporary one):
    // given its mode before it takes its place.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) return false;
    const mode_t wanted = GroupSharedMode(status.st_mode);
    return wanted == (status.st_mode & 07777) || ::fchmod(descriptor, wanted) == 0;
  }
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return true;
  const QString entry = QFileInfo(path).absoluteFilePath();
  if (!QFileInfo::exists(entry)) return true;
  return ShareOneEntry(QFile::encodeName(entry));
}

void RestrictNewFileModes(const QString &programFolder) {
  // The user's umask, made no looser than 007: other accounts get nothing,
  // and a stricter umask of the user's stays.
  ::umask(::umask(S_IRWXO) | S_IRWXO);
  // The office shares the program folder through a group: what the program
  // makes there is the group's to read and write whatever the umask. In a
  // folder the package made (root's), each new file and folder is given the
  // group's rights as it is made (ShareWithOfficeGroup); in one of the
  // user's own, a default ACL does it where the file system keeps one.
  {
    OfficeFolder &office = SharedProgramFolder();
    const QMutexLocker locker(&office.lock);
    office.path = IsGroupSharedFolder(programFolder) ? QFileInfo(programFolder).canonicalFilePath() : QString();
  }
  if (programFolder.isEmpty() || !QFileInfo(programFolder).isDir()) return;
  ShareNewFilesWithGroup(programFolder);
  QDirIterator folders(programFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
  while (folders.hasNext()) ShareNewFilesWithGroup(folders.next());
}

bool KeepFileToProgramUsers(const QString &fileName) {
  QFileDevice::Permissions users = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  if (InGroupSharedProgramFolder(fileName))
    users |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
  return QFile::setPermissions(fileName, users);
}

namespace {

// Whether this process, as its effective user and groups, may use Path so.
bool MayUse(const QByteArray &path, int mode) { return ::faccessat(AT_FDCWD, path.constData(), mode, AT_EACCESS) == 0; }

// The group part of a refusal in a group-shared folder.
QString GroupAdvice(const QString &folder) {
  struct stat status {};
  if (!IsGroupSharedFolder(folder) || ::stat(QFile::encodeName(folder).constData(), &status) != 0) return QString();
  const struct group *entry = ::getgrgid(status.st_gid);
  const QString group = entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(status.st_gid);
  return FormatText(QStringLiteral(" Programmappen delas av gruppen %s: användaren måste vara med i gruppen "
                                   "%s och därefter logga ut och logga in igen innan programmet startas."),
                    {group, group});
}

}  // namespace

QString ProgramFolderAccessProblem(const QString &folder, const QList<ProgramFolderFile> &files) {
  if (folder.isEmpty()) return QString();
  QString shown = QDir::cleanPath(folder);
  const QByteArray path = QFile::encodeName(shown);
  QString user = GetUserNameStr();
  // An account without a name in the user database is named by its number.
  if (user.isEmpty()) user = QString::number(::geteuid());
  struct stat status {};
  if (::stat(path.constData(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return QString();
  } else if (S_ISDIR(status.st_mode) && MayUse(path, R_OK | W_OK | X_OK)) {
    for (const ProgramFolderFile &file : files) {
      const QString name = ResolvePathNoCase(shown + QLatin1Char('/') + file.name);
      const QByteArray filePath = QFile::encodeName(name);
      struct stat fileStatus {};
      if (::stat(filePath.constData(), &fileStatus) != 0) {
        if (errno == ENOENT) continue;
      } else if (!S_ISREG(fileStatus.st_mode)) {
        return FormatText(QStringLiteral("Filen %s i programmappen %s kan inte läsas: den är ingen vanlig fil."),
                          {QFileInfo(name).fileName(), shown});
      } else if (MayUse(filePath, file.written ? R_OK | W_OK : R_OK)) {
        continue;
      }
      return FormatText(file.written ? QStringLiteral("Filen %s i programmappen %s får inte läsas och skrivas av "
                                                      "användaren %s.")
                                     : QStringLiteral("Filen %s i programmappen %s får inte läsas av användaren %s."),
                        {QFileInfo(name).fileName(), shown, user}) +
             GroupAdvice(shown);
    }
    return QString();
  }
  return FormatText(QStringLiteral("Programmappen %s får inte läsas och skrivas av användaren %s."), {shown, user}) +
         GroupAdvice(shown);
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
