// Layout containers as the designer writes and reads them, checked against
// the engine's own reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include "common/text/errors.h"
#include "designer/core/layout_container.h"
#include "designer/core/logo_store.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/logo_files.h"
#include "platform/codecs.h"
#include "tests/designer/designer_test_support.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tools/layoutctl/designer_commands.h"

namespace {

using container = EngineTest;

// Packs layout lines and their pictures into one container and reads the bytes back with both the
// engine's reader and the designer's, so the two must agree. A container is a head of decimal byte
// counts, each ended by a TAB, then the byte 0xFE, the text, and the picture bytes in the order of
// the fim lines. Packed finds a picture in the LogoStore it is given or in the program folder that
// ScopedProgramFolder sets up. GetEmbeddedLogo takes just a name, so OpenVXBLayoutEx has to open
// the container first. Further tests cover wrong counts, damaged heads, a failed save and the pack
// and unpack commands.
const QString kHeaderLine = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t");

// dat is the last key, so the picture name runs to the end of the line. The same name is what the
// picture is looked up by, in a store, in the program folder and in an opened container.
QString FimLine(const QString &dat) {
  return QStringLiteral("typfim\tlft1,00\ttop1,00\twid10,00\thei10,00\tprn0\ttrp0\trat0\tdat") + dat;
}

// Each line, the last one too, is ended by CR LF. Windows-1252 uses one byte per character, so the
// size of the result is what the first count in a head must state.
QByteArray TextBytes(const QStringList &lines) {
  QByteArray out;
  for (const QString &line : lines) out += platform::EncodeCp1252(line) + "\r\n";
  return out;
}

// The lines go in twice, as encoded bytes and as strings, and both must describe the same text.
// The list behind missing is replaced, not added to; null means the caller does not ask.
QByteArray Packed(const QStringList &lines, const LogoStore &store, QStringList *missing = nullptr) {
  const LayoutContainerBytes built = BuildDesignerContainer(TextBytes(lines), lines, store);
  if (missing) *missing = built.missing;
  return built.bytes;
}

}  // namespace

TEST_F(container, ExampleIsPackedAndReadByTheEngine) {
  ScopedProgramFolder program;
  const QByteArray first = PseudoRandomBytes(20480, 1);
  const QByteArray second = PseudoRandomBytes(3071, 2);
  // The name \logo\a.jpg in a fim line is found as logo/a.jpg under the program folder, which is
  // why an empty LogoStore is enough for Packed below.
  WriteBytes(program.path() + QStringLiteral("/logo/a.jpg"), first);
  WriteBytes(program.path() + QStringLiteral("/b.png"), second);
  QStringList lines = {kHeaderLine, FimLine(QStringLiteral("\\logo\\a.jpg")), FimLine(QStringLiteral("\\b.png"))};
  // Pads the text to exactly 1532 bytes so that the head below can be spelled out. The frame of
  // the filler line takes 12 bytes: 6 for typftx, 1 for the TAB, 3 for dat and 2 for CR LF.
  const qsizetype filler = 1532 - TextBytes(lines).size() - TextBytes({QStringLiteral("typftx\tdat")}).size();
  ASSERT_GT(filler, 0);
  lines.append(QStringLiteral("typftx\tdat") + QString(filler, u'x'));
  ASSERT_EQ(TextBytes(lines).size(), 1532);

  QStringList missing;
  const QByteArray bytes = Packed(lines, LogoStore(), &missing);
  EXPECT_TRUE(missing.isEmpty());
  // The head is 1532, 20480 and 3071 as digits, each followed by a TAB (09), and then FE: 5 + 6 +
  // 5 + 1 = 17 bytes.
  EXPECT_EQ(bytes.left(17), QByteArray::fromHex("313533320932303438300933303731 09FE"));
  // 17 bytes of head + 1532 of text + 20480 + 3071 of pictures = 25100, so nothing stands between
  // or after the parts.
  EXPECT_EQ(bytes.size(), 25100);

  const QString file = WriteBytes(program.path() + QStringLiteral("/out.vxb"), bytes);
  QStringList read;
  ASSERT_TRUE(OpenVXBLayoutEx(file, read));
  EXPECT_EQ(read, lines);
  QByteArray logo;
  ASSERT_TRUE(GetEmbeddedLogo(QStringLiteral("\\logo\\a.jpg"), &logo));
  EXPECT_EQ(logo, first);
  ASSERT_TRUE(GetEmbeddedLogo(QStringLiteral("\\b.png"), &logo));
  EXPECT_EQ(logo, second);

  LogoStore store;
  QStringList designerLines;
  ReadLayoutContainer(file, store, designerLines);
  EXPECT_EQ(designerLines, lines);
  // The name is asked for in capitals although the fim line has it in small letters: the store
  // must ignore case.
  EXPECT_EQ(store.LoadLogoStream(QStringLiteral("\\LOGO\\A.JPG")).value_or(QByteArray()), first);
  EXPECT_EQ(store.LoadLogoStream(QStringLiteral("\\b.png")).value_or(QByteArray()), second);
}

TEST_F(container, TextWithoutPicturesAndPlainText) {
  const QStringList lines = {kHeaderLine, QStringLiteral("typftx\tlft1,00\tdatHej")};
  const QByteArray text = TextBytes(lines);
  // Without fim lines the head has one count, the text size, and the 0xFE follows its TAB
  // directly.
  EXPECT_EQ(Packed(lines, LogoStore()), QByteArray::number(text.size()) + "\t\xFE" + text);

  ScopedProgramFolder program;
  const QString plain = WriteBytes(program.path() + QStringLiteral("/card.vxa"), text);
  LogoStore store;
  // A picture left from an earlier layout. Reading must empty the store even when the new file is
  // plain text and brings no pictures.
  store.StoreLogoFile(QStringLiteral("old"), "x");
  QStringList read;
  ReadLayoutContainer(plain, store, read);
  EXPECT_EQ(read, lines);
  EXPECT_TRUE(store.isEmpty());

  // The extension decides, whatever its case; in the list further down, "vxb" has no dot and so
  // counts as a name without an extension.
  for (const char *name : {"a.vxb", "a.VXC", "a.vxm", "a.vxl", "a.vxe", "a.vxi"})
    EXPECT_TRUE(IsContainerLayoutFile(QLatin1String(name))) << name;
  for (const char *name : {"a.vxa", "a.lay", "a.txt", "vxb"})
    EXPECT_FALSE(IsContainerLayoutFile(QLatin1String(name))) << name;
}

TEST_F(container, MissingOrUnreadablePictureKeepsTheOthersOnTheirLines) {
  ScopedProgramFolder program;
  const QByteArray a = PseudoRandomBytes(100, 3);
  const QByteArray b = PseudoRandomBytes(200, 4);
  WriteBytes(program.path() + QStringLiteral("/a.jpg"), a);
  WriteBytes(program.path() + QStringLiteral("/b.jpg"), b);
  QDir().mkpath(program.path() + QStringLiteral("/folder.jpg"));  // exists, cannot be read as a file
  const QStringList lines = {kHeaderLine, FimLine(QStringLiteral("\\a.jpg")), FimLine(QStringLiteral("\\gone.jpg")),
                             FimLine(QStringLiteral("\\folder.jpg")), FimLine(QStringLiteral("\\b.jpg"))};
  QStringList missing;
  const QByteArray bytes = Packed(lines, LogoStore(), &missing);
  EXPECT_EQ(missing, (QStringList{QStringLiteral("\\gone.jpg"), QStringLiteral("\\folder.jpg")}));
  // A picture that cannot be read still gets a count, 0. Pictures are matched to fim lines by
  // position, so leaving the count out would give the 200 bytes of b.jpg to the line of gone.jpg.
  EXPECT_TRUE(bytes.startsWith(QByteArray::number(TextBytes(lines).size()) + "\t100\t0\t0\t200\t\xFE"));

  const QString file = WriteBytes(program.path() + QStringLiteral("/out.vxb"), bytes);
  QStringList read;
  ASSERT_TRUE(OpenVXBLayoutEx(file, read));
  QByteArray logo;
  ASSERT_TRUE(GetEmbeddedLogo(QStringLiteral("\\b.jpg"), &logo));
  EXPECT_EQ(logo, b);
  // A count of 0 reads back as no picture, not as an empty one; the designer's store below
  // likewise gets no entry for the two missing names.
  EXPECT_FALSE(GetEmbeddedLogo(QStringLiteral("\\gone.jpg"), &logo));

  LogoStore store;
  ReadLayoutContainer(file, store, read);
  EXPECT_EQ(store.names(), (QStringList{QStringLiteral("\\a.jpg"), QStringLiteral("\\b.jpg")}));
  EXPECT_EQ(store.LoadLogoStream(QStringLiteral("\\b.jpg")).value_or(QByteArray()), b);
}

TEST_F(container, WrongTextSizeIsRepairedByMeasuring) {
  const QStringList lines = {kHeaderLine, FimLine(QStringLiteral("p.png")), QStringLiteral("typftx\tdatA")};
  const QByteArray text = TextBytes(lines);
  const QByteArray picture = PseudoRandomBytes(50, 5);
  // The text is measured by walking over lines that begin with typ, so the picture bytes behind it
  // end the count.
  EXPECT_EQ(MeasureLayoutText(text + picture, 0), text.size());
  // typa and TYPb with their line ends are 6 + 6 = 12 bytes. The walk stops at xyz, so the typ
  // line after it does not count, and the case of typ does not matter.
  EXPECT_EQ(MeasureLayoutText("typa\r\nTYPb\r\nxyz\r\ntypc\r\n", 0), 12);
  EXPECT_EQ(MeasureLayoutText("typa\r\ntypb", 0), 6);  // an unfinished line is not counted

  // The head claims 9 bytes of text where there are far more, while the picture count 50 is right.
  // With the measured size in place of the 9, the picture starts where the text really ends.
  const QByteArray wrongSize = "9\t50\t\xFE" + text + picture;
  LogoStore store;
  QStringList read;
  ReadLayoutContainerBytes(wrongSize, QStringLiteral("old.vxb"), store, read);
  EXPECT_EQ(read, lines);
  EXPECT_EQ(store.LoadLogoStream(QStringLiteral("p.png")).value_or(QByteArray()), picture);

  // Nothing to measure: the counts cannot be trusted.
  const QByteArray unmeasurable = "9\t50\t\xFE" "hello\r\n" + picture;
  EXPECT_THROW(ReadLayoutContainerBytes(unmeasurable, QStringLiteral("x.vxb"), store, read), FileError);
}

TEST_F(container, SameNameTwiceKeepsTheFirstAndPacksAgainUnderTheName) {
  const QString name = QStringLiteral("\\logo\\x.v2.jpg");
  const QByteArray picture = PseudoRandomBytes(300, 6);
  LogoStore source;
  source.StoreLogoFile(name, picture);
  // Differs from the first name in case alone, so the store takes it for the same picture and
  // keeps the bytes it already has.
  source.StoreLogoFile(QStringLiteral("\\LOGO\\X.V2.JPG"), "later copy");
  const QStringList lines = {kHeaderLine, FimLine(name), FimLine(name)};
  const QByteArray bytes = Packed(lines, source);
  // The picture is written once for each fim line that names it, not shared, because the counts
  // follow the lines.
  EXPECT_EQ(bytes.count(picture), 2);

  LogoStore store;
  QStringList read;
  ReadLayoutContainerBytes(bytes, QStringLiteral("x.vxb"), store, read);
  EXPECT_EQ(store.names(), QStringList{name});
  // Reading merged the two copies into one entry, yet packing again gives identical bytes, since
  // both lines find that entry.
  EXPECT_EQ(Packed(read, store), bytes);
}

TEST_F(container, TwoHundredPicturesRoundTrip) {
  LogoStore source;
  QStringList lines = {kHeaderLine};
  for (int i = 0; i < 200; ++i) {
    const QString name = QStringLiteral("\\logo\\p%1.png").arg(i);
    source.StoreLogoFile(name, PseudoRandomBytes(10 + i, quint32(100 + i)));
    lines.append(FimLine(name));
  }
  const QByteArray bytes = Packed(lines, source);
  // Makes sure that the head is long. The sizes 10 to 99 take 90 * 3 bytes with their TABs and 100
  // to 209 take 110 * 4, which is 710, and the text size comes on top. A reader that looked for
  // 0xFE in the first 512 bytes alone would miss it.
  EXPECT_GT(bytes.indexOf('\xFE'), 512);
  LogoStore store;
  QStringList read;
  ReadLayoutContainerBytes(bytes, QStringLiteral("many.vxb"), store, read);
  EXPECT_EQ(read, lines);
  ASSERT_EQ(store.names().size(), 200);
  for (const QString &name : source.names()) EXPECT_EQ(store.LoadLogoStream(name), source.LoadLogoStream(name));
}

TEST_F(container, DamagedHeadersAreReportedAndStoreNothing) {
  const QStringList lines = {kHeaderLine, FimLine(QStringLiteral("p.png"))};
  const QByteArray text = TextBytes(lines);
  const QByteArray size = QByteArray::number(text.size());
  struct Case {
    const char *what;
    QByteArray data;
    bool damaged;  // else read as plain text
  };
  // The start of the data decides between the two outcomes. If digits and a TAB do not come first,
  // the data is plain text; once they do, any fault in the counts is an error. In the last case 2
  // + 2 matches the 4 bytes of abcd, so the fault is the second count, which has no fim line.
  const Case cases[] = {
      {"letters", "12a\t\xFE" + text, false},
      {"sign", "-5\t\xFE" + text, false},
      {"0xFE first", "\xFE" + text, false},
      {"empty count", size + "\t\t4\t\xFE" + text + "abcd", true},
      {"twenty digits", size + "\t99999999999999999999\t\xFE" + text, true},
      {"past the end", size + "\t100000\t\xFE" + text + "abcd", true},
      {"more counts than fim lines", size + "\t2\t2\t\xFE" + text + "abcd", true},
  };
  for (const Case &c : cases) {
    LogoStore store;
    // Both the store and the list start filled, to show what a failed read leaves: the store is
    // emptied, the list keeps its old lines.
    store.StoreLogoFile(QStringLiteral("left over"), "x");
    QStringList read = {QStringLiteral("before")};
    if (c.damaged) {
      try {
        ReadLayoutContainerBytes(c.data, QStringLiteral("bad.vxb"), store, read);
        ADD_FAILURE() << c.what << ": no error";
      } catch (const FileError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Layoutfilen är skadad: bad.vxb")) << c.what;
      }
      EXPECT_EQ(read, QStringList{QStringLiteral("before")}) << c.what;
    } else {
      ReadLayoutContainerBytes(c.data, QStringLiteral("bad.vxb"), store, read);
      // Read as plain text, the data keeps its odd beginning: the bytes up to 0xFE stay part of
      // the first line.
      EXPECT_EQ(read, LayoutTextLines(c.data)) << c.what;
    }
    EXPECT_TRUE(store.isEmpty()) << c.what;
  }
}

TEST_F(container, FailedSaveLeavesTheOldFileWhole) {
  ScopedProgramFolder program;
  const QString file = WriteBytes(program.path() + QStringLiteral("/card.vxb"), "old bytes");
  const QByteArray bytes = PseudoRandomBytes(100000, 7);
  QString error;
  // The 100000 bytes do not fit under the limit of 4096, so the save fails after the folder and
  // the name have proved usable, which is when an overwritten file would be lost.
  const bool saved = WithFileSizeLimit(4096, [&] { return SaveLayoutBytes(file, bytes, &error); });
  EXPECT_FALSE(saved);
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(ReadFileBytes(file), QByteArray("old bytes"));
  // Hidden files are listed too, so a temporary file left behind by the failed save would show up
  // here.
  EXPECT_EQ(QDir(program.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("card.vxb")});

  // The same save without the limit replaces the old content; the error string may be left out.
  EXPECT_TRUE(SaveLayoutBytes(file, bytes));
  EXPECT_EQ(ReadFileBytes(file), bytes);
  // card.vxb is a file, so no path can lead through it as a folder.
  EXPECT_FALSE(SaveLayoutBytes(program.path() + QStringLiteral("/card.vxb/inner.vxb"), bytes, &error));
}

TEST_F(container, LayoutctlPacksAndUnpacks) {
  ScopedProgramFolder program;
  const QString dir = program.path() + QStringLiteral("/work/");
  const QByteArray logo = ReadFileBytes(FixturePath(QStringLiteral("img/logo.jpg")));
  const QByteArray signature = ReadFileBytes(FixturePath(QStringLiteral("img/signature.png")));
  WriteBytes(dir + QStringLiteral("a.jpg"), logo);
  WriteBytes(dir + QStringLiteral("b.png"), signature);
  const QStringList lines = {kHeaderLine, FimLine(QStringLiteral("a.jpg")), QStringLiteral("typftx\tdatHej"),
                             FimLine(QStringLiteral("b.png"))};
  const QByteArray text = TextBytes(lines);
  WriteBytes(dir + QStringLiteral("t.txt"), text);
  QString outText, errText;
  QTextStream out(&outText), err(&errText);
  // The pictures are given in the order of their fim lines, after the text file.
  EXPECT_EQ(RunDesignerCommand({QStringLiteral("pack"), QStringLiteral("--out"), dir + QStringLiteral("out.vxb"),
                               dir + QStringLiteral("t.txt"), dir + QStringLiteral("a.jpg"), dir + QStringLiteral("b.png")},
                              out, err),
            0)
      << errText.toStdString();
  EXPECT_EQ(RunDesignerCommand({QStringLiteral("unpack"), dir + QStringLiteral("out.vxb"), dir + QStringLiteral("d")},
                               out, err),
            0)
      << errText.toStdString();
  // unpack names the pictures by their position, counted from 1. The typftx line between the two
  // fim lines takes no number, so b.png becomes 2.
  EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("d/text")), text);
  EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("d/1")), logo);
  EXPECT_EQ(ReadFileBytes(dir + QStringLiteral("d/2")), signature);

  // A damaged container is refused with the reader's message.
  WriteBytes(dir + QStringLiteral("bad.vxb"), "10\t99999\t\xFE" + text);
  // The stream adds to the string it was given, so the string is emptied for startsWith to see
  // this command's message first.
  errText.clear();
  EXPECT_EQ(RunDesignerCommand({QStringLiteral("unpack"), dir + QStringLiteral("bad.vxb"), dir + QStringLiteral("e")},
                               out, err),
            2);
  EXPECT_TRUE(errText.startsWith(QStringLiteral("Layoutfilen är skadad: "))) << errText.toStdString();
  // The container is checked before the target folder is made, so a refused one leaves nothing on
  // disk.
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("e")));
}
