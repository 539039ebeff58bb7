// Design objects read from layout lines and made new, without the window.
#include <gtest/gtest.h>

#include "common/text/check_digits.h"
#include "common/text/errors.h"
#include "common/text/tagged_records.h"
#include "common/text/value_format.h"
#include "designer/core/barcode_image.h"
#include "designer/core/design_objects.h"
#include "tests/layout_engine/engine_test_support.h"
#include "tests/support/test_support.h"

namespace {

// Feeds tab-separated layout lines to TextToObject and checks the design objects, key texts and
// list settings that come out. The fixture reads this card size line into an empty layout first,
// so each of its tests starts from a sized card; the objects then belong to that layout.
// Millimetres become card pixels at four to one, which explains most of the expected numbers. The
// barcode picture tests need no layout: they work from a key text alone, first planning text,
// symbology and angle, then drawing.
const QString kCard = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\t");

// Keeps one layout per test, and resets the sheet settings on both sides of it because they live
// outside the layout and would otherwise carry over into the next test.
class objects : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ResetDesignerSheetSettings();
    TextToObject(layout, kCard);
  }
  void TearDown() override {
    ResetDesignerSheetSettings();
    EngineTest::TearDown();
  }
  DesignObject *Read(const QString &line) { return TextToObject(layout, line); }
  // Reads a value back from the object's key text, which holds the normalised values and not the
  // line as it was given.
  QString Key(const char *key, const DesignObject &object) {
    return FindTagValueExact(QLatin1String(key), object.keyText);
  }
  ScopedProgramFolder program;
  DesignLayout layout;
};

// Completes a text line with a fixed box, so a test spells out just the font, angle and data it is
// about.
QString Text(const QString &rest) {
  return QStringLiteral("typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\t") + rest;
}

}  // namespace

TEST_F(objects, KindsOfLinesAndUnknownTypes) {
  struct Case {
    const char *line;
    int kind;  // 0: no object
  };
  // The type is matched without regard to case, and ftx, dtx and ctx all become one kind. The last
  // line is the card's background: it gives no object, yet the layout reports a background
  // afterwards.
  const Case cases[] = {
      {"typFTX\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsz3\tfst0\tdatA", DesignKind::Text},
      {"typdtx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsz3\tfst0\tdatA", DesignKind::Text},
      {"typctx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsz3\tfst0\tdatA", DesignKind::Text},
      {"typdem\tlft1,00\ttop1,00\twid20,00\thei5,00\t", 0},
      {"typxyz\tlft1,00\t", 0},
      {"lft1,00\ttop1,00\t", 0},
      {"typfim\tlft0,00\ttop0,00\twid85,60\thei54,00\tprn0\ttrp0\trat0\tdatbgb_bild.png", 0},
  };
  for (const Case &c : cases) {
    const size_t before = layout.objects.size();
    DesignObject *object = Read(QString::fromUtf8(c.line));
    if (c.kind == 0) {
      EXPECT_EQ(object, nullptr) << c.line;
      EXPECT_EQ(layout.objects.size(), before) << c.line;
    } else {
      ASSERT_NE(object, nullptr) << c.line;
      EXPECT_EQ(object->kind, c.kind) << c.line;
    }
  }
  EXPECT_TRUE(layout.backgroundInLayout);
}

TEST_F(objects, TextsTakeTheirFontCaptionAndAngle) {
  // Entries read "caption=name". The line stores FNAMN[DB], while the caption shows the customer's
  // word for it.
  layout.fields = DataFieldList({QStringLiteral("Förnamn=FNAMN")});
  DesignObject *data = Read(QStringLiteral("typdtx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsp8\tfst1\tdatFNAMN[DB]"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->caption, QStringLiteral("{Förnamn[DB]}"));
  // A point is 25,4 / 72 mm, and 8 points are 11,3 card pixels, as printed.
  EXPECT_EQ(Key("fsz", *data), QStringLiteral("2,82"));
  EXPECT_EQ(Key("fsp", *data), QStringLiteral("8"));
  EXPECT_EQ(data->font.height, -11);
  EXPECT_EQ(data->font.style, 1);

  // Both sizes: fsp holds, both are kept.
  DesignObject *both = Read(Text(QStringLiteral("fsz9\tfsp12\tfst0\tdatA")));
  // 12 points are 12 × 25,4 / 72 = 4,23 mm, which is 16,9 pixels and rounds to 17. Had fsz9 won,
  // the height would be 36.
  EXPECT_EQ(Key("fsz", *both), QStringLiteral("4,23"));
  EXPECT_EQ(both->font.height, -17);
  // Only fsz: the height in pixels, fsp worked out (the same height printed).
  DesignObject *mm = Read(Text(QStringLiteral("fsz4,50\tfst0\tdatA")));
  // 4,50 mm × 4 = 18 pixels, and 4,50 × 72 / 25,4 = 12,7559 points. The points keep their
  // decimals, so the size is not changed by rounding.
  EXPECT_EQ(mm->font.height, -18);
  EXPECT_EQ(Key("fsp", *mm), QStringLiteral("12,755905511811"));

  // Character 0xFF stands for a line break, but just in a text with wwp1; without that key it
  // stays an ordinary character.
  const QString wrapped = QStringLiteral("fsz3\tfst0\twwp1\tdatA") + QChar(0xFF) + QStringLiteral("B");
  EXPECT_EQ(Read(Text(wrapped))->caption, QStringLiteral("A\r\nB"));
  const QString unwrapped = QStringLiteral("fsz3\tfst0\tdatA") + QChar(0xFF) + QStringLiteral("B");
  EXPECT_EQ(Read(Text(unwrapped))->caption, QStringLiteral("A") + QChar(0xFF) + QStringLiteral("B"));

  // A text turns in quarter steps: 45 falls back to 0, while 270 is kept.
  EXPECT_EQ(Read(Text(QStringLiteral("ang45\tfsz3\tfst0\tdatA")))->angle, 0);
  EXPECT_EQ(Read(Text(QStringLiteral("ang270\tfsz3\tfst0\tdatA")))->angle, 270);
  // A special text mixes literal parts (ft) and fields (kd). The field name is translated through
  // the entries set at the top of this test.
  EXPECT_EQ(Read(Text(QStringLiteral("fsz3\tfst0\tdat!!special:ft\"Namn: \"!kd\"FNAMN\"!")))->caption,
            QStringLiteral("Namn: {Förnamn[DB]}"));
}

TEST_F(objects, RequiredValuesThrowAndLeaveNoObject) {
  // Each line has a single missing or malformed value, so the exception can be traced to that
  // value.
  const char *bad[] = {
      "typftx\tlftx\ttop1,00\twid20,00\thei5,00\tfsz3\tfst0\tdatA",
      "typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfst0\tdatA",           // neither fsp nor fsz
      "typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsz3\tfstx\tdatA",     // malformed fst
      "typshp\tlft1,00\ttop1,00\twid20,00\thei5,00\tpcl0\t",               // no bcl
      "typbar\tlft1,00\ttop1,00\twid20,00\thei5,00\ttic1\ttin0,5\tdat1",   // no dig
      "typpho\tlft1,00\ttop1,00\twid20,00\thei5,00\tknd34\tangx\t",        // malformed angle
  };
  for (const char *line : bad) {
    const size_t before = layout.objects.size();
    EXPECT_THROW(Read(QString::fromUtf8(line)), ConversionError) << line;
    // The count must be unchanged after the throw, or a half-read object would stay in the layout.
    EXPECT_EQ(layout.objects.size(), before) << line;
  }
  // A text without a style is plain, as the engine's card view shows it.
  DesignObject *plain = Read(QStringLiteral("typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfsz3\tdatA"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->font.style, 0);
  // A fixed picture's bad angle is no error: the picture stays unturned.
  DesignObject *picture =
      Read(QStringLiteral("typfim\tlft1,00\ttop1,00\twid20,00\thei5,00\trat1\tangx\tdat\\logo\\x.jpg"));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->pictureAngle, 0);
  // The fallback is written to the key text too, so the malformed angle does not live on there.
  EXPECT_EQ(Key("ang", *picture), QStringLiteral("0"));
}

TEST_F(objects, ShapesBarcodesAndCardObjects) {
  struct Figure {
    const char *knd;
    int figure;
  };
  // An unknown or empty knd falls back to figure 0 instead of throwing.
  for (const Figure &f : {Figure{"2", 2}, Figure{"9", 0}, Figure{"", 0}, Figure{"5", 5}}) {
    DesignObject *shape = Read(QStringLiteral("typshp\tlft1,00\ttop1,00\twid20,00\thei5,00\tbcl-1\tpcl255\tknd") +
                               QLatin1String(f.knd) + u'\t');
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->figure, f.figure) << f.knd;
    EXPECT_TRUE(shape->brushClear);
    EXPECT_EQ(shape->penColor, 255);
    EXPECT_EQ(shape->penWidth, 1);  // no psz
  }
  DesignObject *bar = Read(
      QStringLiteral("typbar\tlft1,00\ttop1,00\twid20,00\thei5,00\tdig8\ttic1,50\ttin0,50\tang45\tchk1\tdat1234"));
  // An angle of 45 makes a barcode vertical, unlike a text, where it counts as 0.
  EXPECT_TRUE(bar->vertical);
  // Bar widths are converted like other lengths: 1,50 mm gives 6 pixels and 0,50 mm gives 2.
  EXPECT_EQ(bar->thickBar, 6);
  EXPECT_EQ(bar->thinBar, 2);
  EXPECT_EQ(bar->barText, QStringLiteral("1234"));
  DesignObject *card = Read(QStringLiteral("typcrd\tlft1,00\ttop1,00\twid100,00\thei82,00\ttpeb\tprn1\t"));
  // The key text of a card object is rebuilt: the box stays, tpe is dropped, bak1 is added, and
  // prn becomes 0 although the line said 1.
  EXPECT_EQ(card->keyText, QStringLiteral("lft1,00\ttop1,00\twid100,00\thei82,00\tbak1\tprn0\t"));
}

TEST_F(objects, ListLineFallsBackToItsDefaults) {
  layout.isList = true;
  // This sheet size replaces the fixture's card and has to come before the list line, since the
  // margins are worked out from it.
  TextToObject(layout, QStringLiteral("typcsz\tver4.20\twid210,00\thei297,00\t"));
  // Keys are found in any case, here LFT and Top. Everything but the box and the font name is left
  // out to bring out the defaults.
  TextToObject(layout, QStringLiteral("typlob\tLFT10,00\tTop20,00\twid190,00\thei257,00\tfnmArial\t"));
  const ListLayoutSettings &list = CurrentListLayoutSettings();
  EXPECT_EQ(list.BackgroundColor, 16777215);
  EXPECT_EQ(list.LineWidth, QStringLiteral("0,25"));
  EXPECT_EQ(list.RowFontSize, QStringLiteral("8"));
  // The margins are what the sheet has left: 210 - 10 - 190 = 10 across and 297 - 20 - 257 = 20
  // down.
  EXPECT_EQ(list.MarginRight, QStringLiteral("10,00"));
  EXPECT_EQ(list.MarginBottom, QStringLiteral("20,00"));
  // The second point is (10 + 190) × 4 = 800 and (20 + 257) × 4 = 1108. QRect counts that corner
  // as inside, so width() is one more than the difference of the two.
  EXPECT_EQ(layout.listRect, QRect(QPoint(40, 80), QPoint(800, 1108)));
  // A list line fills the shared list settings and makes no object.
  EXPECT_TRUE(layout.objects.empty());
}

TEST_F(objects, NewObjectsHaveTheirStartValues) {
  DesignObject *barcode = NewDesignObject(layout, DesignKind::BarcodePicture);
  EXPECT_EQ(barcode->bounds.size(), QSize(200, 40));
  EXPECT_EQ(Key("btp", *barcode), QStringLiteral("code39"));
  EXPECT_EQ(Key("tdt", *barcode), QStringLiteral("00000000"));
  EXPECT_EQ(NewDesignObject(layout, DesignKind::CardObject)->bounds.size(), QSize(400, 328));
  DesignObject *field = NewDesignObject(layout, DesignKind::DataField);
  EXPECT_EQ(field->bounds.width(), 100);
  EXPECT_EQ(Key("dat", *field), QStringLiteral("DataField[DB]"));
  EXPECT_EQ(NewDesignObject(layout, DesignKind::TwoOfFive)->barText, QStringLiteral("00000000"));
  EXPECT_FALSE(barcode->visible);
  // Ids are never given twice.
  EXPECT_NE(barcode->id, field->id);
  // There is no new fixed picture without a picture, so callers must be ready for null here.
  EXPECT_EQ(NewDesignObject(layout, DesignKind::FixedPicture), nullptr);
}

namespace {

// Counts opaque dark pixels. The alpha test matters because a fully transparent pixel can have a
// gray value of 0 and would pass for ink.
int DarkPixels(const QImage &image) {
  int dark = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0 && qGray(image.pixel(x, y)) < 128) ++dark;
  return dark;
}

}  // namespace

TEST(barcodeimage, TextSymbologyAndAngleComeFromTheKeyText) {
  struct Case {
    const char *keyText;
    int symbology;
    int angle;
    const char *text;
  };
  // The check digit is added before the padding: 12345 becomes 123455, then 00123455 at eight
  // places; the other order would give nine characters. Names in btp match in any case, a
  // malformed angle counts as 0, and a malformed chk adds no digit.
  const Case cases[] = {
      {"btpcode39\tang0\ttdt12345\tchk1\t", 0, 0, "123455"},
      {"btpcode39\tang90\ttdt12345\tchk1\tdat{Nr[DB]8}\t", 0, 90, "00123455"},
      {"btpPlessey\tangx\ttdt12\t", 4, 0, "12"},
      {"btpCODE128\ttdt12\tchk0\tdat{Nr[DB]}\t", 3, 0, "12"},
      {"btpqrcode\ttdt12\tchkx\t", 21, 0, "12"},
      {"btpbarcodefile\ttdt12\t", 9, 0, "12"},
  };
  for (const Case &c : cases) {
    const BarcodeImagePlan plan = PlanBarcodeImage(QString::fromUtf8(c.keyText));
    EXPECT_EQ(plan.symbology, c.symbology) << c.keyText;
    EXPECT_EQ(plan.angle, c.angle) << c.keyText;
    EXPECT_EQ(plan.text, QString::fromUtf8(c.text)) << c.keyText;
  }
  // Any other method number: that method's check digit.
  EXPECT_EQ(PlanBarcodeImage(QStringLiteral("btpDatamatrix\ttdt12\tchk2\t")).text,
            QStringLiteral("12") + CalcCheckDigit(QStringLiteral("12"), 2));
  // The pad length is the number right after [DB]. Another suffix there, or a text that is no
  // field, gives -1 for no padding.
  EXPECT_EQ(BarcodePadLength(QStringLiteral("{Kortnr[DB]8}")), 8);
  EXPECT_EQ(BarcodePadLength(QStringLiteral("{Kortnr[DB]uc}")), -1);
  EXPECT_EQ(BarcodePadLength(QStringLiteral("Kortnr")), -1);
  // A pad length larger than a layout can show counts as the widest field.
  EXPECT_EQ(BarcodePadLength(QStringLiteral("{Kortnr[DB]99999999}")), kMaxFieldWidth);
  // The limit holds for the padded text as a whole: the zeros and "42" together are kMaxFieldWidth
  // long, so a huge number in a layout cannot ask for a huge string.
  EXPECT_EQ(PlanBarcodeImage(QStringLiteral("btpcode128\ttdt42\tdat{Kortnr[DB]99999999}\t")).text,
            QString(kMaxFieldWidth - 2, u'0') + QStringLiteral("42"));
}

TEST(barcodeimage, PicturesAreDrawnByTheEngine) {
  const QImage code128 = DrawBarcodeImage(QStringLiteral("btpcode128\tang0\ttdt12345678\t"), QSize(200, 40));
  SaveTestShot(code128, QStringLiteral("code128"));
  EXPECT_EQ(code128.size(), QSize(200, 40));
  // A floor on the dark pixels shows that bars were drawn without tying the test to exact pixels;
  // it does not prove that the code can be scanned.
  EXPECT_GT(DarkPixels(code128), 400);
  const QImage matrix =
      DrawBarcodeImage(QStringLiteral("btpDatamatrix\tang90\ttdtDM1\tdxt0\tdxw16\tdxh16\t"), QSize(64, 64));
  SaveTestShot(matrix, QStringLiteral("datamatrix"));
  EXPECT_GT(DarkPixels(matrix), 200);
  const QImage qr = DrawBarcodeImage(QStringLiteral("btpQrCode\tang0\ttdtABC\t"), QSize(80, 80));
  EXPECT_GT(DarkPixels(qr), 200);
  // This type has a symbology number in the plan, but drawing it leaves the picture without dark
  // pixels.
  EXPECT_EQ(DarkPixels(DrawBarcodeImage(QStringLiteral("btpbarcodefile\ttdt12\t"), QSize(80, 20))), 0);
}
