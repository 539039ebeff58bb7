/*
 * Checks the path helpers, which accept Windows and native paths side by side, and the functions
 * that name the program's folder, files and surroundings. The pure text rules are run over literal
 * paths, with the separator in the result following the base or the path given. Relative paths are
 * the exception: MakeRelativePath writes them with backslashes in both styles, and
 * ExpandRelativePath turns them back. Lookup that ignores case, the program folder and the ini
 * file are checked against real files, so the order of creating and asking matters there.
 */
#include <gtest/gtest.h>

#include "common/text/paths.h"
#include "common/text/program_folder.h"
#include "common/text/system_names.h"
#include "platform/version.h"
#include "tests/support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// Makes missing parent folders first, since opening a file does not create them. An existing file
// is emptied.
void Touch(const QString &path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Sets an environment variable for the scope of the object.
class ScopedEnv {
 public:
  // The old value is read in the initialiser list, before the body overwrites it.
  ScopedEnv(const char *name, const QByteArray &value) : name_(name), old_(qgetenv(name)) {
    qputenv(name, value);
  }
  ~ScopedEnv() { qputenv(name_, old_); }

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char *name_;
  QByteArray old_;
};

}  // namespace

TEST(paths, ExpandRelativePath) {
  // The base decides the style of an expanded path: backslashes below the first, slashes below the
  // second, whatever the relative part uses.
  const char *windows = "C:\\App\\Sub\\";
  const char *native = "/opt/m/";
  struct Case { const char *path; const char *base; const char *out; };
  const Case cases[] = {
      {"\\Db\\x.mdb", windows, "C:\\App\\Sub\\Db\\x.mdb"},
      {"..\\Db\\x.mdb", windows, "C:\\App\\Db\\x.mdb"},
      {"..\\..\\x", windows, "C:\\x"},
      {"..\\..\\..\\..\\x", windows, "C:\\x"},  // never above the root
      {"\\\\srv\\s\\x", windows, "\\\\srv\\s\\x"},
      {"D:\\x", windows, "D:\\x"},
      {"Db\\x.mdb", windows, "Db\\x.mdb"},
      {"..Db\\x", windows, "C:\\App\\Sub\\Db\\x"},
      {"..\\Db/x.mdb", windows, "C:\\App\\Db\\x.mdb"},  // mixed separators
      {"\\x", "C:\\App", "C:\\App\\x"},
      {"", windows, ""},
      {"\\Db\\x.sqlite", native, "/opt/m/Db/x.sqlite"},
      {"..\\Layout\\x.vxb", native, "/opt/Layout/x.vxb"},
      {"../Layout\\x.vxb", native, "/opt/Layout/x.vxb"},
      {"..\\..\\..\\..\\x", native, "/x"},
      {"/srv/data/x.sqlite", native, "/srv/data/x.sqlite"},  // an absolute native path stays
      {"\\\\srv\\s\\x", native, "\\\\srv\\s\\x"},
  };
  // The base is part of the message because the same relative path appears under several bases.
  for (const Case &c : cases)
    EXPECT_EQ(ExpandRelativePath(QString::fromUtf8(c.path), QString::fromUtf8(c.base)),
              QString::fromUtf8(c.out))
        << c.path << " on " << c.base;
}

TEST(paths, MakeRelativePathRoundTrips) {
  struct Case { const char *path; const char *base; const char *out; };
  // A path below the base loses it and starts with a backslash; one outside comes back unchanged.
  // The base must match as a whole folder, so C:\Apps\x is not below C:\App\, though the letters
  // agree. Case is ignored in the Windows row, and the base itself becomes a single backslash.
  const Case cases[] = {
      {"C:\\APP\\Db\\x.mdb", "C:\\App\\", "\\Db\\x.mdb"},
      {"C:\\Apps\\x", "C:\\App\\", "C:\\Apps\\x"},
      {"C:\\App\\", "C:\\App\\", "\\"},
      {"D:\\App\\x", "C:\\App\\", "D:\\App\\x"},
      {"/opt/m/Db/x.sqlite", "/opt/m/", "\\Db\\x.sqlite"},
      {"/opt/mm/x", "/opt/m/", "/opt/mm/x"},
      {"/opt/m\\Db/x.sqlite", "/opt/m/", "\\Db\\x.sqlite"},
      {"", "/opt/m/", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MakeRelativePath(QString::fromUtf8(c.path), QString::fromUtf8(c.base)),
              QString::fromUtf8(c.out))
        << c.path;

  // The native path goes out as "\Db\x.sqlite" and must come back with its slashes.
  const QString native = QStringLiteral("/opt/m/Db/x.sqlite");
  EXPECT_EQ(ExpandRelativePath(MakeRelativePath(native, QStringLiteral("/opt/m/")),
                               QStringLiteral("/opt/m/")),
            native);
}

TEST(paths, EmptyBaseMeansProgramFolder) {
  const QString folder = GetProgramFolder();
  // Neither call passes a base, so both fall back to the program folder.
  EXPECT_EQ(ExpandRelativePath(QStringLiteral("\\Db\\Morvik.sqlite")), folder + QStringLiteral("Db/Morvik.sqlite"));
  EXPECT_EQ(MakeRelativePath(folder + QStringLiteral("Db/Morvik.sqlite")), QStringLiteral("\\Db\\Morvik.sqlite"));
}

TEST(paths, FolderAndFileNameParts) {
  // Whether the last part is a file is judged from the text: "Sub" has no extension and counts as
  // a folder, while "a.txt" is cut off. The flag asks for a trailing separator.
  EXPECT_EQ(ExtractFolderOf(QStringLiteral("C:\\App\\Sub"), false), QStringLiteral("C:\\App\\Sub"));
  EXPECT_EQ(ExtractFolderOf(QStringLiteral("C:\\App\\Sub"), true), QStringLiteral("C:\\App\\Sub\\"));
  EXPECT_EQ(ExtractFolderOf(QStringLiteral("C:\\App\\a.txt"), false), QStringLiteral("C:\\App"));
  EXPECT_EQ(ExtractFolderOf(QStringLiteral("C:\\App\\a.txt"), true), QStringLiteral("C:\\App\\"));
  EXPECT_EQ(ExtractFolderOf(QStringLiteral("/opt/m/a.txt"), true), QStringLiteral("/opt/m/"));
  // A bare file name has an empty folder part, so only the added separator remains. Empty input,
  // next, stays empty and gets none.
  EXPECT_EQ(ExtractFolderOf(QStringLiteral("a.txt"), true), QStringLiteral("/"));
  EXPECT_EQ(ExtractFolderOf(QString(), true), QString());

  EXPECT_EQ(ExtractFileNameEx(QStringLiteral("C:\\x\\Kort.vxb"), true), QStringLiteral("Kort.vxb"));
  EXPECT_EQ(ExtractFileNameEx(QStringLiteral("C:\\x\\Kort.vxb"), false), QStringLiteral("Kort"));
  // The dot belongs to the folder "a.b", so it must not be taken for the start of an extension.
  EXPECT_EQ(ExtractFileNameEx(QStringLiteral("/a.b/Kort"), false), QStringLiteral("Kort"));
  EXPECT_EQ(ExtractFileNameEx(QString(), true), QString());
  EXPECT_EQ(ExtractFileExtNoDot(QStringLiteral("C:\\x\\Kort.vxb")), QStringLiteral("vxb"));
  EXPECT_EQ(ExtractFileExtNoDot(QStringLiteral("/a.b/Kort")), QString());
  // Only the last extension goes, leaving "Kort.tar".
  EXPECT_EQ(RemoveFileExt(QStringLiteral("/a.b/Kort.tar.gz")), QStringLiteral("/a.b/Kort.tar"));
  EXPECT_EQ(RemoveFileExt(QStringLiteral("/a.b/Kort")), QStringLiteral("/a.b/Kort"));
  // The extension is compared without regard to case but as a whole, so "vx" does not match "vxb".
  EXPECT_TRUE(HasFileExt(QStringLiteral("C:\\x\\Kort.vxb"), QStringLiteral("VXB")));
  EXPECT_FALSE(HasFileExt(QStringLiteral("C:\\x\\Kort.vxb"), QStringLiteral("vx")));

  // The separator added is the one the path already uses. A path that ends in one gets no second,
  // and an empty path stays empty.
  EXPECT_EQ(IncludeTrailingBackslashIfAny(QStringLiteral("C:\\App")), QStringLiteral("C:\\App\\"));
  EXPECT_EQ(IncludeTrailingBackslashIfAny(QStringLiteral("/opt/m")), QStringLiteral("/opt/m/"));
  EXPECT_EQ(IncludeTrailingBackslashIfAny(QStringLiteral("/opt/m/")), QStringLiteral("/opt/m/"));
  EXPECT_EQ(IncludeTrailingBackslashIfAny(QString()), QString());
  // A trailing separator does not count as a level of its own, and a root is its own parent.
  EXPECT_EQ(ParentFolderOf(QStringLiteral("C:\\App\\Sub\\")), QStringLiteral("C:\\App\\"));
  EXPECT_EQ(ParentFolderOf(QStringLiteral("C:\\")), QStringLiteral("C:\\"));
  EXPECT_EQ(ParentFolderOf(QStringLiteral("/opt/m")), QStringLiteral("/opt/"));
  EXPECT_EQ(ParentFolderOf(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(paths, ResolvePathNoCase) {
  const QString folder = GetProgramFolder();
  // The two names b.txt and B.txt differ only in case, so this test needs a file system that tells
  // them apart.
  Touch(folder + QStringLiteral("LAYOUT/Kort.VXB"));
  Touch(folder + QStringLiteral("LAYOUT/b.txt"));
  Touch(folder + QStringLiteral("LAYOUT/B.txt"));

  EXPECT_EQ(ResolvePathNoCase(folder + QStringLiteral("layout\\kort.vxb")),
            folder + QStringLiteral("LAYOUT/Kort.VXB"));
  // The exact case wins; otherwise the first entry in sorted order.
  EXPECT_EQ(ResolvePathNoCase(folder + QStringLiteral("layout/b.txt")), folder + QStringLiteral("LAYOUT/b.txt"));
  // "b.TXT" matches neither name exactly, and capital B sorts before small b, so B.txt is chosen.
  EXPECT_EQ(ResolvePathNoCase(folder + QStringLiteral("layout/b.TXT")), folder + QStringLiteral("LAYOUT/B.txt"));
  // A new file below an existing folder lands in that folder.
  EXPECT_EQ(ResolvePathNoCase(folder + QStringLiteral("Layout/Ny.vxb")), folder + QStringLiteral("LAYOUT/Ny.vxb"));
  // The trailing separator survives the lookup.
  EXPECT_EQ(ResolvePathNoCase(folder + QStringLiteral("layout/")), folder + QStringLiteral("LAYOUT/"));

  // A path that does not exist still comes back with "/", so that opening
  // it never names a file with a backslash in its name.
  const QString missing = folder + QStringLiteral("saknas\\x.vxb");
  EXPECT_EQ(ResolvePathNoCase(missing), folder + QStringLiteral("saknas/x.vxb"));
  EXPECT_EQ(ResolvePathNoCase(QString()), QString());
}

TEST(paths, ProgramFolderRule) {
  // The first argument wins whenever it is set. Without it the flag decides: true picks the second
  // argument, false the last.
  EXPECT_EQ(ChooseProgramFolder(QStringLiteral("/var/m"), QStringLiteral("/usr/bin"), true, QStringLiteral("/home/u/.local")),
            QStringLiteral("/var/m"));
  EXPECT_EQ(ChooseProgramFolder(QString(), QStringLiteral("/opt/m"), true, QStringLiteral("/home/u/.local")),
            QStringLiteral("/opt/m"));
  EXPECT_EQ(ChooseProgramFolder(QString(), QStringLiteral("/usr/bin"), false, QStringLiteral("/home/u/.local")),
            QStringLiteral("/home/u/.local"));

  // The variable's folder is made when missing and comes with a trailing separator.
  const QString fresh = TestProgramFolder() + QStringLiteral("/installation/sub");
  // Set before GetProgramFolder is called below, because that call reads the variable and makes
  // both missing folder levels.
  ScopedEnv env("MORVIK_PROGRAM_FOLDER", QFile::encodeName(fresh));
  EXPECT_EQ(GetProgramFolder(), fresh + QLatin1Char('/'));
  EXPECT_TRUE(QFileInfo(fresh).isDir());
  EXPECT_EQ(GetModuleFolder(), GetProgramFolder());
}

TEST(paths, ProgramNameAndIniFile) {
  // The test executable has no extension: its whole name is the program name.
  EXPECT_EQ(GetProgramName(), QStringLiteral("common_tests"));
  EXPECT_EQ(GetProgramBaseName(), GetProgramName());
  EXPECT_EQ(GetModuleFileNameStr(), QCoreApplication::applicationFilePath());

  const QString folder = GetProgramFolder();
  // This check has to come before Touch: with no ini file present the name is built from the
  // program name, and once a file exists its own spelling is returned.
  EXPECT_EQ(GetProgramIniFileName(), folder + QStringLiteral("common_tests.ini"));
  Touch(folder + QStringLiteral("Common_Tests.INI"));
  EXPECT_EQ(GetProgramIniFileName(), folder + QStringLiteral("Common_Tests.INI"));

  // True gives the full version text, false only major and minor joined by a dot.
  EXPECT_EQ(GetProgramVersion(true), QString::fromLatin1(platform::kVersionText));
  EXPECT_EQ(GetProgramVersion(false), QStringLiteral("%1.%2").arg(platform::kVersionMajor).arg(platform::kVersionMinor));
  // With true the program itself comes first, and with false only its arguments are listed,
  // separated by tabs.
  EXPECT_EQ(GetCommandLineTabbed(true).split(QLatin1Char('\t')).first(), QCoreApplication::arguments().first());
  EXPECT_EQ(GetCommandLineTabbed(false), QCoreApplication::arguments().mid(1).join(QLatin1Char('\t')));
}

TEST(paths, SystemNames) {
  const QString computer = GetComputerNameStr();
  // The name is the host name cut at its first dot and holds at most 50 characters.
  EXPECT_FALSE(computer.contains(QLatin1Char('.')));
  EXPECT_TRUE(QSysInfo::machineHostName().startsWith(computer));
  EXPECT_LE(computer.size(), 50);

  // The account comes from the system, not from $USER.
  const QString user = GetUserNameStr();
  {
    ScopedEnv env("USER", "someone-else");
    EXPECT_EQ(GetUserNameStr(), user);
  }
  // The owner of a file just created gives the account name from a second source, independent of
  // GetUserNameStr.
  const QString owned = TestProgramFolder() + QStringLiteral("/owned.txt");
  Touch(owned);
  EXPECT_EQ(user, QFileInfo(owned).owner());

  {
    // Forty characters go in and thirty come out: the domain name is cut, not refused.
    ScopedEnv env("USERDOMAIN", QByteArray(40, 'D'));
    EXPECT_EQ(GetUserDomainName(), QString(30, QLatin1Char('D')));
  }

  const QString temp = GetTempFolder();
  EXPECT_TRUE(temp.endsWith(QLatin1Char('/')));
  EXPECT_TRUE(QFileInfo(temp).isDir());
  // Repeated calls must name the same folder, and the next check shows that it is not the system's
  // temp folder itself.
  EXPECT_EQ(GetTempFolder(), temp);
  EXPECT_NE(QDir(temp), QDir(QDir::tempPath()));

  // The logon check answers false for a name with a domain and a password as well as for a bare
  // name without one.
  EXPECT_FALSE(CheckWindowsLogon(QStringLiteral("DOM\\anna"), QStringLiteral("secret")));
  EXPECT_FALSE(CheckWindowsLogon(QStringLiteral("anna"), QString()));
}
