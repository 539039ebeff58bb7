// Millimetre, point and pixel texts, and the values of layout lines.
#include <gtest/gtest.h>

#include <QFont>

#include "common/text/errors.h"
#include "designer/core/line_values.h"
#include "designer/core/special_text.h"
#include "designer/core/units.h"
#include "tests/designer/designer_test_support.h"
#include "tests/support/test_support.h"

namespace {

// The name shown in captions stands before "=", the field's name in the data after it. The tests
// below expect "Förnamn" in a caption to come out as "FNAMN".
const DataFieldList kFields({QStringLiteral("Förnamn=FNAMN")});

}  // namespace

TEST(units, PixelsAndMillimetres) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  struct Case {
    int pixels;
    double zoom;
    const char *mm;
  };
  // At zoom 1 a millimetre is 4 pixels, at zoom 2 it is 8: 50 / 4 = 12,50 and 50 / 8 = 6,25.
  // Halves of the last decimal go away from zero, so 1 / 8 = 0,125 gives 0,13 and -1 gives -0,13.
  const Case toMM[] = {{50, 1, "12,50"}, {50, 2, "6,25"}, {1, 2, "0,13"}, {3, 2, "0,38"},
                       {0, 1, "0,00"},   {-1, 2, "-0,13"}, {343, 1, "85,75"}, {41, 1, "10,25"}, {82, 2, "10,25"}};
  for (const Case &c : toMM) EXPECT_EQ(PixelsToMM(c.pixels, c.zoom), QLatin1String(c.mm)) << c.pixels;
  {
    // The formats hold only within these braces; the Swedish ones are back for the cases below.
    // Output follows the current format, while input with a comma is read under the dot format
    // too: 85,60 * 4 = 342,4 gives 342.
    ScopedLocaleFormats dot(DotFormats());
    EXPECT_EQ(PixelsToMM(50, 1), QStringLiteral("12.50"));
    EXPECT_EQ(MMToPixels(QStringLiteral("85,60"), 1), 342);
  }

  // In this direction halves go to the even neighbour: 0,125 mm is 0,5 pixels and gives 0, 0,375
  // is 1,5 and gives 2, and 10,125 is 40,5 and gives 40. Both decimal signs are read.
  const Case toPixels[] = {{50, 1, "12.5"}, {50, 1, "12,5"}, {0, 1, "0,125"}, {2, 1, "0,375"},
                           {40, 1, "10,125"}, {82, 2, "10,30"}, {41, 1, "10,30"}};
  for (const Case &c : toPixels) EXPECT_EQ(MMToPixels(QLatin1String(c.mm), c.zoom), c.pixels) << c.mm;
  // Empty and blank texts are errors and not zero. The exception is caught by hand because its
  // message is checked as well, with the bad text quoted unchanged.
  for (const char *bad : {"", "x", "1,2,3", " "}) {
    try {
      MMToPixels(QLatin1String(bad), 1);
      ADD_FAILURE() << "no error for " << bad;
    } catch (const ConversionError &error) {
      EXPECT_EQ(error.message(), QStringLiteral("\"%1\" är inte ett giltigt tal.").arg(QLatin1String(bad)));
    }
  }
}

TEST(units, NumberPatternsAndConversionTexts) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  EXPECT_EQ(FormatFixed2(0.125), QStringLiteral("0,13"));
  EXPECT_EQ(FormatFixed2(9.999), QStringLiteral("10,00"));
  // Unlike FormatFixed2, this one drops trailing zeros and gives an empty text for whatever rounds
  // to zero, as 0.001 does.
  EXPECT_EQ(FormatUpTo2(0), QString());
  EXPECT_EQ(FormatUpTo2(0.001), QString());
  EXPECT_EQ(FormatUpTo2(2.5), QStringLiteral("2,5"));
  EXPECT_EQ(FormatUpTo2(8.0), QStringLiteral("8"));
  EXPECT_EQ(FormatUpTo2(2.6666666666666665), QStringLiteral("2,67"));

  // A point is 96 / 72 pixels, so 8 gives 10,666..., written with 15 significant digits and not
  // rounded to two decimals.
  EXPECT_EQ(PointsToPixelsText(QStringLiteral("8")), QStringLiteral("10,6666666666667"));
  EXPECT_EQ(PixelsToPointsText(QStringLiteral("11")), QStringLiteral("8,25"));
  EXPECT_EQ(PixelsToMMText(QStringLiteral("11")), QStringLiteral("2,75"));
  EXPECT_EQ(PixelsToMMText(QStringLiteral("0")), QString());
  EXPECT_EQ(MMToPixelsText(QStringLiteral("2.75")), QStringLiteral("11"));
  // These conversions count 4 pixels to the millimetre: 2,75 mm is 11 pixels and 11 * 0,75 = 8,25
  // points. FontSizePairOf goes by 25,4 / 72 instead and gets 7,795... from the same 2,75, so the
  // two are not interchangeable.
  EXPECT_EQ(MMToPointsText(QStringLiteral("2,75")), QStringLiteral("8,25"));
  {
    ScopedLocaleFormats dot(DotFormats());
    EXPECT_EQ(MMToPointsText(QStringLiteral("2,75")), QStringLiteral("8.25"));
  }
  QFont font;
  font.setPixelSize(11);
  EXPECT_EQ(FontPointSize(font), 8);
  font.setPixelSize(14);  // 10.5 points: halves go to the even neighbour
  EXPECT_EQ(FontPointSize(font), 10);
}

TEST(linevalues, FontSizesAndStyle) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  // A point is 25,4 / 72 mm both ways, so that fsp prints what fsz does.
  FontSizePair pair = FontSizePairOf(QStringLiteral("fnmArial\tfsz9,99\tfsp8\t"));
  // When both are present, fsp decides and the fsz of 9,99 is ignored: 8 * 25,4 / 72 = 2,822...,
  // rounded to 2,82. With fsz alone, as below, the points are worked out from it and not rounded
  // to two decimals.
  EXPECT_EQ(pair.fsz, QStringLiteral("2,82"));
  EXPECT_EQ(pair.fsp, QStringLiteral("8"));
  pair = FontSizePairOf(QStringLiteral("fsz2,75\t"));
  EXPECT_EQ(pair.fsz, QStringLiteral("2,75"));
  EXPECT_EQ(pair.fsp, QStringLiteral("7,79527559055118"));
  pair = FontSizePairOf(QStringLiteral("fsz2.75\t"));
  EXPECT_EQ(pair.fsp, QStringLiteral("7,79527559055118"));
  EXPECT_THROW(FontSizePairOf(QStringLiteral("fspx\t")), ConversionError);

  struct Style {
    bool bold, italic, underline, strike;
    const char *code;
  };
  // Bold counts 1 and italic 2, so both give 3. Underline or strike-out turns the whole code into
  // 0, even when the font is also bold or italic.
  const Style styles[] = {{false, false, false, false, "0"}, {true, false, false, false, "1"},
                          {false, true, false, false, "2"},  {true, true, false, false, "3"},
                          {true, false, true, false, "0"},   {false, true, false, true, "0"}};
  for (const Style &s : styles) {
    QFont font;
    font.setBold(s.bold);
    font.setItalic(s.italic);
    font.setUnderline(s.underline);
    font.setStrikeOut(s.strike);
    EXPECT_EQ(FontStyleCode(font), QLatin1String(s.code));
  }
}

TEST(linevalues, DatOfTextsAndPictures) {
  struct Case {
    int kind;
    const char *caption;
    const char *typ;
    const char *dat;
  };
  // \xC3\xBF is the letter ÿ in UTF-8, which stands for a line break within a value; CR LF counts
  // as one break, a lone CR or LF as one each. The literals are split after it, since a following
  // B or C would be read as part of the hex escape. For kind 107 a lone {field[DB]} becomes a
  // plain dtx value, while a field mixed with text or lacking [DB] becomes a "!!special:" list of
  // ft and kd parts.
  const Case cases[] = {
      {101, "A\r\nB", "ftx", "A\xC3\xBF" "B"},
      {101, "A\rB\nC", "ftx", "A\xC3\xBF" "B\xC3\xBF" "C"},
      {102, "Förnamn[DB]", "dtx", "FNAMN[DB]"},
      {107, "{Förnamn[DB]}", "dtx", "FNAMN[DB]"},
      {107, "Namn: {Förnamn[DB]}", "ftx", "!!special:ft\"Namn: \"!kd\"FNAMN\"!"},
      {107, "{Förnamn}", "ftx", "!!special:kd\"FNAMN\"!"},
      {107, "{Förnamn[DB]}\r\n{Förnamn[DB]}", "ftx",
       "!!special:kd\"FNAMN\"!ft\"\xC3\xBF\"!kd\"FNAMN\"!"},
      {107, "Rad 1\r\nRad 2", "ftx", "Rad 1\xC3\xBFRad 2"},
      {107, "A\tB", "ftx", "A B"},  // a TAB would end the value
      {101, "A\tB", "ftx", "A B"},
  };
  for (const Case &c : cases) {
    const TextLineDat dat = TextDatOf(c.kind, QString::fromUtf8(c.caption), kFields);
    EXPECT_EQ(dat.typ, QLatin1String(c.typ)) << c.caption;
    EXPECT_EQ(dat.dat, QString::fromUtf8(c.dat)) << c.caption;
  }

  // Follows the same rule as texts: a lone field gives the bare field value, a field within other
  // text gives the list of parts.
  EXPECT_EQ(DataPictureDat(QStringLiteral("{Förnamn[DB]}"), kFields), QStringLiteral("FNAMN[DB]"));
  EXPECT_EQ(DataPictureDat(QStringLiteral("Bild {Förnamn[DB]}.jpg"), kFields),
            QStringLiteral("!!special:ft\"Bild \"!kd\"FNAMN\"!ft\".jpg\"!"));
  EXPECT_EQ(DataPictureDat(QString(), kFields), QString());
  const QString photo = QStringLiteral("typpho\tlft1,00\tkndDB\t");
  // A missing dat is added at the end; an existing one is replaced where it stands, so ang0 stays
  // behind it. An empty value adds no dat at all.
  EXPECT_EQ(SetLineDat(photo, QStringLiteral("X")), photo + QStringLiteral("datX\t"));
  EXPECT_EQ(SetLineDat(photo + QStringLiteral("datOld\tang0\t"), QStringLiteral("X")),
            photo + QStringLiteral("datX\tang0\t"));
  EXPECT_EQ(SetLineDat(photo, QString()), photo);

  // Barcodes use the list form even for plain digits, and an empty caption leaves just the prefix,
  // where DataPictureDat gives an empty text.
  EXPECT_EQ(BarcodePictureDat(QStringLiteral("12345"), kFields), QStringLiteral("!!special:ft\"12345\"!"));
  EXPECT_EQ(BarcodePictureDat(QString(), kFields), QStringLiteral("!!special:"));
  EXPECT_EQ(BarcodePictureDat(QStringLiteral("1\r\n{Förnamn[DB]}"), kFields),
            QString::fromUtf8("!!special:ft\"1\xC3\xBF\"!kd\"FNAMN\"!"));
}
