// Legacy ".lay" conversion, with streams made by a small writer of the form
// stream format. The writer also made tests/fixtures/legacy/*.lay; set
// MORVIK_WRITE_LEGACY_FIXTURES=1 to write them again.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "common/messages/message_boxes.h"
#include "common/text/errors.h"
#include "common/text/locale_formats.h"
#include "layout_engine/reader/layout_files.h"
#include "layout_engine/reader/legacy_layout.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/lay_stream.h"
#include "tests/support/ui_recorder.h"

namespace {

using legacylay = EngineTest;

// A card of 86 x 54 mm with one of each component the converter knows.
LayStream CardStream(const QString &pictureFile) {
  LayStream s;
  // Positions and sizes are whole quarter millimetres, so 344 and 216 come out as wid86,00 and
  // hei54,00.
  s.component("TForm1", "Kort").int16("Width", 344).int16("Height", 216).string("Caption", "Kort").end();
  // Font.Height is stored as the byte 245 and still gives fsz2,75, since 11 quarter millimetres
  // are 2,75. Bold and italic together give fst3, where italic alone, on Anteckning, gives fst2.
  s.component("TzrRotateLabel", "Rubrik")
      .int8("Left", 8).int8("Top", 12).int16("Width", 200).int8("Height", 20)
      .string("Caption", "Parkeringstillst\xe5nd")
      .ident("Angle", "ang90")
      .int8("Font.Color", 255)
      .int8("Font.Height", -11)
      .string("Font.Name", "Times New Roman")
      .set("Font.Style", {"fsBold", "fsItalic"})
      .endChild();
  // Without a font name, height or style the line falls back to Arial, 2,75 and fst0. The colour
  // name clNavy is turned into 8388608.
  s.component("TzrRotateLabel", "Enkel").int8("Left", 8).int8("Top", 40).int8("Width", 80).int8("Height", 16)
      .ident("Font.Color", "clNavy").string("Caption", "Utan typsnitt").endChild();
  // The data source picks the suffix of the field name: dsPerson makes memoPD here, dsKort makes
  // MemoKD for the next component. No colour is stored, so col stays empty.
  s.component("TzrRotateDBText", "Anteckning").int8("Left", 4).int8("Top", 60).int8("Width", 100).int8("Height", 16)
      .ident("DataSource", "dsPerson").string("DataField", "memo")
      .int8("Font.Height", -12).set("Font.Style", {"fsItalic"}).string("Font.Name", "Arial").endChild();
  s.component("TDBMemo", "KortMemo").int8("Left", 4).int8("Top", 80).int8("Width", 100).int8("Height", 16)
      .ident("DataSource", "dsKort").string("DataField", "Memo").endChild();
  s.component("TMyShape", "Ram").int8("Left", 0).int8("Top", 0).int16("Width", 344).int16("Height", 216)
      .int8("Tag", 5).endChild();
  s.component("TLabel", "Fyllning").int8("Left", 100).int8("Top", 100).int8("Width", 40).int8("Height", 10)
      .ident("Color", "clYellow").int8("Tag", 0).endChild();
  // An unknown class between two known ones: its bytes join the shape's
  // text, whose own Left and Tag come first and win.
  s.component("TButton", "Knapp").int8("Left", 99).int8("Tag", 5).endChild();
  // With no Tag this shape gives no line; a caller that passes an Errors list gets an entry for it
  // instead.
  s.component("TMyShape", "UtanTag").int8("Left", 1).int8("Top", 1).int8("Width", 1).int8("Height", 1).endChild();
  // Tag 7 makes this image a typpho line without a file, while Saknas and Logga, with Tags 0 and
  // 1, need a Hint that leads to a file.
  s.component("TImage", "Foto").int16("Left", 220).int8("Top", 40).int8("Width", 100).int8("Height", 120)
      .int8("Tag", 7).endChild();
  s.component("TImage", "Saknas").int8("Left", 0).int8("Top", 0).int8("Width", 4).int8("Height", 4)
      .string("Hint", "C:\\bilder\\saknas.jpg").int8("Tag", 0).endChild();
  // Picture data of more than 65,535 bytes that spells class names.
  QByteArray picture(70000, 'x');
  // The bytes imitate the start of a component: a zero, the length 14 and a class name of 14
  // letters. A converter that searched the picture instead of skipping it by its stored length
  // would find one component too many.
  picture.replace(100, 16, QByteArray("\0\x0eTzrRotateLabel", 16));
  s.component("TImage", "Logga").int8("Left", 8).int8("Top", 160).int8("Width", 60).int8("Height", 40)
      .string("Hint", pictureFile.toLatin1()).data("Picture.Data", picture).int8("Tag", 1).endChild();
  // Top 180 does not fit a signed byte and must be read as unsigned: 180 / 4 gives top45,00. Text
  // and DataField end up in separate fields, tdt and dat.
  s.component("Tzr2of5", "Streckkod").int8("Left", 120).int8("Top", 180).int16("Width", 200).int8("Height", 30)
      .string("Text", "0123456789").string("DataField", "KORTNR").endChild();
  s.end();
  return s;
}

// Expected result for CardStream, in stream order. Knapp, UtanTag and Saknas have no line here.
// Other tests pick lines by position, such as index 8 for the picture file, so a new component
// must go in with those indexes in mind.
QStringList CardLines(const QString &pictureFile) {
  return {
      "typcsz\twid86,00\thei54,00\ttblTessark\t",
      "typftx\tlft2,00\ttop3,00\twid50,00\thei5,00\tang90\tfnmTimes New Roman\tfsz2,75\tfst3\tcol255\t"
      "datParkeringstillst\u00e5nd\t",
      "typftx\tlft2,00\ttop10,00\twid20,00\thei4,00\tang0\tfnmArial\tfsz2,75\tfst0\tcol8388608\tdatUtan typsnitt\t",
      "typdtx\tlft1,00\ttop15,00\twid25,00\thei4,00\tang0\tfnmArial\tfsz3,00\tfst2\tcol\tdatmemoPD\t",
      "typdtx\tlft1,00\ttop20,00\twid25,00\thei4,00\tang0\tfnmArial\tfsz2,75\tfst0\tcol\tdatMemoKD\t",
      "typshp\tlft0,00\ttop0,00\twid86,00\thei54,00\tbcl-1\tpcl0\tpsz0,25\tknd0\tprn0\t",
      "typshp\tlft25,00\ttop25,00\twid10,00\thei2,50\tbcl65535\tpcl-1\tpsz0,25\tknd0\tprn1\t",
      "typpho\tlft55,00\ttop10,00\twid25,00\thei30,00\t",
      "typfim\tlft2,00\ttop40,00\twid15,00\thei10,00\ttrp0\trat1\tdat" + pictureFile + "\t",
      "typbam\tlft30,00\ttop45,00\twid50,00\thei7,50\tbtpInterleaved2of5\tang0\ttdt0123456789\tdatKORTNR\t",
  };
}

QStringList Convert(const QByteArray &bytes, const LegacyConvertOptions &options = {}) {
  QStringList lines;
  LegacyLayoutConverter(options).convertData(bytes, lines);
  return lines;
}

TEST_F(legacylay, CardStreamGivesOneLinePerKnownComponent) {
  QTemporaryDir dir;
  const QString picture = WriteBytes(dir.filePath("Bilder/logga.jpg"), "jpeg");
  // The Hint is stored in Windows form, with another case.
  QString hint = dir.filePath("bilder/LOGGA.jpg");
  hint.replace('/', '\\');
  // The dat field must hold the path as it is on disk, Bilder/logga.jpg, though the Hint says
  // bilder and LOGGA.
  EXPECT_EQ(Convert(CardStream(hint).bytes()), CardLines(picture));
}

TEST_F(legacylay, OptionsOfTheCaller) {
  QStringList errors;
  LegacyConvertOptions options;
  options.ExtraHeaderFields = {"ver2"};
  options.Millimetres = [](const QString &quarterMm) {
    if (quarterMm.isEmpty()) throw ConversionError("empty");
    return quarterMm + "q";
  };
  // An empty result means that the picture was not found, which drops the Saknas line and adds its
  // error.
  options.ResolvePicture = [](const QString &hint) { return hint.endsWith("saknas.jpg") ? QString() : "R:" + hint; };
  options.Errors = &errors;
  const QStringList lines = Convert(CardStream("logga.jpg").bytes(), options);
  ASSERT_EQ(lines.size(), 10);
  EXPECT_EQ(lines.at(0), "typcsz\twid344q\thei216q\ttblTessark\tver2\t");
  EXPECT_EQ(lines.at(1).section('\t', 1, 1), "lft8q");
  EXPECT_TRUE(lines.at(8).endsWith("datR:logga.jpg\t")) << lines.at(8).toStdString();
  // The shape without Tag and the missing picture, named by class and object.
  ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
  EXPECT_TRUE(errors.at(0).startsWith("TMyShape UtanTag: ")) << errors.at(0).toStdString();
  EXPECT_TRUE(errors.at(1).startsWith("TImage Saknas: ")) << errors.at(1).toStdString();
}

TEST_F(legacylay, DamagedStreamsConvertAsFarAsTheDataAllows) {
  // A stream without picture data, cut after every byte: nothing is read out
  // of range, and every line but the last converted is the full stream's.
  const QByteArray card = CardStream("logga.jpg").bytes();
  // Ends just before Logga, the component with picture data. That leaves the header line and seven
  // components that convert, hence the 8 below.
  const QByteArray whole = card.left(card.indexOf("\x06TImage\x05Logga"));
  const QStringList full = Convert(whole);
  ASSERT_EQ(full.size(), 8);
  for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
    const QStringList lines = Convert(whole.left(cut));
    ASSERT_LE(lines.size(), full.size()) << cut;
    // The last line is left out because the cut may have removed some of its properties. The size
    // check above keeps full.at(i) in range.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) ASSERT_EQ(lines.at(i), full.at(i)) << "cut " << cut;
  }

  auto after = [&whole] { return LayStream().raw(whole.mid(4)); };
  // The count covers the whole result: 8 for the healthy part, 9 where Trasig still converts
  // because its Left to Tag come before the broken length.
  struct Case {
    const char *what;
    QByteArray bytes;
    int lines;
  } cases[] = {
      {"a .Data length of 0xFFFFFFFF stops the scan; the component before it converts",
       after().component("TImage", "Trasig").int8("Left", 0).int8("Top", 0).int8("Width", 4)
           .int8("Height", 4).int8("Tag", 7).data("Picture.Data", "abc", 0xFFFFFFFFu).bytes(), 9},
      {"a .Data length cut off", after().component("TImage", "X").raw("\x0cPicture.Data\x0a\x01").bytes(), 8},
      {"a class-name length past the end", after().raw(QByteArray("\0\xfeTLab", 6)).bytes(), 8},
      {"an empty file", QByteArray(), 0},
      {"no stream at all", QByteArray("plain text, not a form\0\x06TLabel", 30), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Convert(c.bytes).size(), c.lines);
  }
  // The truncated fixture: the lines before the damage.
  QStringList truncated;
  ASSERT_TRUE(OpenLayoutFile(FixturePath("legacy/truncated.lay"), truncated));
  // The fixture ends inside the class name TDBMemo, so the header and the three components before
  // it remain.
  EXPECT_EQ(truncated, CardLines("").mid(0, 4));
}

TEST_F(legacylay, PropertyValues) {
  LayStream s;
  s.component("TLabel", "Left")  // an object name that spells a property
      .int8("Byte", -11).int16("Word", -2).int32("Long", -1).int32("Big", 0x01020304)
      .set("Style", {"fsBold", "fsUnderline"}).ident("Colour", "clRed").string("Text", "\xc5sa \x80")
      .int8("Left", 4);
  const QByteArray text = s.bytes().mid(4);
  // Bytes and words read as unsigned: -11 gives 256 - 11 = 245 and -2 gives 65536 - 2 = 65534. Of
  // 0x01020304 the low three bytes remain, 2 * 65536 + 3 * 256 + 4 = 131844. A set comes back raw,
  // each name behind its length byte and a zero last.
  struct Case {
    const char *name;
    QString value;
  } cases[] = {
      {"Byte", "245"},      {"Word", "65534"},
      {"Long", "16777215"},  // three of the four bytes
      {"Big", "131844"},     {"Style", QString::fromLatin1("\x06" "fsBold\x0b" "fsUnderline\0", 20)},
      {"Colour", "clRed"},   {"Text", QString::fromUtf16(u"\u00c5sa \u20ac")},
      {"Left", "4"},         {"Missing", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(GetLegacyProperty(c.name, text), c.value) << c.name;
  // Values cut off by the end of the text are absent.
  EXPECT_EQ(GetLegacyProperty("Word", text.left(text.indexOf("Word") + 6)), "");
  // Colour has its length byte right before it and the set's closing zero before that, so cutting
  // two bytes earlier leaves both names whole but the set without its end.
  EXPECT_EQ(GetLegacyProperty("Style", text.left(text.indexOf("Colour") - 2)), "");
}

TEST_F(legacylay, ColoursClassesAndMillimetres) {
  // System colours keep their signed 32-bit form, so 0xFF000008 gives -16777208. clBtnFace and the
  // lower-case clred give 0, while a plain number and the empty text pass unchanged.
  const std::pair<const char *, const char *> colours[] = {
      {"clBlack", "0"},           {"clFuchsia", "16711935"}, {"clDkGray", "8421504"},
      {"clWindowText", "-16777208"}, {"clNone", "536870911"}, {"clBtnFace", "0"},
      {"clred", "0"},             {"255", "255"},            {"", ""},
  };
  for (const auto &[text, number] : colours) EXPECT_EQ(LegacyColorNumber(text), number) << text;

  // Class names match whatever their case, and -1 marks a class the converter does not know.
  EXPECT_EQ(LegacyClassKind("tzrrotatedbtext"), 102);
  EXPECT_EQ(LegacyClassKind("TPanel"), 104);
  EXPECT_EQ(LegacyClassKind("TButton"), -1);

  EXPECT_EQ(QuarterMmText("200"), "50,00");
  EXPECT_EQ(QuarterMmText("1"), "0,25");
  LocaleFormats dot = LocaleFormats::Swedish();
  dot.decimalSeparator = '.';
  // Holds to the end of the test, so the checks that expect a comma have to stand above it.
  ScopedLocaleFormats scoped(dot);
  EXPECT_EQ(QuarterMmText("343"), "85.75");
  EXPECT_THROW(QuarterMmText(""), ConversionError);
  EXPECT_THROW(QuarterMmText("ang0"), ConversionError);
}

TEST_F(legacylay, OpenLayoutFileConvertsLayFiles) {
  if (qEnvironmentVariableIsSet("MORVIK_WRITE_LEGACY_FIXTURES")) {
    // The empty Hint keeps paths of the machine out of the fixture.
    const QByteArray card = CardStream("").bytes();
    WriteFileBytes(FixturePath("legacy/card.lay"), card);
    WriteFileBytes(FixturePath("legacy/truncated.lay"), card.left(card.indexOf("\x07TDBMemo") + 4));
  }
  // The fixture is the writer's stream.
  const QByteArray card = ReadFileBytes(FixturePath("legacy/card.lay"));
  EXPECT_EQ(card, CardStream("").bytes());

  QTemporaryDir dir;
  const QString upper = WriteBytes(dir.filePath("KORT.LAY"), card);
  QStringList lines{"left over"};
  ASSERT_TRUE(OpenLayoutFile(upper, lines));
  QStringList expected = CardLines("");
  expected.removeAt(8);  // the picture with an empty Hint has no file
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(ReadLayoutFirstLine(upper), expected.first());

  UiRecorder recorder;
  recorder.answerBox(IDOK);
  // A failed read must leave the caller's list alone, both through OpenLayoutFile and through
  // ConvertLayFile.
  lines = QStringList{"kept"};
  EXPECT_FALSE(OpenLayoutFile(dir.filePath("saknas.lay"), lines));
  EXPECT_EQ(lines, QStringList{"kept"});
  ASSERT_EQ(recorder.boxes().size(), 1u);
  EXPECT_EQ(recorder.boxes().front().text, "Failed to open " + dir.filePath("saknas.lay"));
  ConvertLayFile(dir.filePath("saknas.lay"), lines);
  EXPECT_EQ(lines, QStringList{"kept"});
}

}  // namespace
