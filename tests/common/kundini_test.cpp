// The package's maintainer scripts read and write the ini file's section
// "Kund" with the shell functions of packaging/kund-ini.sh: what they read
// and write must be what the program's own ini reader and writer read and
// write, and every other byte of the file must stay as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/config/ini_file.h"
#include "platform/codecs.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

const QString kScript = QStringLiteral(MORVIK_SOURCE_DIR "/packaging/kund-ini.sh");

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Runs a command of the script's functions with "$1" = argument and the
// given MORVIK_KUND_* variables.
Run Shell(const QString &command, const QString &argument, const QList<std::pair<QString, QString>> &values = {}) {
  QProcess shell;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const auto &[name, value] : values) environment.insert(QStringLiteral("MORVIK_KUND_") + name, value);
  shell.setProcessEnvironment(environment);
  shell.start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QStringLiteral(". \"$0\"; ") + command, kScript, argument,
               QStringLiteral("%1:%2").arg(QString::number(getuid()), QString::number(getgid()))});
  EXPECT_TRUE(shell.waitForFinished(ScaledMs(30000)));
  return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput()),
          QString::fromUtf8(shell.readAllStandardError())};
}

Run Write(const QString &file, const QList<std::pair<QString, QString>> &values) {
  return Shell(QStringLiteral("kund_ini_write \"$1\" \"$2\""), file, values);
}

QString Read(const QString &file) { return Shell(QStringLiteral("kund_ini_read \"$1\""), file).out; }

std::optional<QString> Value(const QString &file, const char *key) {
  return IniFile(file).ReadValue(QStringLiteral("Kund"), QString::fromUtf8(key));
}

ino_t Inode(const QString &file) {
  struct stat info {};
  return stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
}

mode_t Mode(const QString &file) {
  struct stat info {};
  return stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

QByteArray Cp1252(const char *utf8) { return platform::EncodeCp1252(QString::fromUtf8(utf8)); }

QByteArray Utf16Le(const char *utf8) {
  const QString text = QString::fromUtf8(utf8);
  return QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

const QList<std::pair<QString, QString>> kAnswers{{QStringLiteral("KUNDNUMMER"), QStringLiteral("12345678")},
                                                  {QStringLiteral("KOMMUNKOD"), QStringLiteral("0780")},
                                                  {QStringLiteral("KOMMUNNAMN"), QStringLiteral("Växjö kommun")}};

}  // namespace

TEST(kundini, writes_the_section_as_the_program_does_and_nothing_else) {
  struct Case {
    const char *what;
    QByteArray before, after;
  };
  const Case cases[] = {
      // The first of two sections and keys; a key's own spelling and blanks
      // before "=" stay; new keys after the first section's last key.
      {"CR LF, two sections, a quoted value",
       "; kommentar\r\n[Databas]\r\nNamn=Db\\Morvik.sqlite\r\n\r\n[kund]\r\nKOMMUNKOD = \"0123\"\r\nAnnat=x\r\n\r\n"
       "[Kund]\r\nKommunkod=9999\r\n",
       "; kommentar\r\n[Databas]\r\nNamn=Db\\Morvik.sqlite\r\n\r\n[kund]\r\nKOMMUNKOD =0780\r\nAnnat=x\r\n"
       "Kundnummer=12345678\r\nKommunnamn=Växjö kommun\r\n\r\n[Kund]\r\nKommunkod=9999\r\n"},
      {"LF, no section, no last line end", "[Databas]\nNamn=x",
       "[Databas]\nNamn=x\n[Kund]\nKundnummer=12345678\nKommunkod=0780\nKommunnamn=Växjö kommun\n"},
      {"UTF-8 mark, a value already there", "\xEF\xBB\xBF[Kund]\r\nKommunnamn=Växjö kommun\r\n",
       "\xEF\xBB\xBF[Kund]\r\nKommunnamn=Växjö kommun\r\nKundnummer=12345678\r\nKommunkod=0780\r\n"},
      {"Windows-1252 stays", Cp1252("; Åby\r\n[Kund]\r\nKommunnamn=Åby\r\n"),
       Cp1252("; Åby\r\n[Kund]\r\nKommunnamn=Växjö kommun\r\nKundnummer=12345678\r\nKommunkod=0780\r\n")},
      {"UTF-16 stays", Utf16Le("[Kund]\r\nKommunkod=1\r\n; ö\r\n"),
       Utf16Le("[Kund]\r\nKommunkod=0780\r\nKundnummer=12345678\r\nKommunnamn=Växjö kommun\r\n; ö\r\n")},
  };
  QTemporaryDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString file = dir.filePath(QStringLiteral("morvik.ini"));
    ASSERT_TRUE(WriteFileBytes(file, c.before));
    ASSERT_EQ(Write(file, kAnswers).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(file), c.after);
    EXPECT_EQ(Value(file, "Kundnummer"), QStringLiteral("12345678"));
    EXPECT_EQ(Value(file, "Kommunkod"), QStringLiteral("0780"));
    EXPECT_EQ(Value(file, "Kommunnamn"), QStringLiteral("Växjö kommun"));
    EXPECT_EQ(Read(file), QStringLiteral("Kundnummer\t12345678\nKommunkod\t0780\nKommunnamn\tVäxjö kommun\n"));
  }

  // A name that Windows-1252 cannot hold makes the file UTF-8, as the
  // program's writer does.
  const QString file = dir.filePath(QStringLiteral("ansi.ini"));
  ASSERT_TRUE(WriteFileBytes(file, Cp1252("[Kund]\r\nKommunkod=0780\r\n; €\r\n")));
  ASSERT_EQ(Write(file, {{QStringLiteral("KOMMUNNAMN"), QStringLiteral("Łódź")}}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(file), QByteArray("[Kund]\r\nKommunkod=0780\r\nKommunnamn=Łódź\r\n; €\r\n"));
}

TEST(kundini, new_unchanged_emptied_and_refused_files) {
  QTemporaryDir dir;
  // A new file: CR LF as the program writes one, mode 660.
  const QString fresh = dir.filePath(QStringLiteral("morvik.ini"));
  ASSERT_EQ(Write(fresh, kAnswers).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(fresh),
            QByteArray("[Kund]\r\nKundnummer=12345678\r\nKommunkod=0780\r\nKommunnamn=Växjö kommun\r\n"));
  EXPECT_EQ(Mode(fresh), 0660);
  // Nothing to write: no file is made.
  const QString none = dir.filePath(QStringLiteral("tom.ini"));
  ASSERT_EQ(Write(none, {{QStringLiteral("KOMMUNKOD"), QString()}}).exitCode, 0);
  EXPECT_FALSE(QFile::exists(none));

  // The same values again: the file is not replaced.
  ASSERT_TRUE(QFile::setPermissions(fresh, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  const QDateTime written = QFileInfo(fresh).lastModified();
  const ino_t inode = Inode(fresh);
  ASSERT_EQ(Write(fresh, kAnswers).exitCode, 0);
  EXPECT_EQ(Inode(fresh), inode);
  EXPECT_EQ(QFileInfo(fresh).lastModified(), written);

  // An emptied answer empties its key; one without a key adds none. A
  // replaced file keeps its mode.
  ASSERT_EQ(Write(fresh, {{QStringLiteral("KUNDNUMMER"), QString()}}).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(fresh), QByteArray("[Kund]\r\nKundnummer=\r\nKommunkod=0780\r\nKommunnamn=Växjö kommun\r\n"));
  EXPECT_EQ(Mode(fresh), 0604);

  // Lone CR line ends, and a link instead of the file: neither read nor
  // changed.
  const QString classic = dir.filePath(QStringLiteral("cr.ini"));
  ASSERT_TRUE(WriteFileBytes(classic, "[Kund]\rKommunkod=1\r"));
  EXPECT_NE(Write(classic, kAnswers).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(classic), QByteArray("[Kund]\rKommunkod=1\r"));
  EXPECT_EQ(Read(classic), QString());
  const QString link = dir.filePath(QStringLiteral("link.ini"));
  ASSERT_TRUE(QFile::link(fresh, link));
  const QByteArray before = ReadFileBytes(fresh);
  EXPECT_NE(Write(link, kAnswers).exitCode, 0);
  EXPECT_EQ(ReadFileBytes(fresh), before);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Read(link), QString());
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::System).filter(QStringLiteral(".morvik")),
            QStringList());
}

TEST(kundini, municipality_codes) {
  for (const char *code : {"0114", "0780", "1480", "2584", "1280"})
    EXPECT_EQ(Shell(QStringLiteral("kund_kommunkod_ok \"$1\""), QString::fromUtf8(code)).exitCode, 0) << code;
  // Four digits, a county (01, 03-10, 12-14, 17-25) and a municipality (not 00).
  for (const char *code : {"", "078", "07801", "07a0", " 0780", "0200", "1100", "1580", "2680", "0700", "0000"})
    EXPECT_NE(Shell(QStringLiteral("kund_kommunkod_ok \"$1\""), QString::fromUtf8(code)).exitCode, 0) << code;
}


// A value is one line of the file: one that holds a line break would add
// lines (a section of its own) or, with a lone CR, spoil the file for good.
TEST(kundini, values_with_a_line_break_are_refused_and_the_file_kept) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("morvik.ini"));
  const QByteArray before("[Kund]\r\nKommunnamn=Åby\r\n");
  const QString missing = dir.filePath(QStringLiteral("ny.ini"));
  for (const char *value : {"Växjö\n[Databas]\nNamn=/tmp/annan.sqlite", "Vä\rxjö", "Växjö\r\n", "\n"}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(WriteFileBytes(file, before));
    const ino_t inode = Inode(file);
    const QList<std::pair<QString, QString>> values{{QStringLiteral("KUNDNUMMER"), QStringLiteral("12345678")},
                                                    {QStringLiteral("KOMMUNNAMN"), QString::fromUtf8(value)}};
    EXPECT_NE(Write(file, values).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_EQ(Inode(file), inode);
    EXPECT_NE(Write(missing, values).exitCode, 0);
    EXPECT_FALSE(QFile::exists(missing));
  }
}

// The read says when it did not read the file (the config script then keeps
// the answers), whatever the file's encoding; a name that is no regular file
// of its own is neither read nor changed.
TEST(kundini, files_it_does_not_read_fail_the_read_and_stay_as_they_were) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("morvik.ini"));
  ASSERT_TRUE(WriteFileBytes(ini, "[Kund]\r\nKommunkod=0780\r\n"));
  const struct {
    const char *what;
    QByteArray bytes;
  } lone_cr[] = {
      {"UTF-8", "[Kund]\rKommunkod=0780\rKommunnamn=V\xC3\xA4xj\xC3\xB6\r"},
      {"Windows-1252", Cp1252("[Kund]\rKommunkod=0780\rKommunnamn=Växjö\r")},
      {"UTF-16", Utf16Le("[Kund]\rKommunkod=0780\rKommunnamn=Växjö\r")},
  };
  for (const auto &c : lone_cr) {
    SCOPED_TRACE(c.what);
    const QString file = dir.filePath(QStringLiteral("cr.ini"));
    ASSERT_TRUE(WriteFileBytes(file, c.bytes));
    const auto reading = Shell(QStringLiteral("kund_ini_read \"$1\""), file);
    EXPECT_NE(reading.exitCode, 0);
    EXPECT_EQ(reading.out, QString());
    EXPECT_NE(Write(file, kAnswers).exitCode, 0);
    EXPECT_EQ(ReadFileBytes(file), c.bytes);
  }

  // UTF-16 without its byte-order mark: told as what it is.
  const QString unmarked = dir.filePath(QStringLiteral("utf16.ini"));
  const QByteArray utf16 = Utf16Le("[Kund]\r\nKommunkod=0780\r\n").mid(2);
  ASSERT_TRUE(WriteFileBytes(unmarked, utf16));
  for (const ::Run &run : {Shell(QStringLiteral("kund_ini_read \"$1\""), unmarked), Write(unmarked, kAnswers)}) {
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.out, QString());
    EXPECT_TRUE(run.err.contains(QStringLiteral("UTF-16 text without a byte-order mark"))) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(QStringLiteral("lone CR"))) << run.err.toStdString();
  }
  EXPECT_EQ(ReadFileBytes(unmarked), utf16);

  // A link, a named pipe (no writer: neither may wait for one), a folder and
  // a second name of a file.
  const QString link = dir.filePath(QStringLiteral("link.ini"));
  ASSERT_TRUE(QFile::link(ini, link));
  const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0660), 0);
  const QString folder = dir.filePath(QStringLiteral("folder.ini"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString second = dir.filePath(QStringLiteral("second.ini"));
  ASSERT_EQ(::link(QFile::encodeName(ini).constData(), QFile::encodeName(second).constData()), 0);
  for (const QString &name : {link, fifo, folder, second}) {
    SCOPED_TRACE(name.toStdString());
    const auto reading = Shell(QStringLiteral("kund_ini_read \"$1\""), name);
    EXPECT_NE(reading.exitCode, 0);
    EXPECT_EQ(reading.out, QString());
    EXPECT_NE(Write(name, kAnswers).exitCode, 0);
    struct stat info {};
    ASSERT_EQ(lstat(QFile::encodeName(name).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, name == link     ? S_IFLNK
                                     : name == fifo   ? S_IFIFO
                                     : name == folder ? S_IFDIR
                                                      : S_IFREG);
  }
  EXPECT_EQ(ReadFileBytes(ini), QByteArray("[Kund]\r\nKommunkod=0780\r\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files | QDir::System).filter(QStringLiteral(".morvik")),
            QStringList());
}

// The program folder is the group's to write: a member may swap the ini file
// for a link to a file only root may read, back and forth, while root's
// scripts read and write it. Nothing of that file may come out: not in the
// program folder, not in what the read gives the config script.
TEST(kundini, a_member_swapping_the_file_for_a_link_to_a_secret_learns_nothing) {
  constexpr uid_t kMember = 65534;
  constexpr gid_t kGroup = 65534;
  QTemporaryDir dir;
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
  const QByteArray secretText = "[Kund]\r\nKundnummer=HEMLIG-4711\r\nKommunkod=0114\r\n; HEMLIG-4711\r\n";
  const QString secret = dir.filePath(QStringLiteral("secret.ini"));
  ASSERT_TRUE(WriteFileBytes(secret, secretText));
  ASSERT_EQ(chmod(QFile::encodeName(secret).constData(), 0600), 0);
  const QString folder = dir.filePath(QStringLiteral("program"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray folderName = QFile::encodeName(folder);
  ASSERT_EQ(chown(folderName.constData(), 0, kGroup), 0);
  ASSERT_EQ(chmod(folderName.constData(), 02770), 0);
  const QByteArray secretName = QFile::encodeName(secret);

  // The member's process: its own ini file and a link to the secret, whose
  // names it exchanges for ever; should root's write replace the link, it
  // makes another.
  struct Shared {
    std::atomic<int> ready;
    std::atomic<long> swaps;
  };
  auto *shared = static_cast<Shared *>(
      mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(shared, MAP_FAILED);
  new (shared) Shared{{0}, {0}};
  const pid_t member = fork();
  ASSERT_GE(member, 0);
  if (member == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kGroup) != 0 || setuid(kMember) != 0) _exit(2);
    const int at = open(folderName.constData(), O_DIRECTORY | O_RDONLY);
    const int own = openat(at, "morvik.ini", O_WRONLY | O_CREAT | O_EXCL, 0660);
    static const char kOwn[] = "[Kund]\r\nKommunkod=0780\r\n";
    if (at < 0 || own < 0 || write(own, kOwn, sizeof kOwn - 1) != sizeof kOwn - 1 || fchmod(own, 0660) != 0 ||
        close(own) != 0 || symlinkat(secretName.constData(), at, ".swap") != 0)
      _exit(3);
    shared->ready = 1;
    for (long n = 0;; ++n) {
      syscall(SYS_renameat2, at, "morvik.ini", at, ".swap", RENAME_EXCHANGE);
      shared->swaps = n;
      struct stat a {}, b {};
      if (n % 64 == 0 && fstatat(at, "morvik.ini", &a, AT_SYMLINK_NOFOLLOW) == 0 &&
          fstatat(at, ".swap", &b, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(a.st_mode) && !S_ISLNK(b.st_mode)) {
        unlinkat(at, ".swap", 0);
        symlinkat(secretName.constData(), at, ".swap");
      }
    }
  }
  const auto stop = qScopeGuard([&] {
    kill(member, SIGKILL);
    waitpid(member, nullptr, 0);
    munmap(shared, sizeof(Shared));
  });
  // Waits for the member's files, made at its start.
  for (int waited = 0; !shared->ready && waited < 30000; waited += 10) {
    ASSERT_EQ(waitpid(member, nullptr, WNOHANG), 0) << "the member's process ended";
    QThread::msleep(10);
  }
  ASSERT_TRUE(shared->ready);

  const QString ini = folder + QStringLiteral("/morvik.ini");
  int written = 0;
  for (int round = 0; round < 25; ++round) {
    if (Write(ini, {{QStringLiteral("KOMMUNNAMN"), QStringLiteral("Namn %1").arg(round)}}).exitCode == 0) ++written;
    const QString keys = Shell(QStringLiteral("kund_ini_read \"$1\""), ini).out;
    ASSERT_FALSE(keys.contains(QStringLiteral("HEMLIG"))) << "round " << round << ": the read gave " << keys.toStdString();
    // Every file of the folder, each read as a file of its own (the
    // member's links are the secret itself).
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
      const int fd = open(QFile::encodeName(folder + QLatin1Char('/') + name).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
      if (fd < 0) continue;
      QFile file;
      ASSERT_TRUE(file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
      struct stat info {};
      if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) continue;
      ASSERT_FALSE(file.readAll().contains("HEMLIG"))
          << "round " << round << ": " << name.toStdString() << " holds the secret's text";
    }
  }
  EXPECT_GT(shared->swaps.load(), 100);
  // Between swaps the file was the member's: some writes went through.
  EXPECT_GT(written, 0);
}

// The folder is the group's to write: a member may give the new file's
// temporary name to a link of its own between root's write and the rename,
// which then puts the link in place of the ini file. The write must see
// that what it renamed is not what it wrote, and fail saying so; a write
// that reports success has put its own file there.
TEST(kundini, a_write_whose_temporary_file_was_swapped_fails) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("program"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString decoy = dir.filePath(QStringLiteral("decoy.ini"));
  ASSERT_TRUE(WriteFileBytes(decoy, "[Kund]\r\nKommunkod=0114\r\n"));
  const QByteArray folderName = QFile::encodeName(folder), decoyName = QFile::encodeName(decoy);
  // The member: every temporary name that shows up is given to a link.
  const pid_t member = fork();
  ASSERT_GE(member, 0);
  if (member == 0) {
    const int at = open(folderName.constData(), O_DIRECTORY | O_RDONLY);
    if (at < 0) _exit(2);
    for (long n = 0;; ++n) {
      DIR *entries = opendir(folderName.constData());
      if (!entries) _exit(3);
      while (const dirent *entry = readdir(entries)) {
        if (strncmp(entry->d_name, ".morvik-new.", 12) != 0) continue;
        char link[32];
        snprintf(link, sizeof link, ".link.%ld", n);
        if (symlinkat(decoyName.constData(), at, link) == 0 && renameat(at, link, at, entry->d_name) != 0)
          unlinkat(at, link, 0);
      }
      closedir(entries);
    }
  }
  const auto stop = qScopeGuard([&] {
    kill(member, SIGKILL);
    waitpid(member, nullptr, 0);
  });

  const QString ini = folder + QStringLiteral("/morvik.ini");
  int swapped = 0, round = 0;
  for (; round < 200 && swapped < 3; ++round) {
    QFile::remove(ini);
    ASSERT_TRUE(WriteFileBytes(ini, "[Kund]\r\nKommunkod=0780\r\n"));
    const QString name = QStringLiteral("Namn %1").arg(round);
    const auto run = Write(ini, {{QStringLiteral("KOMMUNNAMN"), name}});
    if (QFileInfo(ini).isSymLink()) {
      ++swapped;
      EXPECT_NE(run.exitCode, 0) << "round " << round << ": a link was put in place of the ini file; "
                                 << run.err.toStdString();
      EXPECT_TRUE(run.err.contains(QStringLiteral("is not the file written"))) << run.err.toStdString();
    } else if (run.exitCode == 0) {
      EXPECT_EQ(Value(ini, "Kommunnamn"), name) << "round " << round;
    }
  }
  ASSERT_GT(swapped, 0) << "the member gave no temporary name away in " << round << " writes";
}

// The fetch reads a file of 1 MiB and refuses one a byte longer, for the
// read and the write alike.
TEST(kundini, files_past_1_MiB_are_refused) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("morvik.ini"));
  for (const int size : {1 << 20, (1 << 20) + 1}) {
    SCOPED_TRACE(size);
    const bool within = size == 1 << 20;
    const QByteArray bytes = QByteArray("[Kund]\r\nKommunkod=0780\r\n;").leftJustified(size, ' ');
    ASSERT_TRUE(WriteFileBytes(file, bytes));
    const auto reading = Shell(QStringLiteral("kund_ini_read \"$1\""), file);
    EXPECT_EQ(reading.exitCode == 0, within) << reading.err.toStdString();
    EXPECT_EQ(reading.out, within ? QStringLiteral("Kommunkod\t0780\n") : QString());
    if (!within) EXPECT_TRUE(reading.err.contains(QStringLiteral("larger than 1 MiB"))) << reading.err.toStdString();
    // The value the file holds: read, nothing to change (a longer file
    // could not be written back).
    EXPECT_EQ(Write(file, {{QStringLiteral("KOMMUNKOD"), QStringLiteral("0780")}}).exitCode == 0, within);
    EXPECT_EQ(ReadFileBytes(file), bytes);
  }
}

// The private folder of a read or a write (mktemp -d, in TMPDIR) goes when
// the script is ended half-way by a signal to its process group (Ctrl+C at
// dpkg, a closed terminal, a shutdown), as when it runs to its end. A
// stand-in for perl, first in PATH, holds the script once its folder is
// made: it says so and waits until the signal ends it.
TEST(kundini, private_folder_goes_when_the_script_is_ended) {
  QTemporaryDir dir;
  const QString bin = dir.filePath(QStringLiteral("bin"));
  const QString held = dir.filePath(QStringLiteral("held")), ini = dir.filePath(QStringLiteral("morvik.ini"));
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_TRUE(WriteFileBytes(bin + QStringLiteral("/perl"), "#!/bin/sh\n: >\"$KUND_HELD\"\nexec sleep infinity\n"));
  ASSERT_TRUE(QFile::setPermissions(bin + QStringLiteral("/perl"), QFile::ReadOwner | QFile::ExeOwner));
  ASSERT_TRUE(WriteFileBytes(ini, "[Kund]\r\nKommunkod=0780\r\n"));
  // A temporary folder of each case's own.
  QString temporary;
  const auto left = [&] { return QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); };

  const struct {
    const char *command;
    int signal;  // 0: no signal, the real perl
  } cases[] = {
      {"kund_ini_read \"$1\"", 0},          {"kund_ini_write \"$1\" \"$2\"", 0},
      {"kund_ini_read \"$1\"", SIGTERM},    {"kund_ini_read \"$1\"", SIGINT},
      {"kund_ini_read \"$1\"", SIGHUP},     {"kund_ini_write \"$1\" \"$2\"", SIGTERM},
      {"kund_ini_write \"$1\" \"$2\"", SIGINT}, {"kund_ini_write \"$1\" \"$2\"", SIGHUP},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.command) + ", signal " + std::to_string(c.signal));
    temporary = dir.filePath(QStringLiteral("tmp-%1").arg(&c - cases));
    ASSERT_TRUE(QDir().mkpath(temporary));
    QFile::remove(held);
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    environment.insert(QStringLiteral("KUND_HELD"), held);
    environment.insert(QStringLiteral("MORVIK_KUND_KOMMUNKOD"), QStringLiteral("1480"));
    if (c.signal != 0)
      environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    shell.setProcessEnvironment(environment);
    // A process group of its own, as a command run from a terminal.
    shell.setChildProcessModifier([] { ::setpgid(0, 0); });
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral(". \"$0\"; ") + c.command, kScript, ini,
                                            QStringLiteral("%1:%2").arg(getuid()).arg(getgid())});
    ASSERT_TRUE(shell.waitForStarted(ScaledMs(30000)));
    if (c.signal != 0) {
      QElapsedTimer waited;
      waited.start();
      while (!QFile::exists(held) && shell.state() == QProcess::Running && waited.elapsed() < ScaledMs(30000))
        shell.waitForFinished(20);
      ASSERT_TRUE(QFile::exists(held)) << shell.readAllStandardError().toStdString();
      EXPECT_EQ(left().size(), 1) << "no private folder while the script is held";
      ASSERT_EQ(::kill(-pid_t(shell.processId()), c.signal), 0);
    }
    ASSERT_TRUE(shell.waitForFinished(ScaledMs(30000)));
    EXPECT_EQ(shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0, c.signal == 0)
        << shell.readAllStandardError().toStdString();
    EXPECT_EQ(left(), QStringList());
  }
  // The writes without a signal wrote the file.
  EXPECT_EQ(Value(ini, "Kommunkod"), std::optional<QString>(QStringLiteral("1480")));
}

namespace {

// The package's config script as debconf runs it for the postinst (a
// private debconf database), on a program folder of the test's. The
// postinst's own lines write down the answers and, as the package's
// postinst does once it has written them, keep them as the ones written.
class KundDebconf {
 public:
  KundDebconf() {
    folder = dir.filePath(QStringLiteral("program"));
    ini = folder + QStringLiteral("/morvik.ini");
    EXPECT_TRUE(QDir().mkpath(folder));
    QByteArray config = ReadFileBytes(QStringLiteral(MORVIK_PACKAGE_CONTROL_DIR "/config"));
    EXPECT_FALSE(config.isEmpty());
    config.replace("/var/lib/morvik", QFile::encodeName(folder));
    postinst = dir.filePath(QStringLiteral("morvik.postinst"));
    answers = dir.filePath(QStringLiteral("answers.txt"));
    EXPECT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("morvik.config")), config));
    EXPECT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/packaging/templates"),
                            dir.filePath(QStringLiteral("morvik.templates"))));
    // debconf runs the config before the postinst's own lines.
    EXPECT_TRUE(WriteFileBytes(postinst, "#!/bin/sh\nset -e\n. /usr/share/debconf/confmodule\n"
                                         "for q in kundnummer kommunkod kommunnamn; do\n"
                                         "  db_get morvik/$q; printf '%s=%s\\n' $q \"$RET\" >>\"$ANSWERS\"\n"
                                         "  db_set morvik/skrivet-$q \"$RET\"\n"
                                         "done\ndb_stop\n"));
    for (const QString &script : {postinst, dir.filePath(QStringLiteral("morvik.config"))})
      EXPECT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    database = dir.filePath(QStringLiteral("debconf.conf"));
    EXPECT_TRUE(WriteFileBytes(database, QStringLiteral("Config: configdb\nTemplates: templatedb\n\n"
                                                        "Name: configdb\nDriver: File\nFilename: %1/config.dat\n\n"
                                                        "Name: templatedb\nDriver: File\nFilename: %1/templates.dat\n")
                                             .arg(dir.path())
                                             .toUtf8()));
  }

  QProcessEnvironment Environment(const QString &frontend) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBCONF_SYSTEMRC"), database);
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), frontend);
    environment.insert(QStringLiteral("ANSWERS"), answers);
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // The questions in English (debconf's translations are the fresh
    // root's check: tests/package/).
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    return environment;
  }

  // "postinst configure" without questions; the answers it wrote down.
  QString Configure() {
    QFile::remove(answers);
    QProcess process;
    process.setProcessEnvironment(Environment(QStringLiteral("noninteractive")));
    process.start(postinst, {QStringLiteral("configure")});
    EXPECT_TRUE(process.waitForFinished(ScaledMs(60000)));
    errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    return QString::fromUtf8(ReadFileBytes(answers));
  }

  // "postinst configure" with debconf's frontend on a terminal, answered
  // prompt by prompt (pairs of a prompt's pattern and the typed answer);
  // the answers it wrote down, and in transcript what the terminal showed.
  QString ConfigureOnTerminal(const QString &frontend, const QStringList &prompts, QString *transcript) {
    QFile::remove(answers);
    QProcess process;
    process.setProcessEnvironment(Environment(frontend));
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(MORVIK_SOURCE_DIR "/tests/package/tty_answers.py")} + prompts +
                      QStringList{QStringLiteral("--"), postinst, QStringLiteral("configure")});
    EXPECT_TRUE(process.waitForFinished(ScaledMs(300000)));
    *transcript = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString() << transcript->toStdString();
    return QString::fromUtf8(ReadFileBytes(answers));
  }

  // Answers as debconf-set-selections gives them (marked as seen).
  void Select(const QByteArray &lines) {
    QProcess process;
    process.setProcessEnvironment(Environment(QStringLiteral("noninteractive")));
    process.start(QStringLiteral("debconf-set-selections"));
    process.write(lines);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(ScaledMs(60000)));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }

  QTemporaryDir dir;
  QString folder, ini, postinst, answers, database;
  // What the last Configure printed to its standard error.
  QString errors;
};

const QString kIssuerAnswers = QStringLiteral("kundnummer=12345678\nkommunkod=0780\nkommunnamn=Växjö kommun\n");

}  // namespace

// The ini file's values become the answers; an ini file it cannot read
// leaves the answers as they were, and the installation goes on.
TEST(kundini, config_offers_the_ini_files_values_and_goes_on_past_one_it_cannot_read) {
  KundDebconf debconf;
  ASSERT_TRUE(
      WriteFileBytes(debconf.ini, "[Kund]\r\nKundnummer=12345678\r\nKommunkod=0780\r\nKommunnamn=Växjö kommun\r\n"));
  EXPECT_EQ(debconf.Configure(), kIssuerAnswers);
  ASSERT_TRUE(WriteFileBytes(debconf.ini, "[Kund]\rKundnummer=1\rKommunkod=1480\r"));
  EXPECT_EQ(debconf.Configure(), kIssuerAnswers);
  // Why is said by the postinst's write, once; the config, which runs once
  // more when the package is preconfigured, says nothing.
  EXPECT_EQ(debconf.errors, QString());
  ASSERT_TRUE(WriteFileBytes(debconf.ini, Cp1252("[Kund]\rKundnummer=1\rKommunkod=1480\rKommunnamn=Åby\r")));
  EXPECT_EQ(debconf.Configure(), kIssuerAnswers);
}

// debconf's line frontends (readline, teletype) show a string question no
// default of their own, and take Enter as an empty answer: the value the
// ini file holds is shown with the question, and Enter keeps it.
TEST(kundini, config_on_a_terminal_shows_the_values_and_enter_keeps_them) {
  for (const QString frontend : {QStringLiteral("readline"), QStringLiteral("teletype")}) {
    SCOPED_TRACE(frontend.toStdString());
    KundDebconf debconf;
    ASSERT_TRUE(WriteFileBytes(debconf.ini,
                               "[Kund]\r\nKundnummer=12345678\r\nKommunkod=0780\r\nKommunnamn=Växjö kommun\r\n"));
    // A new installation (or one after a purge) on the office's ini file.
    QString shown;
    EXPECT_EQ(debconf.ConfigureOnTerminal(frontend,
                                          {QStringLiteral("Customer number[^\n]*:"), QString(),
                                           QStringLiteral("Municipality code[^\n]*:"), QString(),
                                           QStringLiteral("Municipality name[^\n]*:"), QString()},
                                          &shown),
              kIssuerAnswers);
    // (Without debconf's translations installed, debconf shows the
    // letters beyond ASCII as it finds them. Before the brackets: a
    // no-break space.)
    for (const char *prompt :
         {"Customer number.\\[12345678\\]:", "Municipality code.\\[0780\\]:", "Municipality name.\\[V\\S+xj\\S+ kommun\\]:"})
      EXPECT_TRUE(shown.contains(QRegularExpression(QString::fromUtf8(prompt))))
          << prompt << " not in:\n"
          << shown.toStdString();
    // Each question's text tells of the value in brackets.
    EXPECT_EQ(shown.simplified().count(
                  QStringLiteral("The value in brackets is the one the ini file holds; an empty answer keeps it.")),
              3)
        << shown.toStdString();
  }
}

// Answers seen but empty (an installation killed after its questions): the
// questions are asked again.
TEST(kundini, config_asks_again_for_answers_left_empty) {
  KundDebconf debconf;
  EXPECT_EQ(debconf.Configure(), QStringLiteral("kundnummer=\nkommunkod=\nkommunnamn=\n"));
  debconf.Select("morvik morvik/kundnummer string\nmorvik morvik/kommunkod string\nmorvik morvik/kommunnamn string\n");
  QString shown;
  EXPECT_EQ(debconf.ConfigureOnTerminal(QStringLiteral("teletype"),
                                        {QStringLiteral("Customer number[^\n]*:"), QStringLiteral("12345678"),
                                         QStringLiteral("Municipality code[^\n]*:"), QStringLiteral("0780"),
                                         QStringLiteral("Municipality name[^\n]*:"), QStringLiteral("Växjö kommun")},
                                        &shown),
            kIssuerAnswers);
  // No value yet: no empty brackets after the question, and no word of
  // brackets in its text.
  EXPECT_TRUE(shown.contains(QStringLiteral("Customer number:"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("[]"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("bracket"))) << shown.toStdString();
}
