// Which files of a program folder shared through a group are the group's:
// only what the program makes in that folder, never what it writes
// elsewhere, and only in a folder with the set-group-ID bit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "common/files/file_utils.h"
#include "common/files/save_file.h"
#include "common/text/system_names.h"

namespace {

unsigned ModeOf(const QString &path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}  // namespace

// A user with umask 077 whose program folder an office shares (2770, of the
// office's group): what the program writes elsewhere keeps the user's
// umask (an export in a private folder, a file in the temporary folder, a
// new folder, a PDF in a set-group-ID folder of another of the user's
// groups), while what it makes in the program folder is the group's: files
// 660, folders 2770. A folder the group may write but without the
// set-group-ID bit is not shared: the user list stays its owner's.
TEST(files, GroupRightsOnlyInTheSharedProgramFolder) {
  const auto write = [](const QString &path) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1 && CommitSaveFile(file);
  };
  // Another group than the office's: as root, ids no account has; else the
  // user's own group (the modes are what is checked).
  const bool root = geteuid() == 0;
  const gid_t officeGroup = root ? 64300 : getegid(), otherGroup = root ? 64310 : getegid();
  const auto makeFolder = [](const QString &path, gid_t group, mode_t mode) {
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chown(name.constData(), geteuid(), group) == 0 &&
           ::chmod(name.constData(), mode) == 0;
  };
  QTemporaryDir base;
  ASSERT_TRUE(base.isValid());
  const QString office = base.filePath(QStringLiteral("office")), plain = base.filePath(QStringLiteral("plain")),
                share = base.filePath(QStringLiteral("share")), own = base.filePath(QStringLiteral("own"));
  // Folders beside the program folder whose names begin with its name (an
  // old installation's "/var/lib/morvik-old"): the user's own.
  const QString beside = office + QStringLiteral("2"), old = office + QStringLiteral("-old");
  ASSERT_TRUE(makeFolder(office, officeGroup, 02770));
  ASSERT_TRUE(makeFolder(plain, officeGroup, 0770));
  ASSERT_TRUE(makeFolder(share, otherGroup, 02770));
  ASSERT_TRUE(makeFolder(own, getegid(), 0700));
  ASSERT_TRUE(makeFolder(beside, getegid(), 0700));
  ASSERT_TRUE(makeFolder(old, getegid(), 0700));

  const mode_t before = ::umask(077);
  RestrictNewFileModes(office);
  // The package's program folder is root's, and a member cannot give it a
  // default ACL: the rights come from the program alone.
  ::removexattr(QFile::encodeName(office).constData(), "system.posix_acl_default");
  const QString temporary = GetTempFolder() + QStringLiteral("filemodes-temp.txt");
  const struct {
    const char *what;
    QString path;
    bool folder;
    unsigned mode;
  } cases[] = {
      {"an export in a private folder", own + QStringLiteral("/export.txt"), false, 0600},
      {"a file in the temporary folder", temporary, false, 0600},
      {"a new folder elsewhere", own + QStringLiteral("/Utdrag/2026"), true, 0700},
      {"a PDF in a set-group-ID folder of another group", share + QStringLiteral("/kort.pdf"), false, 0600},
      {"a file in a folder beside the program folder", beside + QStringLiteral("/kort.pdf"), false, 0600},
      {"a new folder in a folder beside it", old + QStringLiteral("/Utdrag"), true, 0700},
      {"a file in that folder", old + QStringLiteral("/Utdrag/lista.txt"), false, 0600},
      {"a file in the program folder", office + QStringLiteral("/log.txt"), false, 0660},
      {"a new folder in the program folder", office + QStringLiteral("/Image/4/3"), true, 02770},
      {"a file in it", office + QStringLiteral("/Image/4/3/001234.jpg"), false, 0660},
  };
  for (const auto &c : cases)
    EXPECT_TRUE(c.folder ? ForceFolder(c.path) : write(c.path)) << c.what;
  const bool userList = write(office + QStringLiteral("/User.enc")) &&
                        KeepFileToProgramUsers(office + QStringLiteral("/User.enc"));
  // The same program folder without the set-group-ID bit: not shared.
  RestrictNewFileModes(plain);
  const bool plainList = write(plain + QStringLiteral("/User.enc")) &&
                         KeepFileToProgramUsers(plain + QStringLiteral("/User.enc")) &&
                         ForceFolder(plain + QStringLiteral("/Image/4"));
  const mode_t after = ::umask(before);
  RestrictNewFileModes(QString());

  EXPECT_EQ(after, 077u);
  for (const auto &c : cases) EXPECT_EQ(ModeOf(c.path), c.mode) << c.what;
  EXPECT_EQ(ModeOf(office + QStringLiteral("/Image")), 02770u);
  ASSERT_TRUE(userList && plainList);
  EXPECT_EQ(ModeOf(office + QStringLiteral("/User.enc")), 0660u);
  EXPECT_FALSE(IsGroupSharedFolder(plain));
  EXPECT_EQ(ModeOf(plain + QStringLiteral("/User.enc")), 0600u);
  EXPECT_EQ(ModeOf(plain + QStringLiteral("/Image/4")) & S_ISGID, 0u);
  QFile::remove(temporary);
}

