// The package's maintainer scripts read and write the ini file's section
// "Kund" with the shell functions of packaging/kund-ini.sh: what they read
// and write must be what the program's own ini reader and writer read and
// write, and every other byte of the file must stay as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "common/config/ini_file.h"
#include "platform/codecs.h"
#include "tests/support/test_support.h"

namespace {

const QString kScript = QStringLiteral(MORVIK_SOURCE_DIR "/packaging/kund-ini.sh");

struct Run {
  int exitCode = -1;
  QString out;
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
  EXPECT_TRUE(shell.waitForFinished(30000));
  return {shell.exitCode(), QString::fromUtf8(shell.readAllStandardOutput())};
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

// The package's config script as debconf runs it for the postinst (a
// private debconf database, no questions shown), on a program folder of the
// test's: the ini file's values become the answers; an ini file it cannot
// read leaves the answers as they were, and the installation goes on.
TEST(kundini, config_offers_the_ini_files_values_and_goes_on_past_one_it_cannot_read) {
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("program"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QByteArray config = ReadFileBytes(QStringLiteral(MORVIK_PACKAGE_CONTROL_DIR "/config"));
  ASSERT_FALSE(config.isEmpty());
  config.replace("/var/lib/morvik", QFile::encodeName(folder));
  const QString postinst = dir.filePath(QStringLiteral("morvik.postinst"));
  const QString answers = dir.filePath(QStringLiteral("answers.txt"));
  ASSERT_TRUE(WriteFileBytes(dir.filePath(QStringLiteral("morvik.config")), config));
  ASSERT_TRUE(QFile::copy(QStringLiteral(MORVIK_SOURCE_DIR "/packaging/templates"),
                          dir.filePath(QStringLiteral("morvik.templates"))));
  // debconf runs the config before the postinst's own lines, which write
  // down the answers.
  ASSERT_TRUE(WriteFileBytes(postinst, "#!/bin/sh\nset -e\n. /usr/share/debconf/confmodule\n"
                                       "for q in kundnummer kommunkod kommunnamn; do\n"
                                       "  db_get morvik/$q; printf '%s=%s\\n' $q \"$RET\" >>\"$ANSWERS\"\n"
                                       "done\ndb_stop\n"));
  for (const QString &script : {postinst, dir.filePath(QStringLiteral("morvik.config"))})
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QString database = dir.filePath(QStringLiteral("debconf.conf"));
  ASSERT_TRUE(WriteFileBytes(database, QStringLiteral("Config: configdb\nTemplates: templatedb\n\n"
                                                      "Name: configdb\nDriver: File\nFilename: %1/config.dat\n\n"
                                                      "Name: templatedb\nDriver: File\nFilename: %1/templates.dat\n")
                                           .arg(dir.path())
                                           .toUtf8()));
  const auto configure = [&] {
    QFile::remove(answers);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DEBCONF_SYSTEMRC"), database);
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    environment.insert(QStringLiteral("ANSWERS"), answers);
    process.setProcessEnvironment(environment);
    process.start(postinst, {QStringLiteral("configure")});
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(ReadFileBytes(answers));
  };

  const QString ini = folder + QStringLiteral("/morvik.ini");
  ASSERT_TRUE(WriteFileBytes(ini, "[Kund]\r\nKundnummer=12345678\r\nKommunkod=0780\r\nKommunnamn=Växjö kommun\r\n"));
  EXPECT_EQ(configure(), QStringLiteral("kundnummer=12345678\nkommunkod=0780\nkommunnamn=Växjö kommun\n"));
  ASSERT_TRUE(WriteFileBytes(ini, "[Kund]\rKundnummer=1\rKommunkod=1480\r"));
  EXPECT_EQ(configure(), QStringLiteral("kundnummer=12345678\nkommunkod=0780\nkommunnamn=Växjö kommun\n"));
}
