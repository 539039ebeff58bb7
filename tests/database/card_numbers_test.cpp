// Permit numbers from a counter file, and the permit barcode text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include "common/text/program_folder.h"
#include "database/card_data/card_numbers.h"
#include "database/db_connection.h"
#include "tests/support/test_support.h"

namespace {

// The counter file of one test; the setting is cleared afterwards.
class CounterFile {
 public:
  CounterFile() : path_(dir_.filePath(QStringLiteral("lopnr.txt"))) { SetPermitCounterFile(path_); }
  ~CounterFile() { SetPermitCounterFile(QString()); }
  const QString &path() const { return path_; }
  QString firstLine() const {
    return QString::fromLatin1(ReadFileBytes(path_)).section(QStringLiteral("\r\n"), 0, 0);
  }

 private:
  QTemporaryDir dir_;
  QString path_;
};

// Writes the program's ini file for one test and removes it afterwards.
class ProgramIni {
 public:
  explicit ProgramIni(const QByteArray &bytes) { EXPECT_TRUE(WriteFileBytes(GetProgramIniFileName(), bytes)); }
  ~ProgramIni() { QFile::remove(GetProgramIniFileName()); }
};

}  // namespace

TEST(ids, CounterFile) {
  const struct {
    const char *name;
    const char *content;  // nullptr: no file
    const char *next;
  } cases[] = {
      {"41", "00041", "00042"},
      {"no file", nullptr, "00001"},
      {"empty", "", "00001"},
      {"no integer", "abc\r\n00041\r\n", "00001"},
      {"negative", "-5", "00001"},
      {"short", "41\r\n", "00042"},
      {"too long: cut to five", "1234567", "12346"},
      {"CR LF and more lines", "00041\r\n00099\r\n", "00042"},
      {"byte-order mark", "\xEF\xBB\xBF" "00041\r\n", "00042"},
      {"the end of five digits", "99999", "10000"},
  };
  DbConnection unused;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const CounterFile file;
    if (c.content) ASSERT_TRUE(WriteFileBytes(file.path(), QByteArray(c.content)));
    const QByteArray before = ReadFileBytes(file.path());
    EXPECT_EQ(PeekNextPermitNumber(unused), QString::fromLatin1(c.next));
    EXPECT_EQ(QFile::exists(file.path()), c.content != nullptr);
    EXPECT_EQ(ReadFileBytes(file.path()), before);

    EXPECT_EQ(NextPermitNumber(unused, true), QString::fromLatin1(c.next));
    EXPECT_EQ(file.firstLine(), QString::fromLatin1(c.next));
    EXPECT_FALSE(QFile::exists(file.path() + QStringLiteral(".lock")));
  }
}

TEST(ids, CounterFileStore) {
  DbConnection unused;
  const CounterFile file;
  SetLastPermitNumber(unused, QStringLiteral("00100"));
  EXPECT_EQ(file.firstLine(), QStringLiteral("00099"));
  EXPECT_EQ(NextPermitNumber(unused, true), QStringLiteral("00100"));
  // The file always holds five characters.
  StoreLastPermitNumber(unused, QStringLiteral("7"));
  EXPECT_EQ(file.firstLine(), QStringLiteral("00007"));
  StoreLastPermitNumber(unused, QStringLiteral("1234567"));
  EXPECT_EQ(file.firstLine(), QStringLiteral("12345"));
}

TEST(ids, CounterFileLocking) {
  DbConnection unused;
  {
    SCOPED_TRACE("a lock left by a process that is gone is taken over");
    const CounterFile file;
    ASSERT_TRUE(WriteFileBytes(file.path(), "00041\r\n"));
    // QLockFile's own content: pid, application name, host name.
    ASSERT_TRUE(WriteFileBytes(file.path() + QStringLiteral(".lock"),
                               "2147483000\nmorvik\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    EXPECT_EQ(NextPermitNumber(unused, true), QStringLiteral("00042"));
    EXPECT_EQ(file.firstLine(), QStringLiteral("00042"));
  }
  {
    SCOPED_TRACE("a counter that cannot be stored hands out no number");
    QTemporaryDir dir;
    SetPermitCounterFile(dir.filePath(QStringLiteral("missing-folder/lopnr.txt")));
    try {
      NextPermitNumber(unused, true);
      ADD_FAILURE() << "no error";
    } catch (const PermitCounterError &error) {
      EXPECT_TRUE(error.message().startsWith(QStringLiteral("Kunde inte räkna upp löpnumret: ")))
          << error.what();
    }
    EXPECT_THROW(StoreLastPermitNumber(unused, QStringLiteral("5")), PermitCounterError);
    SetPermitCounterFile(QString());
  }
}

TEST(ids, PermitBarcodeText) {
  const ProgramIni ini("[Kund]\r\nKommunkod=1234\r\n");
  const struct {
    const char *personnr;
    bool man;
    int layout, passage;
    const char *expected;
  } cases[] = {
      {"19560101-1234", true, 0, 2, "1234-00042-56M-F"},
      {"19560101-1234", false, 0, 2, "1234-00042-56K-F"},
      {"19560101-1234", false, 1, 2, "1234-00042-56F-F"},
      {"19560101-1234", true, 1, 2, "1234-00042-56M-F"},
      {"560101-1234", false, -1, 1, "1234-00042-56K-P"},
      {"560101-1234", true, 0, 0, "1234-00042-56M"},
      {"0501011234", true, 0, 0, "1234-00042-05M"},
      {"", true, 0, 0, "1234-00042-M"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(FormatPermitBarcodeText(QString::fromLatin1(c.personnr), c.man, c.layout, c.passage,
                                      QStringLiteral("00042")),
              QString::fromLatin1(c.expected));
  }
}
