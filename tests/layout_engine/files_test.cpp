/*
 * Checks how layout files and their logos are loaded and found. A file is read as a container or
 * as plain text depending on its bytes; a container's image blocks go into the engine's logo cache
 * under the names its fim lines give, and GetEmbeddedLogo reads them back. Later tests resolve
 * logo names against a temporary program folder and look for the files on disk. The tests share
 * the one Engine() object, so loops that load several containers reset it before each round.
 * Inputs are either fixture files or bytes built on the spot with MakeContainer and WriteBytes.
 */
#include <QDir>
#include <QFileInfo>

#include "common/text/errors.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/layout_lines.h"
#include "layout_engine/reader/logo_files.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/ui_recorder.h"

namespace {

using files = EngineTest;

// The two images are 12 and 19 bytes long. The different lengths make a wrong start or size in the
// cache show up as a wrong byte array, and the index checks further down count on these numbers.
const QByteArray kLogoA("\xff\xd8\xff\xe0LOGO-A\xff\xd9");
const QByteArray kLogoB("\xff\xd8\xff\xe0LOGO-B-LONGER\xff\xd9");

QString LayoutPath(const QString &name) { return FixturePath(QStringLiteral("layout/") + name); }

// Names of the cache index, in order.
QStringList CachedNames() {
  // An index line holds name, start in the store and length, parted by TABs, so
  // "issuer.jpg\t0\t12" gives "issuer.jpg".
  QStringList names;
  for (const QString &line : Engine().LogoCache.Index) names << line.section('\t', 0, 0);
  return names;
}

TEST_F(files, ContainerBlocksPairWithFimLinesByPosition) {
  // Two fim lines, one block: the block goes to the first line's dat.
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(LayoutPath("two_fim_one_block.vxb"), lines));
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines.first().startsWith("typcsz"));
  EXPECT_EQ(CachedNames(), QStringList{"issuer.jpg"});
  QByteArray image;
  EXPECT_TRUE(GetEmbeddedLogo("issuer.jpg", &image));
  EXPECT_EQ(image, kLogoA);
  // The second fim line had no block left, so it got no cache entry at all, rather than an empty
  // one.
  EXPECT_FALSE(GetEmbeddedLogo("second.jpg", &image));

  // A header given here is written out by hand: "8" is the byte length of "typcsz\r\n", six
  // letters and two break bytes. The names column lists what the cache index must hold afterwards,
  // in block order.
  struct Case {
    const char *what;
    QByteArray text;
    QList<QByteArray> images;
    QByteArray header;
    QStringList names;
  } cases[] = {
      {"three images, one fim line: the others are skipped",
       "typcsz\r\ntypfim\tdatone.jpg\r\n", {kLogoA, kLogoB, kLogoB}, {}, {"one.jpg"}},
      {"a single count with its TAB", "typcsz\r\ntypfim\tdatx.jpg\r\n", {}, {}, {}},
      {"a single count without a TAB", "typcsz\r\n", {}, "8", {}},
      {"leading zeros in a count", "typcsz\r\n", {}, "0000000000000000000000008\t", {}},
      {"the header line never counts, nor a typ that only begins with fim",
       "typfim\tdatheader.jpg\r\ntypfimx\tdatno.jpg\r\ntypfim\tdatyes.jpg\r\n", {kLogoA}, {}, {"yes.jpg"}},
      {"a fim line with an empty dat takes its block",
       "typcsz\r\ntypfim\tlft1\r\ntypfim\tdatb.jpg\r\n", {kLogoA, kLogoB}, {}, {"", "b.jpg"}},
  };
  for (const Case &c : cases) {
    // Without the reset, the names cached by the previous case could still be in the index that is
    // compared below.
    Engine().resetForTests();
    const QString path = WriteBytes(QDir::temp().filePath("morvik-engine-case.vxb"),
                                    MakeContainer(c.text, c.images, c.header));
    QStringList loaded;
    ASSERT_TRUE(OpenLayoutFile(path, loaded)) << c.what;
    EXPECT_EQ(loaded, LayoutTextLines(c.text)) << c.what;
    EXPECT_EQ(CachedNames(), c.names) << c.what;
    QFile::remove(path);
  }
  // The engine still holds the last case here. Its first block went to the fim line without a dat,
  // so b.jpg must give the second block; skipping the nameless line would have shifted kLogoA onto
  // b.jpg.
  EXPECT_TRUE(GetEmbeddedLogo("b.jpg", &image));
  EXPECT_EQ(image, kLogoB);
}

TEST_F(files, AnEmptyBlockIsStoredButNotFound) {
  QTemporaryDir dir;
  const QString path = WriteBytes(dir.filePath("zero.vxc"),
                                  MakeContainer("typcsz\r\ntypfim\tdatzero.jpg\r\n", {QByteArray()}));
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(path, lines));
  // The block still uses up its fim line and gets an entry, with start 0 and length 0. The lookup
  // treats a length of zero as not found.
  ASSERT_EQ(Engine().LogoCache.Index, QStringList{"zero.jpg\t0\t0"});
  QByteArray image("old");
  EXPECT_FALSE(GetEmbeddedLogo("zero.jpg", &image));
}

TEST_F(files, ContainerOrPlainTextIsDecidedByContent) {
  // A .vxi container reads as a container, its header first.
  QStringList lines;
  ASSERT_TRUE(OpenLayoutFile(LayoutPath("interface.vxi"), lines));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines.first().startsWith("typcsz\twid210,00"));

  QTemporaryDir dir;
  // Extension in capitals.
  lines.clear();
  ASSERT_TRUE(OpenLayoutFile(WriteBytes(dir.filePath("CARD.VXB"), MakeContainer("typcsz\r\nx\r\n", {kLogoA})), lines));
  EXPECT_EQ(lines, (QStringList{"typcsz", "x"}));
  // A plain text whose value holds 0xFE stays plain (cp1252 "þ").
  lines.clear();
  // The digit 1 is written as \x31 because a hex escape takes every hex digit that follows:
  // "\xfe1" would be read as one oversized character instead of two bytes.
  ASSERT_TRUE(OpenLayoutFile(WriteBytes(dir.filePath("thorn.vxa"), "typcsz\r\ntypftx\tdat\xfe\x31\r\n"), lines));
  EXPECT_EQ(lines, (QStringList{"typcsz", QString("typftx\tdat") + QChar(0xFE) + "1"}));
  // A header byte that is no digit or TAB: plain text, lines without keys.
  lines.clear();
  ASSERT_TRUE(OpenLayoutFile(WriteBytes(dir.filePath("odd.vxb"), "12x\t\xfetext\r\n"), lines));
  EXPECT_EQ(lines.size(), 1);
  EXPECT_EQ(GetLayValue("typ", lines.first()), "");
  // The image block in CARD.VXB had no fim line to name it, so it left no entry either.
  EXPECT_TRUE(Engine().LogoCache.Index.isEmpty());
}

// The same text must come out of each encoding, with cp1252 used when no mark is present. The mark
// itself never becomes part of the first line, since that would hide the typ key at its start.
TEST_F(files, LayoutTextsDecodeByByteOrderMark) {
  QStringList cp1252, utf8;
  ASSERT_TRUE(OpenLayoutFile(LayoutPath("card_cp1252.vxa"), cp1252));
  ASSERT_TRUE(OpenLayoutFile(LayoutPath("card_utf8bom.vxa"), utf8));
  EXPECT_EQ(cp1252, utf8);
  EXPECT_TRUE(cp1252.join('\n').contains(QString::fromUtf8("Årets kort ÿ andra")));
  // The euro sign tells cp1252 from Latin-1: byte 0x80 is the euro in the first and a control
  // character in the second.
  EXPECT_TRUE(cp1252.join('\n').contains(QString::fromUtf8("100 €")));
  EXPECT_TRUE(cp1252.first().startsWith("typcsz"));  // no mark in front

  const QString text = QString::fromUtf8("typcsz\twid85\r\ntypftx\tdatÅ€");
  // The little-endian row copies the string's memory as it lies, which gives low byte first only
  // on a little-endian machine. The text has no final line break, so the last line must be
  // delivered without one.
  struct Case {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"UTF-16 LE", QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)},
      {"UTF-16 BE", [&] {
         QByteArray be("\xfe\xff");
         // High byte first, so the euro sign U+20AC becomes 20 AC. The comma joins both appends
         // into the single statement that forms the loop body.
         for (QChar c : text) be += char(c.unicode() >> 8), be += char(c.unicode() & 0xff);
         return be;
       }()},
      {"UTF-8", QByteArray("\xef\xbb\xbf") + text.toUtf8()},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(LayoutTextLines(c.bytes), (QStringList{"typcsz\twid85", QString::fromUtf8("typftx\tdatÅ€")})) << c.what;
  }
  // Line breaks: CR LF, CR and LF; a final break adds no line.
  EXPECT_EQ(LayoutTextLines("a\r\nb\rc\nd\n"), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(LayoutTextLines("a\r\n\r\nb"), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(LayoutTextLines("").isEmpty());
  // Bytes invalid in their encoding become replacement characters.
  const QStringList odd = LayoutTextLines(QByteArray("\xff\xfet\0y\0p", 7));
  // The length 7 is passed because the literal contains zero bytes, at which a plain C string
  // would end. After the two mark bytes come t, y and half of a p; the lone last byte becomes the
  // replacement character.
  ASSERT_EQ(odd.size(), 1);
  EXPECT_TRUE(odd.first().startsWith("ty"));
  EXPECT_TRUE(odd.first().endsWith(QChar(QChar::ReplacementCharacter)));
  // 0xC3 announces a two-byte sequence, but "(" cannot continue it, so only 0xC3 is replaced and
  // "(" survives. The literal is split because \xbf would otherwise swallow the "a" as a hex
  // digit.
  EXPECT_EQ(LayoutTextLines("\xef\xbb\xbf" "a\xc3(b"), QStringList{QString("a") + QChar(QChar::ReplacementCharacter) + "(b"});
}

TEST_F(files, EmptyFilesChangeNothing) {
  QTemporaryDir dir;
  QStringList lines{"kept"};
  // An empty file counts as opened, yet the caller's list is left as it was. A caller therefore
  // cannot take a true result as proof that the list was filled.
  ASSERT_TRUE(OpenLayoutFile(WriteBytes(dir.filePath("empty.vxb"), QByteArray()), lines));
  EXPECT_EQ(lines, QStringList{"kept"});
}

// The text is 25 bytes, so a correct header starts with 25. The count 13 asks for one byte more
// than the 12 of kLogoA, and 18446744073709551616 is 2 to the power 64, one past the largest
// unsigned 64-bit value.
TEST_F(files, DamagedHeadersLoadNothingAndNameTheFile) {
  const QByteArray text = "typcsz\r\ntypfim\tdatl.jpg\r\n";
  const QByteArray size = QByteArray::number(text.size());
  struct Case {
    const char *what;
    QByteArray bytes;
  } cases[] = {
      {"empty count between two TABs", MakeContainer(text, {kLogoA}, size + "\t\t12\t")},
      {"leading TAB", MakeContainer(text, {}, "\t" + size + "\t")},
      {"a count of 25 digits", MakeContainer(text, {}, size + "\t1234567890123456789012345\t")},
      {"a count past 64 bits", MakeContainer(text, {}, size + "\t18446744073709551616\t")},
      {"counts past the end", MakeContainer(text, {kLogoA}, size + "\t13\t")},
      {"text count past the end", MakeContainer(text, {}, QByteArray::number(text.size() + 1) + "\t")},
      {"truncated file", MakeContainer(text, {kLogoA}).chopped(3)},
      {"only TABs", MakeContainer(text, {}, "\t")},
  };
  QTemporaryDir dir;
  const QString path = dir.filePath("damaged.vxb");
  for (const Case &c : cases) {
    Engine().resetForTests();
    WriteBytes(path, c.bytes);
    QStringList lines{"before"};
    // A try block is used instead of EXPECT_THROW so that the message can be compared; reaching
    // the line after the call means that the damaged file was accepted.
    try {
      OpenLayoutFile(path, lines);
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const FileError &error) {
      EXPECT_EQ(error.message(), QString::fromUtf8("Layoutfilen är skadad: ") + path) << c.what;
    }
    // The list and the cache must both be untouched, so the whole header has to be checked before
    // anything is handed over.
    EXPECT_EQ(lines, QStringList{"before"}) << c.what;
    EXPECT_TRUE(Engine().LogoCache.Index.isEmpty()) << c.what;
    // Reading just the first line is refused too, even where the text is intact and only an image
    // count is wrong. The variant without logos follows the same rule.
    EXPECT_THROW(ReadLayoutFirstLine(path), FileError) << c.what;
    QStringList noLogos{"before"};
    EXPECT_THROW(OpenVXBLayoutExNoLogos(path, noLogos), FileError) << c.what;
    EXPECT_EQ(noLogos, QStringList{"before"});
  }
  EXPECT_THROW({ QStringList l; OpenLayoutFile(LayoutPath("oversize_count.vxb"), l); }, FileError);
}

// Truncated, bit-flipped and oversized headers either load within the file's
// bytes or fail with the file error; nothing else happens.
TEST_F(files, ManglesOfAGoodContainerLoadOrFailCleanly) {
  const QByteArray good = MakeContainer("typcsz\r\ntypfim\tdata.jpg\r\ntypfim\tdatb.jpg\r\n", {kLogoA, kLogoB});
  // The header is digits and TABs, so the first 0xFE is the byte that ends it. The bit flips below
  // cover the header including that byte.
  const qsizetype headerEnd = good.indexOf('\xFE');
  QList<QByteArray> mangles;
  for (qsizetype size = 0; size < good.size(); ++size) mangles << good.left(size);
  for (qsizetype i = 0; i <= headerEnd; ++i)
    for (int bit = 0; bit < 8; ++bit) {
      QByteArray flipped = good;
      flipped[i] = char(flipped.at(i) ^ (1 << bit));
      mangles << flipped;
    }
  // These counts sit at integer limits. The first is beyond 64 bits, 9223372036854775807 overflows
  // a signed 64-bit sum as soon as anything is added, 4294967296 becomes 0 if cut to 32 bits, and
  // 2147483648 is one more than a signed 32-bit integer holds.
  for (const char *count : {"99999999999999999999", "9223372036854775807", "4294967296", "2147483648"})
    mangles << QByteArray(count) + "\t" + good.mid(good.indexOf('\t') + 1);

  QTemporaryDir dir;
  const QString path = dir.filePath("mangled.vxb");
  int failures = 0;
  for (const QByteArray &bytes : mangles) {
    Engine().resetForTests();
    WriteBytes(path, bytes);
    QStringList lines;
    try {
      OpenLayoutFile(path, lines);
      const LogoCacheData &cache = Engine().LogoCache;
      // A mangled file may still load, for example as plain text when a flipped bit turns the
      // digit 4 into t. What is cached must then fit the file, and each entry's start plus length
      // must lie within the store.
      EXPECT_LE(cache.Store.size(), bytes.size());
      for (const QString &entry : cache.Index)
        EXPECT_LE(entry.section('\t', 1, 1).toLongLong() + entry.section('\t', 2, 2).toLongLong(),
                  cache.Store.size());
    } catch (const FileError &) {
      ++failures;
      EXPECT_TRUE(lines.isEmpty());
      EXPECT_TRUE(Engine().LogoCache.Index.isEmpty());
    }
  }
  // Guards the loop itself: if every mangled file loaded, the checks for failure would never have
  // run.
  EXPECT_GT(failures, 0);
}

TEST_F(files, MissingAndUnreadableFiles) {
  UiRecorder recorder;
  QTemporaryDir dir;
  const QString missing = dir.filePath("missing.vxb");
  QStringList lines{"kept"};
  // One answer is queued because only OpenLayoutFile reports a missing file. The calls after it
  // give an empty or false result in silence, which the unchanged box count at the end of this
  // part confirms.
  recorder.answerBox(1);
  EXPECT_FALSE(OpenLayoutFile(missing, lines));
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, "Failed to open " + missing);
  EXPECT_EQ(recorder.boxes()[0].flags & 0xF, 0u);  // OK button only
  EXPECT_EQ(lines, QStringList{"kept"});
  EXPECT_EQ(ReadLayoutFirstLine(missing), "");
  EXPECT_EQ(GetLayoutHeaderLine(missing), "");
  EXPECT_FALSE(OpenVXBLayoutExNoLogos(missing, lines));
  EXPECT_EQ(GetListObjectWidth(missing), "");
  EXPECT_EQ(recorder.boxes().size(), 1u);

  // A folder of that name exists but cannot be read as a file.
  recorder.clear();
  const QString held = dir.filePath("held.vxb");
  QDir().mkpath(held);
  // Two answers for two calls, since each shows its own box. A file that cannot be read ends in a
  // box and an empty result, whereas a damaged one throws FileError to the caller.
  recorder.answerBox(1);
  recorder.answerBox(1);
  EXPECT_FALSE(OpenVXBLayoutExNoLogos(held, lines));
  EXPECT_EQ(ReadLayoutFirstLine(held), "");
  ASSERT_EQ(recorder.boxes().size(), 2u);
  for (const auto &box : recorder.boxes())
    EXPECT_TRUE(box.text.startsWith("FileError error raised, with message : ")) << box.text.toStdString();
  EXPECT_EQ(lines, QStringList{"kept"});
}

TEST_F(files, ReadLayoutFirstLineGivesTheHeaderLine) {
  EXPECT_TRUE(ReadLayoutFirstLine(LayoutPath("card_utf16le.vxa")).startsWith("typcsz\twid85,60"));
  EXPECT_EQ(ReadLayoutFirstLine(LayoutPath("interface.vxi")), "typcsz\twid210,00\thei297,00\t");
  EXPECT_EQ(ReadLayoutFirstLine(LayoutPath("two_fim_one_block.vxb")), "typcsz\twid85,60\thei54,00\t");
  QTemporaryDir dir;
  // The byte order mark stands at the start of the text block, not of the file, and must be
  // dropped there as well. The line ends at a lone CR.
  const QString bomInContainer = WriteBytes(dir.filePath("b.vxb"), MakeContainer("\xef\xbb\xbftypcsz\twid5\rrest", {}));
  EXPECT_EQ(ReadLayoutFirstLine(bomInContainer), "typcsz\twid5");
  EXPECT_EQ(ReadLayoutFirstLine(WriteBytes(dir.filePath("one.vxa"), "typcsz\thei3")), "typcsz\thei3");
}

TEST_F(files, LogoCacheFindsByNameIgnoringCaseFirstEntryWins) {
  AddEmbeddedLogo("Logo.JPG", kLogoA);
  AddEmbeddedLogo("logo.jpg", kLogoB);
  AddEmbeddedLogo("Empty.jpg", QByteArray());
  EXPECT_EQ(Engine().LogoCache.Index,
            (QStringList{"Logo.JPG\t0\t12", QString("logo.jpg\t12\t%1").arg(kLogoB.size()),
                         QString("Empty.jpg\t%1\t0").arg(12 + kLogoB.size())}));
  QByteArray target;
  EXPECT_TRUE(GetEmbeddedLogo("LOGO.jpg", &target));
  EXPECT_EQ(target, kLogoA);
  EXPECT_FALSE(GetEmbeddedLogo("empty.JPG", &target));
  EXPECT_FALSE(GetEmbeddedLogo("other.jpg", &target));
  // Without a target the image lands in LastLogoStream, replacing what it held.
  Engine().LastLogoStream = "stale bytes that are longer than the logo";
  EXPECT_TRUE(GetEmbeddedLogo("logo.jpg"));
  EXPECT_EQ(Engine().LastLogoStream, kLogoA);
  // An index line pointing outside the store is not found.
  Engine().LogoCache.Index.prepend("broken\t5\t999");
  // The entry claims bytes 5 to 1004 of a store that holds 31.
  EXPECT_FALSE(GetEmbeddedLogo("broken", &target));
}

TEST_F(files, ListObjectHeaderLineAndFreePrintObjects) {
  Engine().LayoutZoom = 200;
  EXPECT_EQ(GetListObjectWidth(LayoutPath("interface.vxi")), "190,00");  // raw, never zoomed
  EXPECT_EQ(GetListObjectWidth(LayoutPath("card_cp1252.vxa")), "");
  EXPECT_EQ(FindListObjectLine({"typcsz", "typlob\twid5", "typlob\twid6"}), "typlob\twid5");

  // An empty path means the layout already held in LayoutLines; while none is loaded the answer is
  // an empty string.
  EXPECT_EQ(GetLayoutHeaderLine(""), "");
  Engine().LayoutLines = QStringList{"typcsz\twid1", "typftx"};
  EXPECT_EQ(GetLayoutHeaderLine(""), "typcsz\twid1");
  EXPECT_EQ(GetLayoutHeaderLine(LayoutPath("interface.vxi")), "typcsz\twid210,00\thei297,00\t");

  LayoutEngine &engine = Engine();
  engine.BackLayoutLines = QStringList{"b"};
  engine.TemplateLayoutLines = QStringList{"t"};
  engine.LoadedLayoutKey = {"front 1", "back 2", "template 3"};
  AddEmbeddedLogo("kept.jpg", kLogoA);
  engine.PrintVariableList = QStringList{"PageNo\t1"};
  // Drops the front, back and template lines together with their keys, but keeps the logo cache
  // and the print variables.
  FreePrintObjects();
  EXPECT_TRUE(engine.LayoutLines.isEmpty());
  EXPECT_TRUE(engine.BackLayoutLines.isEmpty());
  EXPECT_TRUE(engine.TemplateLayoutLines.isEmpty());
  EXPECT_TRUE(engine.LoadedLayoutKey.Front.isEmpty() && engine.LoadedLayoutKey.Back.isEmpty() &&
              engine.LoadedLayoutKey.Template.isEmpty());
  EXPECT_EQ(engine.LogoCache.Index.size(), 1);  // the next job empties the cache
  EXPECT_EQ(engine.PrintVariableList, QStringList{"PageNo\t1"});
}

// Each leading ".." climbs one folder from a/b/prog, so two of them end in a. A single leading
// backslash means the program folder, a double one a network share, and "..x.jpg" merely loses its
// dots without climbing. A name with no such start stays relative and only has its separators
// changed.
TEST_F(files, ResolveLayoutPathAgainstTheProgramFolder) {
  ScopedProgramFolder folder(QStringLiteral("a/b/prog"));
  const QString prog = folder.path();
  struct Case {
    QString path;
    QString expected;
  } cases[] = {
      {"..\\x.jpg", folder.top("a/b/x.jpg")},
      {"..\\..\\logo\\x.jpg", folder.top("a/logo/x.jpg")},
      {"../../x.jpg", folder.top("a/x.jpg")},
      {"..\\\\x.jpg", folder.top("a/b/x.jpg")},  // one "\" of the rest dropped
      {"\\\\server\\share\\x.jpg", "//server/share/x.jpg"},
      {"\\logo\\x.jpg", prog + "/logo/x.jpg"},
      {"..x.jpg", prog + "/x.jpg"},
      {"logo\\x.jpg", "logo/x.jpg"},
      {"/opt/x.jpg", "/opt/x.jpg"},
  };
  for (const Case &c : cases) EXPECT_EQ(ResolveLayoutPath(c.path), c.expected) << c.path.toStdString();
}

TEST_F(files, find_logo_two_levels_up) {
  ScopedProgramFolder folder(QStringLiteral("a/b/prog"));
  const QString logo = WriteBytes(folder.top("a/Logo.JPG"), kLogoA);
  // The loop variable is a copy because FindLogoFile overwrites the name with the path it found.
  // Both spellings differ in case from Logo.JPG on disk, so the match must ignore case.
  for (QString name : {QStringLiteral("..\\..\\logo.jpg"), QStringLiteral("../../LOGO.jpg")}) {
    EXPECT_TRUE(FindLogoFile(name));
    EXPECT_EQ(QFileInfo(name).canonicalFilePath(), QFileInfo(logo).canonicalFilePath());
  }
  // Three levels up from a/b/prog is the top folder, which holds no logo. On failure FindLogoFile
  // leaves the name as given, while FindLogoFileOrClear empties it.
  QString notThere = "..\\..\\..\\logo.jpg";
  EXPECT_FALSE(FindLogoFile(notThere));
  EXPECT_EQ(notThere, "..\\..\\..\\logo.jpg");
  EXPECT_FALSE(FindLogoFileOrClear(notThere));
  EXPECT_EQ(notThere, "");
}

TEST_F(files, find_logo_without_extension_in_dblogo) {
  ScopedProgramFolder folder;
  const QString card = WriteBytes(folder.path() + "/dblogo/CARD.JPEG", kLogoA);
  QString name = "card";
  ASSERT_TRUE(FindLogoFile(name));
  EXPECT_EQ(name, card);
  name = "Card.jpeg";
  ASSERT_TRUE(FindLogoFile(name));
  EXPECT_EQ(name, card);
  // The folders are tried in order (dblogo, logo, the program folder), each
  // with every extension, before the next folder.
  WriteBytes(folder.path() + "/logo/card.jpg", kLogoB);
  name = "card";
  EXPECT_TRUE(FindLogoFile(name));
  // dblogo wins over logo, although both now hold a card.
  EXPECT_EQ(name, card);
  const QString top = WriteBytes(folder.path() + "/card.bmp", kLogoB);
  name = "card";
  EXPECT_TRUE(FindLogoFile(name));
  // With a match in all three places, the one directly in the program folder is returned: card.bmp
  // there beats dblogo/CARD.JPEG and logo/card.jpg.
  EXPECT_EQ(name, top);
  // Within one folder the extensions go in their order.
  WriteBytes(folder.path() + "/card.EMF", kLogoB);
  const QString jpg = WriteBytes(folder.path() + "/card.Jpg", kLogoB);
  // The folder now holds card.bmp, card.EMF and card.Jpg; jpg comes before the other two, and the
  // case of the extension does not matter.
  EXPECT_EQ(FindImageFileByExt(folder.path() + "/card"), jpg);
  EXPECT_EQ(FindImageFileByExt(folder.path() + "/none"), "");
}

TEST_F(files, find_logo_leading_backslash_never_at_the_root) {
  ScopedProgramFolder folder;
  // A file that exists below the root of the file system.
  QString rootFile;
  for (const QFileInfo &info : QDir("/etc").entryInfoList({"*.conf"}, QDir::Files))
    if (info.isReadable()) {
      rootFile = info.fileName();
      break;
    }
  if (rootFile.isEmpty()) GTEST_SKIP() << "no /etc/*.conf file to try";
  QString name = "\\etc\\" + rootFile;
  // The file does exist at /etc, so a lookup that took the leading backslash as the file system
  // root would succeed here. It is found only once a copy lies in etc below the program folder.
  EXPECT_FALSE(FindLogoFile(name));
  EXPECT_EQ(name, "\\etc\\" + rootFile);
  const QString own = WriteBytes(folder.path() + "/etc/" + rootFile, kLogoA);
  EXPECT_TRUE(FindLogoFile(name));
  EXPECT_EQ(name, own);
  // A native absolute name is used as it is.
  QString absolute = own;
  EXPECT_TRUE(FindLogoFile(absolute));
  EXPECT_EQ(absolute, own);
}

TEST_F(files, find_logo_never_in_the_current_folder_nor_on_a_network_path) {
  ScopedProgramFolder folder;
  QTemporaryDir elsewhere;
  WriteBytes(elsewhere.filePath("cwd.jpg"), kLogoA);
  const QString saved = QDir::currentPath();
  // The current folder belongs to the whole process. It is put back right after the lookup, and
  // the check in between is an EXPECT, which does not leave the test early, so the restoring line
  // is reached even when it fails.
  QDir::setCurrent(elsewhere.path());
  QString name = "cwd.jpg";
  EXPECT_FALSE(FindLogoFile(name));
  QDir::setCurrent(saved);

  // A network path cannot be reached here: not found, and the engine log
  // says so once.
  const QString log = WriteBytes(folder.path() + "/log.txt", QByteArray());
  QString network = "\\\\server\\share\\logo.jpg";
  EXPECT_FALSE(FindLogoFile(network));
  EXPECT_EQ(network, "\\\\server\\share\\logo.jpg");
  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> logged = file.readAll().split('\n');
  ASSERT_EQ(logged.size(), 2);  // one line and its line break
  EXPECT_TRUE(logged.first().contains("\\\\server\\share\\logo.jpg")) << logged.first().toStdString();
}

}  // namespace
