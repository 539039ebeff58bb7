/*
 * Checks the log writers against real files in the program folder, with a fixed clock so that
 * stamped lines can be compared byte for byte. WriteLogFile and WriteLogFileFmt append one line to
 * a file that must already exist, which is why the tests create their files first. AppendLog and
 * AppendLogIfPresent instead add to a list kept for the run and save that whole list over the
 * file. The tests that look at the list count on it being empty when they start.
 */
#include <gtest/gtest.h>

#include "common/text/date_time_value.h"
#include "common/text/errors.h"
#include "common/text/log_file.h"
#include "common/text/program_folder.h"
#include "tests/support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The date is fixed, so At(8, 30, 5) shows up in the log as "2024-05-17 08:30:05". A helper that
// returns a value can use EXPECT but not ASSERT, which needs a void function.
double At(int hour, int minute, int second) {
  double value = 0;
  EXPECT_TRUE(TryEncodeDateTimeParts(2024, 5, 17, hour, minute, second, 0, value));
  return value;
}

// The name is joined on directly because GetProgramFolder ends with a separator.
QString InFolder(const QString &name) { return GetProgramFolder() + name; }

// Leaves an empty file, cutting an existing one to nothing. A failed ASSERT leaves only this
// helper, and the calling test goes on.
void Create(const QString &name) {
  QFile file(InFolder(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The "<missing>" text keeps an absent file apart from an empty one. Without the Text flag, "\r\n"
// stays visible to the comparisons.
QByteArray Contents(const QString &name) {
  QFile file(InFolder(name));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

TEST(log, NothingWithoutTheFile) {
  // Hidden entries are listed too, so a stray dot file would also show up as a difference.
  const auto entries = [] {
    return QDir(GetProgramFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  };
  const QStringList before = entries();  // the key file of a fresh installation
  WriteLogFile(QStringLiteral("rad"), false, QStringLiteral("log.txt"));
  WriteLogFileFmt(QStringLiteral("%s"), {QStringLiteral("rad")}, true, QStringLiteral("printlog.txt"));
  AppendLogIfPresent(QStringLiteral("rad"), true, false, QStringLiteral("x.txt"));
  EXPECT_EQ(entries(), before);
  // The line is dropped altogether when the file is absent, not kept in the list for a later save.
  EXPECT_TRUE(SessionLogList().isEmpty());
}

TEST(log, ProgramNamedFileTakesPrecedence) {
  ScopedClock clock(At(8, 30, 5));
  // The program is "common_tests"; its files are found in any case.
  for (const char *name : {"log.txt", "COMMON_TESTS.Log.txt", "Common_TestsLOG.txt", "other.txt",
                           "common_tests.other.txt", "printlog.txt", "common_testsprintlog.txt"})
    Create(QLatin1String(name));

  // Three files could take this line. The one named program, dot, log name wins over the one
  // without the dot, and both win over plain log.txt.
  WriteLogFile(QStringLiteral("första"), false, QStringLiteral("log.txt"));
  // The letter ö is the single byte F6, as in Latin-1, and the line ends in CR LF.
  EXPECT_EQ(Contents(QStringLiteral("COMMON_TESTS.Log.txt")), QByteArray("2024-05-17 08:30:05 f\xF6rsta\r\n"));
  EXPECT_EQ(Contents(QStringLiteral("Common_TestsLOG.txt")), QByteArray());

  // With the dotted name gone the undotted one takes over, and asking for "LOG.TXT" in capitals
  // makes no difference.
  QFile::remove(InFolder(QStringLiteral("COMMON_TESTS.Log.txt")));
  WriteLogFile(QStringLiteral("andra"), false, QStringLiteral("LOG.TXT"));
  EXPECT_EQ(Contents(QStringLiteral("Common_TestsLOG.txt")), QByteArray("2024-05-17 08:30:05 andra\r\n"));

  // Only plain log.txt is left now, so it is used at last.
  QFile::remove(InFolder(QStringLiteral("Common_TestsLOG.txt")));
  WriteLogFile(QStringLiteral("tredje"), true, QStringLiteral("log.txt"));
  EXPECT_EQ(Contents(QStringLiteral("log.txt")), QByteArray("2024-05-17 08:30:05 tredje\r\n"));

  // Lines are appended; other names are used as given.
  ScopedClock later(At(9, 0, 0));
  WriteLogFile(QStringLiteral("fjärde"), false, QStringLiteral("log.txt"));
  EXPECT_EQ(Contents(QStringLiteral("log.txt")),
            QByteArray("2024-05-17 08:30:05 tredje\r\n2024-05-17 09:00:00 fj\xE4rde\r\n"));
  // Here common_tests.other.txt exists but stays empty: of the names tried, log.txt and
  // printlog.txt look for a program-named file, while other.txt does not.
  WriteLogFile(QStringLiteral("annan"), false, QStringLiteral("other.txt"));
  EXPECT_EQ(Contents(QStringLiteral("other.txt")), QByteArray("2024-05-17 09:00:00 annan\r\n"));
  EXPECT_EQ(Contents(QStringLiteral("common_tests.other.txt")), QByteArray());
  WriteLogFile(QStringLiteral("bild"), false, QStringLiteral("printlog.txt"));
  EXPECT_EQ(Contents(QStringLiteral("common_testsprintlog.txt")), QByteArray("2024-05-17 09:00:00 bild\r\n"));
  EXPECT_EQ(Contents(QStringLiteral("printlog.txt")), QByteArray());
}

TEST(log, FormattedLines) {
  ScopedClock clock(At(8, 30, 5));
  Create(QStringLiteral("log.txt"));
  // A format that cannot be filled is logged as it stands instead of throwing: first an argument
  // is missing, then "x" is given for %d. Only the third call, whose arguments fit, is filled.
  WriteLogFileFmt(QStringLiteral("%d"), {}, false, QStringLiteral("log.txt"));
  WriteLogFileFmt(QStringLiteral("%d av %s"), {QStringLiteral("x")}, false, QStringLiteral("log.txt"));
  WriteLogFileFmt(QStringLiteral("PrintAt - %d: %s"), {7, QStringLiteral("kort")}, false, QStringLiteral("log.txt"));
  EXPECT_EQ(Contents(QStringLiteral("log.txt")),
            QByteArray("2024-05-17 08:30:05 %d\r\n"
                       "2024-05-17 08:30:05 %d av %s\r\n"
                       "2024-05-17 08:30:05 PrintAt - 7: kort\r\n"));
}

TEST(log, RunListSavedOverTheFile) {
  ScopedClock clock(At(8, 30, 5));
  // The earlier content must be gone at the end, which shows that the list replaces the file
  // instead of being appended to it.
  QFile old(InFolder(QStringLiteral("log.txt")));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("from an earlier run\r\n");
  // The object lives until the end of the test, so it is closed here to get its buffered bytes to
  // disk before the log is saved.
  old.close();
  Create(QStringLiteral("x.txt"));

  // The second argument decides on the time stamp: "ett" gets one and "två" stands bare.
  AppendLog(QStringLiteral("ett"), true);
  AppendLog(QStringLiteral("två"), false);
  // x.txt receives the whole list, including the two lines logged before it was named, while
  // log.txt is not saved again and keeps two lines.
  AppendLogIfPresent(QStringLiteral("tre"), true, false, QStringLiteral("x.txt"));
  // The file is absent, so "fyra" neither creates it nor enters the list, which stays at 3.
  AppendLogIfPresent(QStringLiteral("fyra"), true, false, QStringLiteral("missing.txt"));

  EXPECT_EQ(Contents(QStringLiteral("x.txt")),
            QByteArray("2024-05-17 08:30:05 ett\r\ntv\xE5\r\n2024-05-17 08:30:05 tre\r\n"));
  EXPECT_EQ(Contents(QStringLiteral("log.txt")), QByteArray("2024-05-17 08:30:05 ett\r\ntv\xE5\r\n"));
  EXPECT_EQ(SessionLogList().size(), 3);
  EXPECT_FALSE(QFileInfo::exists(InFolder(QStringLiteral("missing.txt"))));
}

TEST(log, FailedSaveThrows) {
  // A regular file stands where the program folder should be.
  const QString blocker = TestProgramFolder() + QStringLiteral("/blocker");
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The variable belongs to the whole process and must be put back at the end. The checks in
  // between are non-fatal, so a failed one still reaches the restore.
  const QByteArray saved = qgetenv("MORVIK_PROGRAM_FOLDER");
  qputenv("MORVIK_PROGRAM_FOLDER", QFile::encodeName(blocker + QStringLiteral("/program")));
  try {
    // No folder can be made below a regular file, so the save has to fail, and AppendLog reports
    // it with the full file name in the message.
    AppendLog(QStringLiteral("rad"), true);
    ADD_FAILURE() << "no FileError";
  } catch (const FileError &error) {
    EXPECT_EQ(error.message(), QStringLiteral("Kunde inte spara loggfilen \"%1/program/log.txt\".").arg(blocker));
  }
  // WriteLogFile never reports anything.
  EXPECT_NO_THROW(WriteLogFile(QStringLiteral("rad"), false, QStringLiteral("log.txt")));
  qputenv("MORVIK_PROGRAM_FOLDER", saved);
}
