/*
 * Tests ini handling at two levels. IniFile reads and writes one file given by its path, and most
 * of its tests compare the raw bytes afterwards, so encoding, line endings and untouched lines
 * count as much as the value. The free functions such as ReadIniString and WriteIniString work on
 * a shared object: the file opened by OpenIniFile, or else the program's own ini file. That shared
 * object also remembers the defaults passed to reads, so the order of reads and writes within a
 * test matters.
 */
#include "common/config/ini_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "common/config/program_ini.h"
#include "common/text/errors.h"
#include "common/text/program_folder.h"
#include "platform/codecs.h"
#include "tests/support/test_support.h"

namespace {

// Literals here are UTF-8; this gives the bytes the same text has in a Windows-1252 file.
QByteArray Cp1252(const char *utf8) { return platform::EncodeCp1252(QString::fromUtf8(utf8)); }

// A copy of the fixture to write to.
QString FixtureCopy(const QTemporaryDir &dir) {
  const QString path = dir.filePath(QStringLiteral("morvik.ini"));
  QFile::copy(FixturePath(QStringLiteral("ini/swedish-cp1252.ini")), path);
  // QFile::copy carries the permissions over, so a read-only fixture would otherwise give a copy
  // that cannot be written.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  return path;
}

}  // namespace

TEST(ini, ReadsByPrivateProfileRules) {
  QTemporaryDir dir;
  const IniFile ini(FixtureCopy(dir));
  // The optional keeps two outcomes apart: an empty string means the key is there with nothing
  // after "=", nullopt means there is no such key.
  struct Case {
    const char *section, *key;
    std::optional<QString> value;
  };
  const Case cases[] = {
      {"databas", "NAMN", QStringLiteral("Db\\Morvik.sqlite")},  // blanks, quotes; first of two wins
      {"Databas", "Lösenord", QString()},                        // present and empty
      {"Databas", "Login", QStringLiteral("andra")},             // a second [databas] further down
      {"Kommunuppgifter", "kommunrad1", QStringLiteral("Övre Älvdalens kommun")},
      {"KOMMUNUPPGIFTER", "använd proxy", QStringLiteral("Ja")},
      {"Skrivare", "Kopior", QStringLiteral("3")},
      {"", "orphan", std::nullopt},  // keys outside any section belong to none
      {"Databas", "orphan", std::nullopt},
      {"Kommunuppgifter", "Tom", std::nullopt},  // a line without "="
      {"Saknas", "Namn", std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(ini.ReadValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.value);
  }
  // A file that does not exist reads like a missing key and is no error.
  EXPECT_EQ(
      IniFile(dir.filePath(QStringLiteral("saknas.ini"))).ReadValue(QStringLiteral("a"), QStringLiteral("b")),
      std::nullopt);
}

// A write changes, adds or deletes its own line and leaves every other byte.
TEST(ini, WriteChangesOnlyItsLine) {
  QTemporaryDir dir;
  const QString path = FixtureCopy(dir);
  IniFile ini(path);
  // Each step below makes the same change to the expected bytes as to the file, so every
  // comparison also covers the steps before it.
  const QByteArray original = ReadFileBytes(path);

  ASSERT_TRUE(
      ini.WriteValue(QStringLiteral("DATABAS"), QStringLiteral("namn"), QStringLiteral("Db\\Åre.sqlite")));
  QByteArray expected = original;
  // The key keeps its spelling and the blank before "=", although the caller wrote "namn".
  // Everything after "=" is replaced, including the quotes and the blanks at both ends.
  expected.replace("Namn = \"Db\\Morvik.sqlite\" \r\n", Cp1252("Namn =Db\\Åre.sqlite\r\n"));
  EXPECT_EQ(ReadFileBytes(path), expected);

  ASSERT_TRUE(ini.WriteValue(QStringLiteral("skrivare"), QStringLiteral("Bredd"), QStringLiteral("85")));
  // A key the section lacks becomes a line of its own after the one ending in "=abc", with no
  // blanks around "=".
  expected.replace("=abc\r\n", "=abc\r\nBredd=85\r\n");
  EXPECT_EQ(ReadFileBytes(path), expected);

  ASSERT_TRUE(ini.DeleteKey(QStringLiteral("Kommunuppgifter"), QString::fromUtf8("ANVÄND PROXY")));
  // The line goes together with its line ending, so no empty line is left behind. The match
  // ignores case for "Ä" as well.
  expected.replace(Cp1252("Använd Proxy=Ja\r\n"), "");
  EXPECT_EQ(ReadFileBytes(path), expected);

  ASSERT_TRUE(ini.WriteValue(QStringLiteral("Ny"), QString::fromUtf8("Nyckel"), QString::fromUtf8("ö")));
  // A section that does not exist is added at the end of the file, header first, still in
  // Windows-1252.
  expected.append(Cp1252("[Ny]\r\nNyckel=ö\r\n"));
  EXPECT_EQ(ReadFileBytes(path), expected);

  EXPECT_TRUE(ini.DeleteKey(QStringLiteral("Ny"), QStringLiteral("saknas")));  // nothing to delete
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST(ini, EncodingsAndLineEndings) {
  // The encoder writes no byte order mark by default, so the mark of each case is the only one in
  // the file.
  auto encode = [](QStringConverter::Encoding kind, const QString &text) {
    QStringEncoder encoder(kind);
    return QByteArray(encoder.encode(text));
  };
  // Together with "L=" this makes a line of 100002 characters, which must come through the rewrite
  // whole.
  const QString longValue(100000, QLatin1Char('x'));
  struct Case {
    const char *what;
    QByteArray mark;
    QStringConverter::Encoding encoding;  // Latin1 stands for Windows-1252 here
    QString before, after;
  };
  // The new value holds "ł", which Windows-1252 lacks, so a wrong choice of encoding shows in the
  // bytes. In the last case K is missing from [S] and is inserted before [T]; its line ends in
  // "\r", like the first line of the file, although the line just above it ends in "\r\n". The
  // last line still has no ending.
  const Case cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF", QStringConverter::Utf8, QStringLiteral("; å\r\n[S]\r\nK=1\r\n"),
       QStringLiteral("; å\r\n[S]\r\nK=ä ł\r\n")},
      {"UTF-16LE", "\xFF\xFE", QStringConverter::Utf16LE, QStringLiteral("[S]\r\nK=1\r\n; ö"),
       QStringLiteral("[S]\r\nK=ä ł\r\n; ö")},
      {"UTF-16BE", "\xFE\xFF", QStringConverter::Utf16BE, QStringLiteral("[S]\nK=1\n"),
       QStringLiteral("[S]\nK=ä ł\n")},
      {"UTF-8, LF, long line", "", QStringConverter::Utf8,
       QStringLiteral("[S]\nL=") + longValue + QStringLiteral("\nK=é\n"),
       QStringLiteral("[S]\nL=") + longValue + QStringLiteral("\nK=ä ł\n")},
      {"mixed endings, no last one", "", QStringConverter::Utf8, QStringLiteral("[S]\rA=1\nB=2\r\n[T]"),
       QStringLiteral("[S]\rA=1\nB=2\r\nK=ä ł\r[T]")},
  };
  QTemporaryDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = dir.filePath(QStringLiteral("e.ini"));
    ASSERT_TRUE(WriteFileBytes(path, c.mark + encode(c.encoding, c.before)));
    ASSERT_TRUE(IniFile(path).WriteValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("ä ł")));
    EXPECT_EQ(ReadFileBytes(path), c.mark + encode(c.encoding, c.after));
    // A new object and lower-case names: the value must come from the disk and be found in any
    // case.
    EXPECT_EQ(IniFile(path).ReadValue(QStringLiteral("s"), QStringLiteral("k")), QStringLiteral("ä ł"));
  }

  // Windows-1252 stays Windows-1252 while every character has a place in it,
  // and becomes UTF-8 rather than store "?" for one that has none.
  const QString path = dir.filePath(QStringLiteral("ansi.ini"));
  // "å" is the single byte E5 here, and followed by a carriage return it is not valid UTF-8, which
  // tells this file from a UTF-8 one without a mark.
  ASSERT_TRUE(WriteFileBytes(path, Cp1252("[S]\rK=å\rM=€\r")));
  ASSERT_TRUE(IniFile(path).WriteValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Ö")));
  EXPECT_EQ(ReadFileBytes(path), Cp1252("[S]\rK=Ö\rM=€\r"));
  ASSERT_TRUE(IniFile(path).WriteValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Łódź")));
  // The whole file changes encoding, not just the new value: the untouched "€" grows from one byte
  // to three.
  EXPECT_EQ(ReadFileBytes(path), QStringLiteral("[S]\rK=Łódź\rM=€\r").toUtf8());

  const QString fresh = dir.filePath(QStringLiteral("ny.ini"));
  ASSERT_TRUE(IniFile(fresh).WriteValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("ä")));
  // A missing file is created as UTF-8 without a mark and with CR LF line endings.
  EXPECT_EQ(ReadFileBytes(fresh), QStringLiteral("[S]\r\nK=ä\r\n").toUtf8());
}

TEST(ini, FailedWritesAreReported) {
  QTemporaryDir dir;
  const QString blocker = dir.filePath(QStringLiteral("fil"));
  ASSERT_TRUE(WriteFileBytes(blocker, "x"));
  const QString path = blocker + QStringLiteral("/morvik.ini");  // its folder is a regular file
  EXPECT_FALSE(IniFile(path).WriteValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));

  // Logged when "log.txt" exists, without the value.
  const QString log = GetProgramFolder() + QStringLiteral("log.txt");
  ASSERT_TRUE(WriteFileBytes(log, QByteArray()));
  // Opening a path that cannot be reached reports nothing here; the failure shows in the writes
  // that follow.
  OpenIniFile(path);
  EXPECT_FALSE(WriteIniString(QStringLiteral("Databas"), QStringLiteral("Namn"), QStringLiteral("x")));
  EXPECT_FALSE(WriteIniValueEncrypted(QStringLiteral("Databas"), QStringLiteral("Lösenord"),
                                      QStringLiteral("hemligt")));
  // A read that cannot reach the file gives the caller's default.
  EXPECT_EQ(ReadIniString(QStringLiteral("Databas"), QStringLiteral("Namn"), QStringLiteral("d")),
            QStringLiteral("d"));
  CloseIniFile();
  const QString logged = platform::DecodeCp1252(ReadFileBytes(log));
  // One mention for each of the two failed writes above. The first WriteValue failed before the
  // log existed, and the read that fell back to its default adds no line.
  EXPECT_EQ(logged.count(path), 2) << logged.toStdString();
  EXPECT_TRUE(logged.contains(QStringLiteral("[Databas] Lösenord")));
  EXPECT_FALSE(logged.contains(QStringLiteral("hemligt")));
}

// Every look-up reads the file afresh: one past 1 MiB is neither read nor
// written (and left as it is), one of exactly 1 MiB is; a pipe is refused
// without waiting for a writer.
TEST(ini, AFilePastItsLimitIsNeitherReadNorWritten) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("morvik.ini"));
  for (const qint64 size : {qint64(1) << 20, (qint64(1) << 20) + 1}) {
    SCOPED_TRACE(size);
    const bool within = size <= (1 << 20);
    // The padding follows ";" and so forms one long comment line. The key is intact at both sizes,
    // 1048576 and 1048577 bytes, and only the length can decide the outcome.
    const QByteArray bytes = QByteArray("[Kund]\r\nKommunkod=0114\r\n;").leftJustified(size, ' ');
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    IniFile ini(path);
    EXPECT_EQ(ini.ReadValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod")),
              within ? std::optional<QString>(QStringLiteral("0114")) : std::nullopt);
    // The new value is as long as the old one, so the accepted write leaves the file exactly at
    // the limit.
    EXPECT_EQ(ini.WriteValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod"), QStringLiteral("0115")), within);
    if (!within) EXPECT_EQ(ReadFileBytes(path), bytes);
  }
  const QString pipe = dir.filePath(QStringLiteral("ror.ini"));
  // Opening a pipe for reading normally blocks until someone opens it for writing, so a failure
  // here would show as a hang rather than as a wrong value.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  EXPECT_EQ(IniFile(pipe).ReadValue(QStringLiteral("Kund"), QStringLiteral("Kommunkod")), std::nullopt);
}

// A read remembers the default it was given. A later write of that same value removes the key
// instead of storing it, so the file keeps only what differs from the defaults.
TEST(ini, RememberedDefaults) {
  const IniFile program(GetProgramIniFileName());
  const QString section = QStringLiteral("Fråga");
  // Goes through a separate IniFile, past the remembered defaults, and so shows what is really in
  // the file.
  auto stored = [&](const char *key) { return program.ReadValue(section, QString::fromUtf8(key)); };

  // Never read in this run: written even when it equals the default.
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Svar"), QStringLiteral("Ja")));
  EXPECT_EQ(stored("Svar"), QStringLiteral("Ja"));

  // This read makes "Ja" the remembered default of the key; the stored value is the same at this
  // point.
  EXPECT_EQ(ReadIniString(section, QStringLiteral("Svar"), QStringLiteral("Ja")), QStringLiteral("Ja"));
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Svar"), QStringLiteral("Nej")));
  EXPECT_EQ(stored("Svar"), QStringLiteral("Nej"));
  ASSERT_TRUE(
      WriteIniString(section, QStringLiteral("Svar"), QStringLiteral("JA")));  // the default, any case
  EXPECT_EQ(stored("Svar"), std::nullopt);

  EXPECT_EQ(ReadIniInteger(section, QStringLiteral("Antal"), 5), 5);
  EXPECT_FALSE(ReadIniBool(section, QStringLiteral("Visa"), false));
  // The typed reads above remember their defaults too, and in text form "5" equals the integer 5
  // and "0" equals false. Neither key is written.
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Antal"), QStringLiteral("5")));
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Visa"), QStringLiteral("0")));
  EXPECT_EQ(stored("Antal"), std::nullopt);
  EXPECT_EQ(stored("Visa"), std::nullopt);
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Antal"), QStringLiteral("6")));
  EXPECT_EQ(stored("Antal"), QStringLiteral("6"));

  // The default is compared before separators are replaced.
  EXPECT_EQ(ReadIniTabList(section, QStringLiteral("Lista"), QStringLiteral("a;b")), QStringLiteral("a\tb"));
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Lista"), QStringLiteral("a\tb\tc"),
                             QStringLiteral("\t"), QStringLiteral(";")));
  EXPECT_EQ(stored("Lista"), QStringLiteral("a;b;c"));
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Lista"), QStringLiteral("a;b"), QStringLiteral("\t"),
                             QStringLiteral(";")));
  EXPECT_EQ(stored("Lista"), std::nullopt);
}

TEST(ini, TypedReads) {
  // Replaces the whole program ini file, so nothing an earlier test stored there can be read here.
  ASSERT_TRUE(WriteFileBytes(GetProgramIniFileName(),
                             "[T]\nHex=0x1F\nTal= -12 \nText=abc\nTom=\nNoll=0\nTva=2\nLista=a;b;;c\nSep=a--b\n"));
  struct IntCase {
    const char *key;
    int defaultValue, value;
  };
  // Hexadecimal is accepted (0x1F is 31) and blanks around a number are ignored. Text, an empty
  // value and a missing key all give the default.
  for (const IntCase &c : {IntCase{"Hex", 0, 31}, IntCase{"Tal", 0, -12}, IntCase{"Text", 7, 7},
                           IntCase{"Tom", 7, 7}, IntCase{"Saknas", 7, 7}}) {
    EXPECT_EQ(ReadIniInteger(QStringLiteral("t"), QString::fromUtf8(c.key), c.defaultValue), c.value)
        << c.key;
  }
  struct BoolCase {
    const char *key;
    bool defaultValue, value;
  };
  // A number other than 0 is true, also in hexadecimal. "abc" is no number, so the default
  // decides.
  for (const BoolCase &c :
       {BoolCase{"Noll", true, false}, BoolCase{"Tva", false, true}, BoolCase{"Hex", false, true},
        BoolCase{"Text", true, true}, BoolCase{"Saknas", false, false}}) {
    EXPECT_EQ(ReadIniBool(QStringLiteral("T"), QString::fromUtf8(c.key), c.defaultValue), c.value) << c.key;
  }
  // The empty item between the two semicolons is kept as two tabs in a row.
  EXPECT_EQ(ReadIniTabList(QStringLiteral("T"), QStringLiteral("Lista")), QStringLiteral("a\tb\t\tc"));
  // The separators of a default are converted like those of a stored value.
  EXPECT_EQ(ReadIniTabList(QStringLiteral("T"), QStringLiteral("Saknas"), QStringLiteral("x;y")),
            QStringLiteral("x\ty"));
  QString value;
  ReadIniString(QStringLiteral("T"), QStringLiteral("Sep"), QString(), QStringLiteral("--"),
                QStringLiteral("+"), value);
  EXPECT_EQ(value, QStringLiteral("a+b"));
  // For strings an empty value counts as present and beats the default, unlike in ReadIniInteger,
  // which gave 7 for this same key.
  EXPECT_EQ(ReadIniString(QStringLiteral("T"), QStringLiteral("Tom"), QStringLiteral("d")), QString());
}

TEST(ini, EncryptedValues) {
  const QString section = QStringLiteral("Databas");
  const QString key = QStringLiteral("Lösenord");
  const IniFile program(GetProgramIniFileName());

  ASSERT_TRUE(WriteIniValueEncrypted(section, key, QStringLiteral("hemligt ord")));
  // Read without decoding, to see the stored form. A missing key becomes an empty string and fails
  // the prefix check below.
  const QString stored = program.ReadValue(section, key).value_or(QString());
  EXPECT_TRUE(stored.startsWith(QStringLiteral("Encrypted.Hex:"))) << stored.toStdString();
  EXPECT_FALSE(stored.contains(QStringLiteral("hemligt")));
  QString value;
  ReadIniStringDecoded(section, key, QString(), value);
  EXPECT_EQ(value, QStringLiteral("hemligt ord"));

  // A value that cannot be enciphered is refused and the old one kept.
  EXPECT_FALSE(WriteIniValueEncrypted(section, key, QStringLiteral("Łukasz")));
  EXPECT_EQ(program.ReadValue(section, key), stored);

  // An empty value is written empty, not as the bare prefix.
  ASSERT_TRUE(WriteIniValueEncrypted(QStringLiteral("Proxy"), key, QString()));
  EXPECT_EQ(program.ReadValue(QStringLiteral("Proxy"), key), QString());

  // Values without the full prefix come back as they are; "Encrypted.Hex" lacks the colon and
  // therefore counts as plain text.
  for (const QString &plain : {QStringLiteral("abc"), QStringLiteral("Encrypted.Hex")}) {
    ASSERT_TRUE(WriteIniString(section, QStringLiteral("Login"), plain));
    ReadIniStringDecoded(section, QStringLiteral("Login"), QString(), value);
    EXPECT_EQ(value, plain);
  }
  // The prefix is complete but "1G" is not a hexadecimal byte. The read throws rather than hand
  // out the raw text.
  ASSERT_TRUE(WriteIniString(section, QStringLiteral("Login"), QStringLiteral("Encrypted.Hex:1G")));
  EXPECT_THROW(ReadIniStringDecoded(section, QStringLiteral("Login"), QString(), value), ConversionError);
}

// QuoteIniValue works both ways: it wraps a value with leading blanks, unwraps a wrapped one and
// leaves others alone, so applying it twice gives back the original. UnquoteIniValue only unwraps.
TEST(ini, QuoteValues) {
  const QString wrapped = QStringLiteral("\u00FE\"  abc\"");
  EXPECT_EQ(QuoteIniValue(QStringLiteral("  abc")), wrapped);
  EXPECT_EQ(QuoteIniValue(wrapped), QStringLiteral("  abc"));
  EXPECT_EQ(QuoteIniValue(QStringLiteral("abc")), QStringLiteral("abc"));
  EXPECT_EQ(UnquoteIniValue(wrapped), QStringLiteral("  abc"));
  EXPECT_EQ(UnquoteIniValue(QStringLiteral("  abc")), QStringLiteral("  abc"));

  // The wrapped form keeps its leading blanks through a write and a read.
  ASSERT_TRUE(WriteIniString(QStringLiteral("Kommunuppgifter"), QStringLiteral("KommunRad1"), wrapped));
  EXPECT_EQ(UnquoteIniValue(ReadIniString(QStringLiteral("Kommunuppgifter"), QStringLiteral("KommunRad1"))),
            QStringLiteral("  abc"));
}

TEST(ini, SharedObject) {
  QTemporaryDir dir;
  const QString other = dir.filePath(QStringLiteral("Annan.ini"));
  ASSERT_TRUE(WriteFileBytes(other, "[S]\nK=annan\n"));
  ASSERT_TRUE(WriteFileBytes(GetProgramIniFileName(), "[S]\nK=program\n"));

  // A read that opened the program's ini file closed it again.
  EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("program"));
  OpenIniFile(dir.filePath(QStringLiteral("annan.INI")));  // found in any case
  EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("annan"));
  ASSERT_TRUE(WriteIniString(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("1")));
  CloseIniFile();
  // The write went to the opened file, and its new line ends in a bare line feed like the others
  // there.
  EXPECT_EQ(ReadFileBytes(other), QByteArray("[S]\nK=annan\nL=1\n"));

  // An open file stays open.
  OpenProgramIni();
  OpenIniFile(other);
  // The second open was ignored: the value still comes from the program's file.
  EXPECT_EQ(ReadIniString(QStringLiteral("S"), QStringLiteral("K")), QStringLiteral("program"));
  // Leaves the shared object closed, so that a later test does not keep reading this file.
  CloseIniFile();
}
