#include "common/text/locale_formats.h"
#include "common/text/value_format.h"
#include "layout_engine/reader/field_expressions.h"
#include "layout_engine/reader/print_variables.h"
#include "tests/layout_engine/engine_test_support.h"

namespace {

// Plays the card print unit: an empty fixed-text list and a card's values.
class fieldexpr : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Engine().FixedTextList.emplace();
    for (const auto &[name, value] : std::initializer_list<std::pair<const char *, QString>>{
             {"tillstnr", "4711"},
             {"giltigttom", "2024-05-17"},
             {"Efternamn", QString::fromUtf8("Åström")},
             {"typ", "b"},
             {"Kortnr", "123"},
             {"Lang", "1234567"},
             {"Namn", "Namn"},
         })
      AddPrintVariable(name, value);
  }
  static QString Line(const QString &typ, const QString &dat) { return "typ" + typ + "\tlft1,00\tdat" + dat + "\t"; }
  static QList<DrawnTextLine> Text(const QString &typ, const QString &dat, PrintAtMode mode = PrintAtMode::Printer) {
    return TextObjectValue(Line(typ, dat), mode);
  }
  static QList<DrawnTextLine> One(const QString &text) { return {{0, text}}; }
};

TEST_F(fieldexpr, DataTextsLookUpTheFieldAndApplyItsFormat) {
  ScopedLocaleFormats swedish(LocaleFormats::Swedish());
  EXPECT_EQ(Text("dtx", "giltigttom[DB]Date|d mmmm yyyy"), One("17 maj 2024"));
  EXPECT_EQ(Text("dtx", "Efternamn[DB]uc"), One(QString::fromUtf8("ÅSTRÖM")));
  EXPECT_EQ(Text("dtx", "tillstnr[DB]"), One("4711"));
  EXPECT_EQ(Text("dtx", "tillstnr[db]"), One("4711"));
  EXPECT_EQ(Text("dtx", "tillstnr"), One("4711"));
  EXPECT_EQ(Text("dtx", "tillstnr[DB]0,6"), One("004711"));
  EXPECT_TRUE(Text("dtx", "Okänd").isEmpty());
  // A special text as a data text's dat is looked up as a name: nothing.
  EXPECT_TRUE(Text("dtx", "!!special:ft\"x\"!").isEmpty());
  // The layout picture shows dat as written.
  EXPECT_EQ(Text("dtx", "giltigttom[DB]Date|yyyy", PrintAtMode::LayoutPicture), One("giltigttom[DB]Date|yyyy"));
}

TEST_F(fieldexpr, FixedTextsPrintAsWrittenSpecialTextsExpand) {
  EXPECT_EQ(Text("ftx", "Giltigt till"), One("Giltigt till"));
  EXPECT_EQ(Text("ftx", "!!special:ft\"Nr \"!kd\"tillstnr\"!"), One("Nr 4711"));
  EXPECT_EQ(Text("ftx", "!!special:ft\"Nr \"!kd\"tillstnr\"!", PrintAtMode::LayoutPicture),
            One("!!special:ft\"Nr \"!kd\"tillstnr\"!"));
  EXPECT_EQ(Text("ftx", "!!special:ft\"function_mod10(+=123)\"!"), One("1230"));
  // Once the list exists a placeholder prints as empty; without it, as written.
  EXPECT_EQ(Text("ftx", "Kort {tillstnr}"), One("Kort "));
  Engine().FixedTextList.reset();
  EXPECT_EQ(Text("ftx", "Kort {tillstnr}"), One("Kort {tillstnr}"));
  EXPECT_TRUE(Text("ftx", "").isEmpty());
  // Objects of other kinds draw no text.
  EXPECT_TRUE(Text("fim", "logo.jpg").isEmpty());
  // A special text can be a print variable's value.
  AddPrintVariable("Rad", "!!special:ft\"A\"!kd\"typ\"!");
  EXPECT_EQ(Text("dtx", "Rad"), One("Ab"));
}

TEST_F(fieldexpr, MemoLinesKeepTheirLineNumbers) {
  AddPrintVariable("memokd1", "Första");
  AddPrintVariable("memokd2", "");
  AddPrintVariable("memokd3", "Tredje");
  AddPrintVariable("memokd4", "***");
  AddPrintVariable("memokd5", "efter slutet");
  const QList<DrawnTextLine> expected{{0, "Första"}, {2, "Tredje"}};
  EXPECT_EQ(Text("dtx", "MEMOKD"), expected);
  EXPECT_EQ(Text("dtx", "memoKD[DB]uc"), expected);  // the format does not reach memo lines
  EXPECT_TRUE(IsMemoReference(Line("dtx", "MemoKd"), PrintAtMode::Printer));
  EXPECT_FALSE(IsMemoReference(Line("dtx", "MemoKd"), PrintAtMode::LayoutPicture));
  EXPECT_FALSE(IsMemoReference(Line("ftx", "memokd"), PrintAtMode::Printer));
  EXPECT_EQ(GetRecordText(Line("dtx", "memokd")), "Första\r\nTredje");
  EXPECT_EQ(CollectMemoLines("memokd"), "Första\r\nTredje");
  // At most 256 variables.
  for (int i = 1; i <= 300; ++i) AddPrintVariable("memopd" + QString::number(i), QString::number(i));
  const QList<DrawnTextLine> many = Text("dtx", "memopd");
  ASSERT_EQ(many.size(), 256);
  EXPECT_EQ(many.last(), (DrawnTextLine{255, "256"}));
}

TEST_F(fieldexpr, SpecialTexts) {
  const QString longLiteral(300, QLatin1Char('x'));
  struct Case {
    QString text;
    QString expected;
  } cases[] = {
      {"!!special:ft\"Nr \"!kd\"tillstnr\"!", "Nr 4711"},
      {"!!SPECIAL:FT\"Nr \"!KD\"tillstnr\"!", "Nr 4711"},
      {"!!special:ft\"Nr \"! kd\"tillstnr\"!", "Nr "},  // text between tokens: nothing more
      {"!!special:kdDate|yyyy\"giltigttom\"!", "2024"},
      {"!!special:kduc\"Efternamn\"!", QString::fromUtf8("ÅSTRÖM")},
      {"!!special:kd\"okänd\"!ft\"-\"!", "-"},
      {"!!special:xy\"a\"!ft\"b\"!", "b"},
      {"!!special:ft\"utan utrop\"", ""},
      {"!!special:kdDate|yyyy giltigttom!", ""},   // a format without its quote
      {"!!special:kd0,6!ft\"a\"!", "a"},           // the quote lies in a later token
      {"!!special:ft!", ""},
      {"!!special:!", ""},
      {"!!special:", ""},
      {"!!special:ft\"" + longLiteral + "\"!kd\"tillstnr\"!", longLiteral + "4711"},
      {"!!special:ft\"function_if(\"!kd\"typ\"!ft\"=B then Ja else Nej)\"!", "Ja"},
  };
  for (const Case &c : cases) EXPECT_EQ(ExpandSpecialText(c.text), c.expected) << c.text.left(60).toStdString();
}

TEST_F(fieldexpr, FunctionIf) {
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"x function_if(1=1 then Ja else Nej) y", "x Ja y"},
      {"function_if(a=A then Ja else Nej)", "Ja"},
      {"function_if(a=b then Ja else Nej)", "Nej"},
      {"function_if(a=b then Ja)", ""},
      {"FUNCTION_IF(a=a then Ja)!", "Ja!"},
      {"(x) function_if(1=1 then Ja)", "(x) Ja"},  // a ")" before the call
      {"function_if(1=1 then Ja) function_if(1=1 then Ja)", "Ja function_if(1=1 then Ja)"},
      {"function_if(1=1 then Ja", "function_if(1=1 then Ja"},  // no ")"
      {"function_if(1=1)", ""},                                // no "|"
      {"function_if(12 then Ja else Nej)", "Ja"},             // no "=": both sides empty
      {"function_if(1=2 Then Ja)", ""},                        // " then " is case-sensitive
      {"utan funktion", "utan funktion"},
  };
  for (const Case &c : cases) EXPECT_EQ(EvalFunctionIf(c.text), c.expected) << c.text;
}

TEST_F(fieldexpr, FunctionMod10) {
  struct Case {
    const char *text;
    const char *expected;
  } cases[] = {
      {"function_mod10(123)", "0"},
      {"function_mod10(+=123)", "1230"},
      {"Nr function_mod10(7992739871) slut", "Nr 3 slut"},
      {"function_mod10(12a)", ""},
      {"a function_mod10() b", "a  b"},
      {"(x)function_mod10(123)", "(x)0"},  // a ")" before the call
      {"function_mod10(123", "function_mod10(123"},
      {"inget", "inget"},
  };
  for (const Case &c : cases) EXPECT_EQ(EvalFunctionMod10(c.text), c.expected) << c.text;
  AddPrintVariable("Mod", "K-function_mod10(+=4711)");
  EXPECT_EQ(Text("dtx", "Mod"), One("K-47118"));
}

TEST_F(fieldexpr, RecordImagesAndBarcodes) {
  struct Case {
    const char *dat;
    const char *image;
    const char *barcode;
  } cases[] = {
      {"Kortnr[DB]6", "000123", "123"},
      {"Lang[DB]6", "123456", "1234567"},
      {"Kortnr[DB]2", "12", "123"},
      {"Efternamn[DB]8", "Åström", "Åström"},
      {"Kortnr[DB]", "123", "123"},
      {"Kortnr[db]6", "123", ""},  // no case-sensitive marker: "Kortnr6" is no field
      {"Kortnr", "123", "123"},
      {"Okänd[DB]4", "", ""},
      {"Namn", "Namn", ""},  // a barcode whose value is its own name prints nothing
      {"!!special:ft\"A\"!kd\"Kortnr\"!", "A123", "A123"},
  };
  for (const Case &c : cases) {
    const QString dat = QString::fromUtf8(c.dat);
    EXPECT_EQ(RecordImageValue("typpho\tkndDB\tdat" + dat, PrintAtMode::Printer), QString::fromUtf8(c.image)) << c.dat;
    EXPECT_EQ(BarcodeValue("typbam\tdat" + dat, PrintAtMode::Printer), QString::fromUtf8(c.barcode)) << c.dat;
  }
  EXPECT_EQ(BarcodeValue("typbam\tdatKortnr\ttdt999", PrintAtMode::LayoutPicture), "999");
  EXPECT_EQ(RecordImageValue("typpho\tkndDB\tdat!!special:ft\"A\"!", PrintAtMode::LayoutPicture), "");
}

// A width in a format or after "[DB]" counts up to the widest field a layout
// can show, however large it is written.
TEST_F(fieldexpr, WidthsStopAtTheWidestField) {
  const QString padded = QString(kMaxFieldWidth - 3, QLatin1Char('0')) + QStringLiteral("123");
  EXPECT_EQ(ExpandSpecialText(QStringLiteral("!!special:kd99999999\"Kortnr\"!")), padded);
  EXPECT_EQ(Text(QStringLiteral("dtx"), QStringLiteral("Kortnr[DB]99999999")), One(padded));
  EXPECT_EQ(RecordImageValue(QStringLiteral("typpho\tkndDB\tdatKortnr[DB]99999999"), PrintAtMode::Printer), padded);
  EXPECT_EQ(GetDbMarkerWidth(QStringLiteral("Kortnr[DB]99999999")), kMaxFieldWidth);
  EXPECT_EQ(GetDbMarkerWidth(QStringLiteral("Kortnr[DB]1000")), kMaxFieldWidth);
}

// A literal ends at its closing quote and "!", so it may hold "!" itself;
// texts whose literals hold none read as before.
class specialtext : public fieldexpr {};

TEST_F(specialtext, LiteralsEndAtQuoteAndBang) {
  SetPrintVariable(QStringLiteral("Namn"), QStringLiteral("Anna"));
  const struct {
    const char *text;
    const char *expected;
  } cases[] = {
      {"!!special:ft\"Välkommen! \"!kd\"Namn\"!", "Välkommen! Anna"},
      {"!!special:ft\"a!b!\"!ft\"!\"!", "a!b!!"},
      {"!!special:kd\"Namn\"!ft\" sa: Hej!\"!", "Anna sa: Hej!"},
      {"!!special:ft\"Obs! \"!", "Obs! "},                 // nothing after it
      {"!!special:ft\"Nr \"!kd\"tillstnr\"!", "Nr 4711"},  // as before
      {"!!special:ft\"Nr \"! kd\"tillstnr\"!", "Nr "},     // text between tokens adds nothing
      {"!!special:ft\"utan utrop\"", ""},                  // never ended: nothing, as before
  };
  for (const auto &c : cases)
    EXPECT_EQ(ExpandSpecialText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

}  // namespace
