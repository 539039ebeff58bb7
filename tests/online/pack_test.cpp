// The update pack reader against packs of the tests' writer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "common/files/file_utils.h"
#include "common/files/safe_child_path.h"
#include "common/text/tagged_records.h"
#include "online/update_pack.h"
#include "tests/online/pack_writer.h"
#include "tests/support/test_support.h"
#include "tests/support/time_scale.h"

namespace {

// Test fixture. Each test gets its own temporary folder, with the pack file written beside the
// target folder and not inside it. A listing of the target therefore shows only what unpacking
// left there, and a write that escapes lands where the test can look for it.
class pack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    target_ = dir_.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target_));
    // These two settings outlive a single test, so they are cleared before and after each one;
    // otherwise an Overwrite option or a program name would leak into the next test.
    PackOptions().clear();
    RunningExeName().clear();
  }
  void TearDown() override {
    PackOptions().clear();
    RunningExeName().clear();
  }
  QString path(const QString &relative) const { return dir_.filePath(relative); }
  QString inTarget(const QString &relative) const { return target_ + u'/' + relative; }
  // Writes the pack and unpacks it into the target.
  bool unpack(const QByteArray &packBytes, QStringList &result, const QString &filter = QString()) {
    const QString file = path(QStringLiteral("test.dpk"));
    // An ASSERT macro cannot be used here, because it returns without a value and this method
    // returns bool. A failed write is recorded and the extraction still runs.
    EXPECT_TRUE(WriteFileBytes(file, packBytes));
    // The pack always has the same name, so tests can compare messages that name the pack with
    // path("test.dpk").
    return ExtractPack(file, target_, filter, result);
  }
  // What is in the target's folder besides the expected names.
  QStringList strayFiles(const QString &folder) const {
    // Hidden and system files are included so that a leftover temporary file with a leading dot
    // would show up. Folders are not listed.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  QTemporaryDir dir_;
  QString target_;
};

// Sets only the name, data and sub-folder. Tests that need a false size, a written time or a raw
// directory line set those fields on the returned entry.
TestPackEntry Entry(const QString &name, const QByteArray &data, const QString &subFolder = QString()) {
  TestPackEntry entry;
  entry.name = name;
  entry.data = data;
  entry.subFolder = subFolder;
  return entry;
}

}  // namespace

TEST_F(pack, FoldersResultsTimesAndFilter) {
  PackBoxes boxes;
  TestPackEntry info = Entry(QStringLiteral("VersionInfo"), "Version=3.0.1.0");
  TestPackEntry top = Entry(QStringLiteral("morvik.chm"), QByteArray(10000, 'h'));
  top.written = QStringLiteral("2014-04-23 08:15:30");
  const QList<TestPackEntry> entries = {info, top, Entry(QStringLiteral("a.vxb"), "A", QStringLiteral("layout\\")),
                                        Entry(QStringLiteral("b.vxb"), "B", QStringLiteral("layout\\"))};
  QStringList result;
  ASSERT_TRUE(unpack(WriteTestPack(entries), result));
  // A file at the top is reported by its own path, while files in a sub-folder are reported once
  // through the folder, with a closing slash: a.vxb and b.vxb together give the single "layout/".
  // VersionInfo is neither reported nor written when there is no filter.
  EXPECT_EQ(result, (QStringList{inTarget(QStringLiteral("morvik.chm")), inTarget(QStringLiteral("layout/"))}));
  EXPECT_FALSE(QFileInfo::exists(inTarget(QStringLiteral("VersionInfo"))));
  EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("morvik.chm"))), QByteArray(10000, 'h'));
  EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("layout/b.vxb"))), QByteArray("B"));
  // The time must come from the entry's written field and not from the fixed 2019 time that
  // TestPackLine puts in the column before it.
  EXPECT_EQ(GetTabField(1, GetFileTimesText(inTarget(QStringLiteral("morvik.chm")))),
            QStringLiteral("2014-04-23 08:15:30"));
  EXPECT_TRUE(boxes.texts.isEmpty());

  // A filter naming only the information entry unpacks exactly that one.
  QDir(target_).removeRecursively();
  // The target folder itself has just been removed, so unpacking has to create it again. The
  // filter is in lower case and ends in a tab, and must still match VersionInfo.
  ASSERT_TRUE(unpack(WriteTestPack(entries), result, QStringLiteral("versioninfo\t")));
  EXPECT_EQ(result, QStringList{inTarget(QStringLiteral("VersionInfo"))});
  EXPECT_EQ(QDir(target_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("VersionInfo")});
  // The filter names sub-folder and name, case ignored.
  ASSERT_TRUE(unpack(WriteTestPack(entries), result, QStringLiteral("LAYOUT\\A.VXB")));
  EXPECT_EQ(result, QStringList{inTarget(QStringLiteral("layout/"))});
  // The first run did unpack b.vxb, but the folder has been cleared since, so its absence shows
  // that the filter held it back.
  EXPECT_FALSE(QFileInfo::exists(inTarget(QStringLiteral("layout/b.vxb"))));
}

TEST_F(pack, OverwriteNewKeepsNewerLocalFiles) {
  PackBoxes boxes;
  TestPackEntry entry = Entry(QStringLiteral("kort.vxm"), "from the pack");
  entry.written = QStringLiteral("2020-05-06 07:08:09");
  const QString local = inTarget(QStringLiteral("kort.vxm"));
  const struct {
    const char *option;
    const char *localTime;
    const char *expected;
  } cases[] = {
      {"Overwrite=New\t", "2020-05-06 07:08:09", "local"},  // equal: kept, counts as unpacked
      {"Overwrite=new\t", "2021-01-01 00:00:00", "local"},  // newer: kept
      {"Overwrite=New\t", "2019-01-01 00:00:00", "from the pack"},
      {"", "2021-01-01 00:00:00", "from the pack"},  // without the option every entry is written
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.option) + c.localTime);
    // The local file is written anew for each case, because the cases that overwrite leave the
    // pack's content behind.
    ASSERT_TRUE(WriteFileBytes(local, "local"));
    ASSERT_TRUE(SetFileTimesFromText(local, QStringLiteral("\t%1\t%1\t").arg(QLatin1String(c.localTime))));
    PackOptions() = QString::fromLatin1(c.option);
    QStringList result;
    EXPECT_TRUE(unpack(WriteTestPack({entry}), result));
    // The path is reported whether the local file was kept or replaced, so only the content
    // checked below tells the two apart.
    EXPECT_EQ(result, QStringList{local});
    EXPECT_EQ(ReadFileBytes(local), QByteArray(c.expected));
  }
  EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST_F(pack, RunningProgramGetsTheNewName) {
  PackBoxes boxes;
  // The suffix goes before the extension, or at the end of a name that has none.
  const struct {
    const char *name, *written;
  } cases[] = {{"Morvik.exe", "Morvik_new.exe"}, {"morvik", "morvik_new"}};
  for (const auto &c : cases) {
    const QString name = QString::fromLatin1(c.name);
    ASSERT_TRUE(WriteFileBytes(inTarget(name), "running"));
    // The running name is given in lower case, so for Morvik.exe the match only succeeds if case
    // is ignored.
    RunningExeName() = inTarget(name.toLower());
    QStringList result;
    ASSERT_TRUE(unpack(WriteTestPack({Entry(name, "new")}), result));
    // The file under the original name must keep its content; the new program may only appear
    // beside it.
    EXPECT_EQ(ReadFileBytes(inTarget(name)), QByteArray("running"));
    EXPECT_EQ(ReadFileBytes(inTarget(QString::fromLatin1(c.written))), QByteArray("new")) << c.written;
  }
}

TEST_F(pack, DeclaredSizeAgainstTheStream) {
  PackBoxes boxes;
  QByteArray data;
  for (int i = 0; i < 20000; ++i) data += char('a' + i % 26);
  TestPackEntry smaller = Entry(QStringLiteral("smaller.bin"), data);
  // With 5000 declared for a stream of 20000 bytes, the file is cut to the first 5000 and the
  // unpacking still succeeds.
  smaller.declaredSize = 5000;
  TestPackEntry larger = Entry(QStringLiteral("larger.bin"), data);
  // With 30000 declared, the stream ends first. The file then holds the 20000 bytes there are,
  // without padding and without an error.
  larger.declaredSize = 30000;
  QStringList result;
  ASSERT_TRUE(unpack(WriteTestPack({smaller, larger}), result));
  EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("smaller.bin"))), data.left(5000));
  EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("larger.bin"))), data);
}

TEST_F(pack, HeadersAndMissingPack) {
  PackBoxes boxes;
  QStringList result;
  const QList<TestPackEntry> entries = {Entry(QStringLiteral("a.txt"), "A")};
  // The first header field must match in case, so "dravonicpack" is refused. The third is compared
  // without case, so "noenc" passes, and the second may be empty.
  EXPECT_FALSE(unpack(WriteTestPack(entries, QStringLiteral("DravonicPack\t1\tZip")), result));
  EXPECT_FALSE(unpack(WriteTestPack(entries, QStringLiteral("dravonicpack\t1\tNoEnc")), result));
  EXPECT_TRUE(unpack(WriteTestPack(entries, QStringLiteral("DravonicPack\t\tnoenc")), result));
  EXPECT_FALSE(ExtractPack(path(QStringLiteral("missing.dpk")), target_, QString(), result));
  // Four calls give three boxes, because the third call succeeds and must stay silent.
  ASSERT_EQ(boxes.texts.size(), 3);
  EXPECT_EQ(boxes.texts[0], QStringLiteral("Okänt packformat: ") + path(QStringLiteral("test.dpk")));
  EXPECT_EQ(boxes.texts[1], QStringLiteral("Detta är inte en korrekt DravonicPack-fil"));
  EXPECT_EQ(boxes.texts[2], QStringLiteral("Can´t find file ") + path(QStringLiteral("missing.dpk")));
  EXPECT_EQ(boxes.captions[2], QStringLiteral("Error"));
  // The mask picks out one group of bits, so the low four bits of the flags may differ without
  // failing the test.
  for (unsigned flags : boxes.flags) EXPECT_EQ(flags & 0xF0, 0x10u);
  // The last error keeps the text of the latest failure, here the missing pack.
  EXPECT_EQ(LastPackError(), boxes.texts[2]);
}

TEST_F(pack, MalformedDirectoryEndsTheUnpacking) {
  PackBoxes boxes;
  const QList<TestPackEntry> good = {Entry(QStringLiteral("one.txt"), "1"), Entry(QStringLiteral("two.txt"), "2")};
  // A full line has eight tab-separated fields: name, offset, a constant 0, sub-folder, size and
  // three times. Each case spoils one thing; the short line stops after the size, with five
  // fields.
  const struct {
    const char *what;
    QString line;
  } cases[] = {
      {"non-decimal offset", QStringLiteral("three.txt\t1x\t0\t\t1\t\t\t")},
      {"signed size", QStringLiteral("three.txt\t0\t0\t\t+1\t\t\t")},
      {"short line", QStringLiteral("three.txt\t0\t0\t\t1")},
      {"offset past the end", QStringLiteral("three.txt\t99999\t0\t\t1\t\t\t")},
      {"size past any stream", QStringLiteral("three.txt\t0\t0\t\t999999999\t\t\t")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(target_).removeRecursively();
    boxes.texts.clear();
    TestPackEntry bad = Entry(QStringLiteral("three.txt"), "3");
    // The raw line replaces the one the writer would build, but the stream for "3" is still
    // appended. The neighbouring entries thus keep correct offsets, and three.txt is the only bad
    // one.
    bad.line = c.line;
    QStringList result;
    // Valid entries stand on both sides of the bad one, so the checks below would notice files
    // written before the error was found as well as after it.
    EXPECT_FALSE(unpack(WriteTestPack(good + QList<TestPackEntry>{bad, Entry(QStringLiteral("four.txt"), "4")}), result));
    // The pack is checked whole before anything is written.
    EXPECT_FALSE(QFileInfo::exists(inTarget(QStringLiteral("one.txt"))));
    EXPECT_FALSE(QFileInfo::exists(inTarget(QStringLiteral("two.txt"))));
    EXPECT_FALSE(QFileInfo::exists(inTarget(QStringLiteral("three.txt"))));
    EXPECT_FALSE(QFileInfo::exists(inTarget(QStringLiteral("four.txt"))));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Paketet är skadat: three.txt")});
  }
  // No 0xFF after the directory.
  boxes.texts.clear();
  QByteArray noSeparator = WriteTestPack(good);
  // Header and directory are plain ASCII here, so the first 0xFF is the separator. Cutting there
  // drops the separator and all the streams.
  noSeparator.truncate(noSeparator.indexOf(char(0xFF)));
  QStringList result;
  EXPECT_FALSE(unpack(noSeparator, result));
  // No single entry is to blame here, so the message names the pack file instead.
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Paketet är skadat: ") + path(QStringLiteral("test.dpk"))});
}

TEST_F(pack, NothingIsWrittenOutsideTheTarget) {
  const QString outside = path(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/deep")));
  // Files named x are placed where refused entries would land: "../x" leads to the one beside the
  // target, and x in "linked\" or "..\outside\" leads to this one.
  ASSERT_TRUE(WriteFileBytes(outside + QStringLiteral("/x"), "sentinel"));
  ASSERT_TRUE(WriteFileBytes(outside + QStringLiteral("/deep/x"), "sentinel"));
  ASSERT_TRUE(WriteFileBytes(path(QStringLiteral("x")), "sentinel"));
  // An entry below this link has a path that looks as if it stays in the target, yet a write would
  // follow the link out. Checking the text of the name alone would not catch it.
  ASSERT_TRUE(QFile::link(outside, inTarget(QStringLiteral("linked"))));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/x"), inTarget(QStringLiteral("link.txt"))));
  const QString before = TreeSnapshot(outside);
  const QByteArray beside = ReadFileBytes(path(QStringLiteral("x")));

  // The names cover parent steps with both kinds of slash, absolute and drive paths, a colon, a
  // control character, a bare "..", a sub-folder of only a separator, and paths through links.
  const struct {
    const char *name, *subFolder;
  } refused[] = {
      {"../x", ""},           {"..\\..\\x", ""}, {"/tmp/x", ""},  {"C:\\x", ""},
      {"a:b", ""},            {"x", "a\\..\\..\\"}, {"x", "linked\\"}, {"link.txt", ""},
      {"x", "\\"},            {"x\x01", ""},      {"..", ""},      {"x", "..\\outside\\"},
  };
  QList<TestPackEntry> entries;
  QStringList expected;
  for (const auto &r : refused) {
    entries.append(Entry(QString::fromLatin1(r.name), "evil", QString::fromLatin1(r.subFolder)));
    // The message shows sub-folder and name joined as the pack spells them, with backslashes kept.
    expected.append(QStringLiteral("Ogiltigt filnamn i paketet: ") + QString::fromLatin1(r.subFolder) +
                    QString::fromLatin1(r.name));
  }
  // The valid entry comes last, so it is only written if refused names are skipped and do not stop
  // the run. The call as a whole still returns false.
  entries.append(Entry(QStringLiteral("good.txt"), "good", QStringLiteral("ok\\")));
  PackBoxes boxes;
  QStringList result;
  EXPECT_FALSE(unpack(WriteTestPack(entries), result));
  ASSERT_EQ(boxes.texts.size(), 1);
  // All refusals are gathered into one box, one per line and in pack order.
  EXPECT_EQ(boxes.texts[0], expected.join(QStringLiteral("\r\n")));
  EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("ok/good.txt"))), QByteArray("good"));
  // The snapshot includes modification times, so even a rewrite with identical content would be
  // noticed.
  EXPECT_EQ(TreeSnapshot(outside), before);
  EXPECT_EQ(ReadFileBytes(path(QStringLiteral("x"))), beside);
}

TEST_F(pack, FoldersAndFilesThatCannotBeMade) {
  PackBoxes boxes;
  ASSERT_TRUE(WriteFileBytes(inTarget(QStringLiteral("blocked")), "a file where a folder should be"));
  // A folder already has the name that the entry needs for its file.
  ASSERT_TRUE(QDir().mkpath(inTarget(QStringLiteral("taken.txt"))));
  QStringList result;
  // Both failing entries come before b.txt, so its presence afterwards shows that the run goes on
  // past them.
  EXPECT_FALSE(unpack(WriteTestPack({Entry(QStringLiteral("a.txt"), "A", QStringLiteral("blocked\\")),
                                     Entry(QStringLiteral("taken.txt"), "T"), Entry(QStringLiteral("b.txt"), "B")}),
                      result));
  ASSERT_EQ(boxes.texts.size(), 1);
  // The compiler joins the two literals before arg() runs, so the one argument fills both %1
  // markers. The sub-folder keeps the pack's backslash.
  EXPECT_EQ(boxes.texts[0], QStringLiteral("Misslyckades att skapa mappen \"%1/blocked\\\".\r\n"
                                           "Misslyckades att skapa filen \"%1/taken.txt\".")
                                .arg(target_));
  EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("b.txt"))), QByteArray("B"));
}

TEST_F(pack, DamagedStreamKeepsTheOldFile) {
  QByteArray data;
  // The seed is fixed, so each run has the same bytes. Random bytes hardly compress, which keeps
  // the stream long enough for the damage below to fall well inside it.
  QRandomGenerator random(7);
  for (int i = 0; i < 50000; ++i) data += char(random.bounded(256));
  const QList<TestPackEntry> entries = {Entry(QStringLiteral("prog.bin"), data)};
  const QByteArray whole = WriteTestPack(entries);
  const qsizetype dataStart = TestPackDataStart(whole);
  // The only stream is at the end of the pack, so it loses its last 100 bytes, checksum included.
  QByteArray truncated = whole.left(whole.size() - 100);
  QByteArray broken = whole;
  // The two header bytes, read as one big-endian number, must divide by 31. At level 9 they are 78
  // DA, or 30938 = 31 * 998; the change makes them 78 80, or 30848, which leaves a remainder of 3.
  broken[dataStart + 1] = char(broken[dataStart + 1] ^ 0x5A);  // the zlib header's check fails
  QByteArray brokenInside = whole;
  // The zlib header stays valid here, so the damage only comes to light while the stream is being
  // unpacked.
  for (qsizetype i = dataStart + 40; i < dataStart + 80; ++i) brokenInside[i] = char(0xFF);
  for (const QByteArray &bad : {truncated, broken, brokenInside}) {
    PackBoxes boxes;
    ASSERT_TRUE(WriteFileBytes(inTarget(QStringLiteral("prog.bin")), "old program"));
    QStringList result;
    EXPECT_FALSE(unpack(bad, result));
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Paketet är skadat: prog.bin")});
    EXPECT_TRUE(ReadFileBytes(inTarget(QStringLiteral("prog.bin"))) == QByteArray("old program"));
    // Besides the old program nothing may remain, such as a partly written temporary file.
    EXPECT_EQ(strayFiles(target_), QStringList{QStringLiteral("prog.bin")});
  }
}

// A damaged or oversized pack is refused before any file is replaced:
// entries sharing one stream, a stream whose checksum does not match, more
// entries or more bytes than a pack may unpack.
TEST_F(pack, DamagedPacksReplaceNothing) {
  QRandomGenerator random(84);
  // The generator is captured by reference, so each call continues its sequence and returns
  // different bytes.
  const auto noise = [&random](int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) bytes += char(random.bounded(256));
    return bytes;
  };
  const TestPackEntry a = Entry(QStringLiteral("a.txt"), "new a");
  TestPackEntry shared = Entry(QStringLiteral("b.txt"), "new b");
  // Offset 0 is where a's stream starts, and "new a" is as long as "new b", so the line is right
  // in itself. Only the sharing is wrong.
  shared.line = TestPackLine(Entry(QStringLiteral("b.txt"), "new a"), 0);  // a's stream again
  QByteArray badChecksum = WriteTestPack({a, Entry(QStringLiteral("b.txt"), "new b")});
  // The last byte belongs to the checksum that ends b's zlib stream. The data still unpacks, and
  // a.txt before it is intact, so a reader that replaced files one by one would already have
  // changed a.txt.
  badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 0x01);
  QList<TestPackEntry> many;
  // Counting from 0 up to and including 4096 gives 4097 entries.
  for (int i = 0; i <= 4096; ++i) many.append(Entry(QStringLiteral("f%1.txt").arg(i), "x"));
  // Each declared size could come from its stream; together they pass 1 GiB.
  QList<TestPackEntry> big;
  for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
    // Deflate expands at most about 1032 to 1, so 600000 bytes that hardly compress could yield
    // some 619 million, more than the 524288000 declared. Two such entries make 1000 MiB, still
    // below 1 GiB; the third brings the sum to 1500 MiB.
    big.append(Entry(QString::fromLatin1(name), noise(600000)));
    big.last().declaredSize = 500LL * 1024 * 1024;
  }
  const struct {
    const char *what;
    QByteArray pack;
    // Damage is reported with the entry's name, a broken limit with the path of the pack.
    QString box;
  } cases[] = {
      {"two entries sharing one stream", WriteTestPack({a, shared}), QStringLiteral("Paketet är skadat: b.txt")},
      {"a checksum that does not match", badChecksum, QStringLiteral("Paketet är skadat: b.txt")},
      {"more entries than a pack may hold", WriteTestPack(many),
       QStringLiteral("Paketet har fler filer än tillåtet: ") + path(QStringLiteral("test.dpk"))},
      {"more bytes than a pack may unpack", WriteTestPack(big),
       QStringLiteral("Paketet packar upp fler byte än tillåtet: ") + path(QStringLiteral("test.dpk"))},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(target_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(target_));
    ASSERT_TRUE(WriteFileBytes(inTarget(QStringLiteral("a.txt")), "old a"));
    ASSERT_TRUE(WriteFileBytes(inTarget(QStringLiteral("b.txt")), "old b"));
    PackBoxes boxes;
    QStringList result;
    EXPECT_FALSE(unpack(c.pack, result));
    EXPECT_EQ(boxes.texts, QStringList{c.box});
    EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("a.txt"))), QByteArray("old a"));
    EXPECT_EQ(ReadFileBytes(inTarget(QStringLiteral("b.txt"))), QByteArray("old b"));
    // The listing also rules out new files, such as f0.txt from the large pack or c.txt from the
    // oversized one.
    EXPECT_EQ(strayFiles(target_), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  }
}

TEST_F(pack, RandomCorruptionsStayInside) {
  QList<TestPackEntry> entries;
  // The contents are runs of one letter and compress to a few bytes, so random changes hit the
  // header and directory often and not mainly the streams. Odd entries go into a sub-folder.
  for (int i = 0; i < 4; ++i)
    entries.append(Entry(QStringLiteral("f%1.txt").arg(i), QByteArray(3000 + i * 500, char('a' + i)),
                         i % 2 ? QStringLiteral("sub\\") : QString()));
  const QByteArray whole = WriteTestPack(entries);
  const QString outside = path(QStringLiteral("outside"));
  ASSERT_TRUE(QDir().mkpath(outside));
  ASSERT_TRUE(WriteFileBytes(outside + QStringLiteral("/sentinel"), "sentinel"));
  const QString before = TreeSnapshot(outside);
  // A fixed seed makes a failing round repeatable.
  QRandomGenerator random(20260401);
  PackBoxes boxes;
  for (int round = 0; round < 2000; ++round) {
    QByteArray bad = whole;
    const int changes = 1 + random.bounded(8);
    for (int i = 0; i < changes; ++i) {
      // The upper bound is exclusive and read again for each change, since the size varies. Eight
      // removals of 16 bytes take at most 128, less than the four directory lines alone, so the
      // pack cannot become empty.
      const qsizetype at = random.bounded(static_cast<int>(bad.size()));
      switch (random.bounded(3)) {
        case 0: bad[at] = char(random.bounded(256)); break;
        // A removal that reaches past the end is cut off there.
        case 1: bad.remove(at, 1 + random.bounded(16)); break;
        default: bad.insert(at, QByteArray(1 + random.bounded(4), char(random.bounded(256)))); break;
      }
    }
    QStringList result;
    // The return value is not checked, because a change may leave the pack valid. What counts is
    // that no round crashes or writes outside the target.
    ExtractPackData(bad, QStringLiteral("corrupt.dpk"), target_, QString(), result);
  }
  EXPECT_EQ(TreeSnapshot(outside), before);
  // The packs are passed in memory, so test.dpk is not expected here either.
  for (const QString &file : QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
    EXPECT_TRUE(file == QLatin1String("target") || file == QLatin1String("outside")) << file.toStdString();
}

TEST_F(pack, ReplacedScriptStillRuns) {
  PackBoxes boxes;
  const QString script = inTarget(QStringLiteral("prog"));
  ASSERT_TRUE(WriteFileBytes(script, "#!/bin/sh\necho 1\n"));
  // The directory line has no field for permissions, so the execute bits checked below can only
  // come from the file being replaced.
  ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup));
  QStringList result;
  ASSERT_TRUE(unpack(WriteTestPack({Entry(QStringLiteral("prog"), "#!/bin/sh\necho 2\n")}), result));
  QProcess run;
  // The script is started directly and not through a shell, so it runs only if the new file is
  // executable.
  run.start(script, {});
  ASSERT_TRUE(run.waitForFinished(ScaledMs(60000)));
  EXPECT_EQ(run.readAllStandardOutput(), QByteArray("2\n"));
  // Others had no execute right before and must not gain one.
  EXPECT_EQ(QFileInfo(script).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
            QFile::ExeOwner | QFile::ExeGroup);
}

TEST_F(pack, SafeChildPaths) {
  QTemporaryDir dir;
  const QString base = dir.path();
  // Backslashes separate folders just as slashes do, and come out as slashes.
  EXPECT_EQ(SafeChildPath(base, QStringLiteral("a\\b\\c.txt")), base + QStringLiteral("/a/b/c.txt"));
  EXPECT_EQ(SafeChildPath(base + u'/', QStringLiteral("c.txt")), base + QStringLiteral("/c.txt"));
  // An empty result means refusal. Besides paths that lead out, the list has empty parts ("a//b"),
  // a closing separator ("a\") and a control character (the tab in "x\ty").
  for (const char *bad : {"", ".", "..", "../x", "a/../../x", "/etc/passwd", "C:\\x", "a:b", "a//b", "a\\", "x\ty"})
    EXPECT_TRUE(SafeChildPath(base, QString::fromLatin1(bad)).isEmpty()) << bad;
}

// Every seed and every input that once found a fault unpacks without
// failing and writes nothing outside its target.
TEST_F(pack, FuzzInputsReplay) {
  QStringList files;
  for (const QString &folder : {QStringLiteral(MORVIK_SOURCE_DIR "/fuzz/corpus/update_pack"),
                                FixturePath(QStringLiteral("fuzz-regressions/update_pack"))})
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.dpk"), QStringLiteral("crash-*")}, QDir::Files))
      files.append(file.absoluteFilePath());
  // Without this check a moved or empty folder would let the loop pass without trying a single
  // input.
  EXPECT_GE(files.size(), 3);
  PackBoxes boxes;
  for (const QString &file : files) {
    QStringList result;
    ExtractPackData(ReadFileBytes(file), file, target_, QString(), result);
    // The inputs are read from elsewhere and unpacked from memory, so the target must remain the
    // only item in the temporary folder.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("target")})
        << file.toStdString();
  }
}
